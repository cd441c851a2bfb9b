// RefreshGUI: the receiver that brings the two report views of one main
// frame up to date after a refresh - the item-folder tree and the action
// pane. It edits only the rows that show a changed object: rows for new
// children, removed children's rows deleted, placeholders where children
// must be loaded again. Each view it changes stays inside one
// BeginUpdate/EndUpdate from its first change to mvFinish, which populates
// it once, puts its selection back and redraws: one repaint per refresh.
//
// A row whose children were never loaded (its only child a placeholder)
// counts as not shown: its children load when the user opens it. Rows are
// found through the views' own lookups (the master view's walk of a path,
// never loading or opening a row, and its lookups among a row's children).
// Made by the item-folder view's RefreshIF; lives until mvFinish. GUI thread
// only.
#pragma once

#include "explorer/data/cache_obj.h"
#include "explorer/data/refresh.h"

#include "ui/toolkit/report/report_record.h"

#include <string>
#include <unordered_map>
#include <vector>

class ActionPaneRefreshLink;
class CDocument;
class CMasterView;
class CReportRecord;
class CXTPReportColumn;
class CXTPReportControl;
class CXTPReportRecords;
class ItemFolderUpdateLink;

class RefreshGUI : public RefreshNs::RefreshItemI {
public:
    // The item-folder view (an ItemFolderUpdateLink) and the action pane (an
    // ActionPaneRefreshLink); either may be null, and a view that is not
    // what it should be takes no part. `document` (may be null) is told of a
    // vault logged out, through the hint of its UpdateAllViews. None is owned.
    RefreshGUI(CMasterView* tree, CMasterView* pane, CDocument* document);

    // Finds the presented path in the tree, then in the pane (whose shown
    // path first follows a renamed or moved folder); non-zero when one of
    // them shows the object with its children loaded.
    LONG mbBeginObject(const ItemPathIterator& record) override;
    void mvEndObject(const ItemPathIterator& record, BYTE reEnabled) override;
    // A row for the new child: in the tree for item folders and items, in
    // the pane for items, files and BOMs. -1 when the pane's record cannot
    // be made or the child's link is not in the cache.
    HRESULT mhChildAdded(const ItemPathIterator& record) override;
    HRESULT mhChildRemoved(const ItemPathIterator& record) override;
    HRESULT mhChildrenChanged(const ItemPathIterator& record, LONG flags) override;
    void mvVaultReset(const WCHAR* vaultName) override;
    void mvMarkAllDirty() override;
    void mvFinish() override;

protected:
    ~RefreshGUI() override = default;

private:
    struct ViewState {
        CMasterView* view = nullptr;           // Not owned; null: the view takes no part.
        CXTPReportControl* control = nullptr;  // Not owned: the view's.
        bool isTree = false;
        // The presented object's place: its record (null at the view's top
        // level) and whether it was found with its children loaded; then the
        // records below it and the column their names are compared in.
        bool located = false;
        ui::ReportRecordRef current;
        CXTPReportRecords* children = nullptr;  // Not owned.
        CXTPReportColumn* column = nullptr;     // Not owned.
        // The rows of `children` by name (case folded), made at the first
        // lookup for the located object and kept with the rows added and
        // removed since: a new child is compared with the rows of its name
        // only, not with every row (a folder may gain thousands at once).
        bool indexed = false;
        std::unordered_map<std::u16string, std::vector<CReportRecord*>> byName;  // Not owned.
        bool updating = false;
        std::vector<ui::ReportRecordRef> saved;  // the selection when the update began
        bool dirty = false;
        bool reload = false;
    };

    bool mbLocate(ViewState& view, const ItemPathIterator& record);
    // The first of the located object's rows that CMasterView's
    // mpoFindChildRecord would find, through the index of their names.
    CReportRecord* mpoFindChild(ViewState& view, const std::u16string& name, LONG type, LONG parentProjectId);
    CReportRecord* mpoFindChild(ViewState& view, const RefPtr<CCacheObj>& key);
    static void mvIndexAdded(ViewState& view, CReportRecord* record);
    static void mvIndexRemoved(ViewState& view, CReportRecord* record);
    static void mvForgetIndex(ViewState& view);
    void mvBeginUpdate(ViewState& view);
    void mvEndUpdate(ViewState& view);
    HRESULT mhAddToTree(const ItemPathIterator& record);
    HRESULT mhAddToPane(const ItemPathIterator& record);

    ItemFolderUpdateLink* mpoTree;   // Not owned: the tree view.
    ActionPaneRefreshLink* mpoPane;  // Not owned: the pane view.
    CDocument* mpoDocument;          // Not owned.
    ViewState moTreeState;
    ViewState moPaneState;
};
