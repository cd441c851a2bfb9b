// CPreviewManager: the card preview of the action pane's selected row. It
// decides what to hand the preview library for a row - a file's local copy
// (in the card mode the user chose for the vault), an item's or a BOM's
// place in the pane - skips the call when the row shows the same object
// version as last time, and clears the preview.
//
// Each action pane owns one; the items-and-preview frame gives it the
// preview (the PreviewFrame below the pane). GUI thread only.
#pragma once

#include "com/cstring.h"
#include "com/variant.h"
#include "winapi/types.h"

#include <string>

class CReportRecord;

namespace SkellanLib {
class IPreviewFrame;
}

// What was last asked of the preview: enough of the row's cached object to
// tell whether it still shows the same version of the same object.
struct PreviewRequest {
    LONG type = -1;
    LONG id = -1;
    LONG localVersion = -1;  // -1: none, or the object is dirty
    GUID lockViewId{};
    DATE modified = 0.0;
    std::u16string name;  // a BOM's cached name; empty for other objects
};

// Fills `request` from the record's cached object: type, id, local
// version, lock view, modified date, and for a BOM its name. Without a
// record or cached object: type, id and local version -1 and no name; the
// lock and date keep their values.
void gvGetPreviewRequest(PreviewRequest& request, const CReportRecord* record);

// The record path of a row: where the pane shows it (CActionPaneView).
class PreviewRecordPaths {
public:
    virtual CString moGetRecordPath(CString& path, CReportRecord* record) = 0;

protected:
    ~PreviewRecordPaths() = default;
};

// How files are shown: 1 when the user's setting "11" of the vault says
// "1", else 2. Read once per vault and user, at the first file of that
// vault and user shown, so a change takes effect at the next start.
LONG glCardMode(const std::u16string& vaultName, const std::u16string& userName);
// Forgets the card modes read so far, as a new start does (tests only).
void gvForgetCardModes();

class CPreviewManager {
public:
    // The states of the preview.
    enum State : LONG { kCleared = 0, kShowsObject = 1, kShowsSeveral = 2 };

    CPreviewManager() = default;
    // Clears the preview (an empty text, flags 1, 1).
    virtual ~CPreviewManager();
    CPreviewManager(const CPreviewManager&) = delete;
    CPreviewManager& operator=(const CPreviewManager&) = delete;

    // The preview (not owned; null: none) and where record paths come from.
    void mvSetPreview(SkellanLib::IPreviewFrame* preview, PreviewRecordPaths* paths) {
        mpoPreview = preview;
        mpoPaths = paths;
    }
    SkellanLib::IPreviewFrame* mpoGetPreview() const { return mpoPreview; }

    // Whether the record's cached object is the one of the last request:
    // type, id, local version, modified date and lock view, and for a BOM
    // its name.
    bool mbSameRequest(const CReportRecord* record) const;
    // Shows the record in the preview: 1 when the preview shows it (or
    // already did), 0 when nothing was shown and the preview was left as it
    // was. The request is stored before the show, so an object whose show
    // failed is not tried again until it changes.
    LONG mbUpdatePreview(CReportRecord* record);
    // Forgets the request and shows nothing (state kCleared).
    void mvClear();
    // Forgets the request and shows `text` (state kShowsSeveral: the
    // selection holds several rows).
    void mvShowSeveral(const CString& text);
    // Forgets the request, so that the next update of the same object
    // shows it again.
    void mvForgetRequest() { gvGetPreviewRequest(moRequest, nullptr); }

    const PreviewRequest& moGetRequest() const { return moRequest; }
    LONG mlGetState() const { return mlState; }
    CReportRecord* mpoGetRecord() const { return mpoRecord; }

private:
    SkellanLib::IPreviewFrame* mpoPreview = nullptr;  // Not owned.
    PreviewRecordPaths* mpoPaths = nullptr;           // Not owned.
    PreviewRequest moRequest;
    LONG mlState = kCleared;
    CReportRecord* mpoRecord = nullptr;  // Not owned: the last record shown.
};
