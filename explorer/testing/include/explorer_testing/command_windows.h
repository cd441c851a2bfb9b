// A main frame and a view of a document as the dispatcher meets them: the
// frame records the selection refreshes asked of it, the view answers the
// dispatcher's questions from what a test sets and records the operations
// of its own that commands reach. The view is the item-folder view or the
// action pane by its role.
#pragma once

#include "explorer/commands/action_pane_command_link.h"
#include "explorer/commands/command_view_link.h"

#include "explorer/data/application_link.h"
#include "explorer/document/halvaran_doc.h"
#include "explorer/document/view_roles.h"

#include "ui/framework/create_context.h"
#include "ui/framework/frame_wnd.h"
#include "ui/framework/view.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/window_functions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace command_testing {

class RecordingFrame : public CFrameWnd, public ViewFrameLink {
public:
    DWORD mdwGetLastRefreshTick() const override { return 0; }
    HRESULT mhRefreshSelection(bool includeCurrentFolder) override {
        refreshes.push_back(includeCurrentFolder);
        return S_OK;
    }
    HRESULT mhRefreshObjects(std::vector<RefPtr<CCacheObj>>& objects) override {
        refreshedObjects.push_back(objects);
        return S_OK;
    }
    void mvSelectItems(const std::u16string& path, const std::set<LONG>& ids) override {
        selections.push_back({path, ids});
    }
    std::vector<bool> refreshes;                                        // the includeCurrentFolder of each
    std::vector<std::vector<RefPtr<CCacheObj>>> refreshedObjects;       // the objects of each
    std::vector<std::pair<std::u16string, std::set<LONG>>> selections;  // each folder path and item ids shown
};

class CommandTestView : public CView, public CommandViewLink {
public:
    void mvGetSelectedNodes(std::vector<RefPtr<CTreeNode>>& nodes) const override {
        nodes.insert(nodes.end(), selected.begin(), selected.end());
    }
    CXTPReportControl* mpoGetReportControl() const override { return control; }
    RefPtr<CVaultNode> GetViewVault() const override { return vault; }
    HRESULT mhRunDynamicCommand(LONG pickedId) override {
        picks.push_back(pickedId);
        return pickResult;
    }
    HRESULT mhAddFilesToItem() override {
        ++addFiles;
        return E_FAIL;  // its result is not the command's
    }

    std::vector<RefPtr<CTreeNode>> selected;
    CXTPReportControl* control = nullptr;  // Not owned.
    RefPtr<CVaultNode> vault;
    HRESULT pickResult = S_OK;
    std::vector<LONG> picks;
    int addFiles = 0;

protected:
    void OnDraw(CDC*) override {}
};

class FolderTestView : public CommandTestView, public ItemFolderViewRole {};
class PaneTestView : public CommandTestView, public ActionPaneViewRole {};

// The action pane as the check-in and state commands meet it: its preview
// never holds a check-in back; it counts how often it forgot its shown BOM.
class BomPaneView : public PaneTestView, public ActionPaneCommandLink {
public:
    bool mbPreviewHoldsCheckIn() const override { return false; }
    void mvForgetShownBom() override { ++forgotten; }
    int forgotten = 0;
};
class PlainTestView : public CommandTestView {};

// A frame with one view of `document`, made on the GUI thread; both go when
// the frame is destroyed. The document stays the test's (not deleted when
// its last view goes).
template <class View>
struct CommandWindows {
    explicit CommandWindows(CDocument* document) {
        document->m_bAutoDelete = FALSE;
        frame = new RecordingFrame;
        if (!frame->Create(nullptr, u"commands")) {
            ADD_FAILURE() << "no frame";
            frame = nullptr;
            return;
        }
        CCreateContext context;
        context.m_pCurrentDoc = document;
        view = new View;
        if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 100}, frame, AFX_IDW_PANE_FIRST,
                          &context)) {
            ADD_FAILURE() << "no view";
            view = nullptr;
        }
    }
    ~CommandWindows() {
        if (frame && IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    }
    CommandWindows(const CommandWindows&) = delete;
    CommandWindows& operator=(const CommandWindows&) = delete;

    RecordingFrame* frame = nullptr;  // deletes itself with its window
    View* view = nullptr;             // deleted with its window
};

}  // namespace command_testing
