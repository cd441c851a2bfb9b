// CCommandManager: the dispatcher every item command runs through, whatever
// started it (a menu or tool bar, a context menu, a dynamic submenu, the end
// of a rename, a drop, an automatic step). Built on the stack around the
// view, its document, the command's context and the view's frame for one
// command. ExecuteCommand marks the explorer busy, attaches and logs in to
// the document's current vault, runs the command's handler from the command
// table and, after success, asks the frame to refresh the selection.
//
// The dispatcher shows nothing; mhExecuteAndShow is the entry of the code
// that starts a command, which shows a failure once.
#pragma once

#include "explorer/commands/command_table.h"
#include "explorer/commands/command_view_link.h"
#include "explorer/commands/itm_menu_context.h"

#include "explorer/data/tree_node.h"

#include "common/ref_ptr.h"

#include "winapi/types.h"

#include <vector>

class CFrameWnd;
class CHalvaranDoc;
class CView;

class CCommandManager {
public:
    // The view's document (when it is a CHalvaranDoc) and top-level frame:
    // the main frame, also for a view inside a frame of its own (the action
    // pane in the items area), which is where the selection is refreshed.
    CCommandManager(CView* view, ItmMenuContext* context);
    CCommandManager(CView* view, CHalvaranDoc* document, ItmMenuContext* context, CFrameWnd* frame);
    virtual ~CCommandManager() = default;
    CCommandManager(const CCommandManager&) = delete;
    CCommandManager& operator=(const CCommandManager&) = delete;

    // Runs the command once:
    // - the busy flag (gbCommandInProgress) is set until it returns, also
    //   when a command started from a modal loop inside it returns first;
    // - no view: E_OXN_NULL_VALUE; no document (or no context): E_POINTER;
    // - the document's current vault is attached (no current vault:
    //   E_OXN_MISSING_VIEW_INFO); a failure is returned unchanged and nothing
    //   else runs;
    // - the handler of the context's id runs (an id the table does not list:
    //   S_OK); a COM error or other exception raised in it is caught here
    //   as at a method's boundary (com/method_boundary.h: its HRESULT,
    //   E_OUTOFMEMORY, else E_FAIL with the thread's error info describing
    //   it);
    // - the row's refresh rule decides whether the frame refreshes the
    //   selection (its result is not used).
    // Returns the handler's result.
    HRESULT ExecuteCommand();
    // ExecuteCommand; a failure is shown to the user once
    // (ShowHResultError: nothing for a cancel by the user).
    HRESULT mhExecuteAndShow();

    CView* mpoGetView() const noexcept { return mpoView; }
    CHalvaranDoc* mpoGetDocument() const noexcept { return mpoDocument; }
    ItmMenuContext* mpoGetContext() const noexcept { return mpoContext; }
    CFrameWnd* mpoGetFrame() const noexcept { return mpoFrame; }
    // The view as the dispatcher's link to it; null for a view without one.
    CommandViewLink* mpoGetViewLink() const noexcept { return mpoViewLink; }
    // The nodes of the view's selected rows (none without a link).
    std::vector<RefPtr<CTreeNode>> GetSelectedNodes() const;
    // The document and its current vault a handler works on. The dispatcher
    // runs handlers only with both; a handler called otherwise fails as the
    // dispatcher would: E_POINTER without a document or context,
    // E_OXN_MISSING_VIEW_INFO without a current vault.
    HRESULT mhGetHandlerVault(CHalvaranDoc*& document, GUID& vault) const;
    // Whether the view is the item-folder view, or the action pane.
    bool mbInItemFolderView() const;
    bool mbInActionPane() const;

private:
    HRESULT mhDispatch();
    HRESULT mhRunHandler(const CommandTableRow& row, bool& refreshMark);
    HRESULT mhRunFamily(CommandHandler family, bool& refreshMark);
    HRESULT mhOpenInNewWindow();
    HRESULT mhSubmenuPick();
    void mvRefreshSelection(const CommandTableRow& row, HRESULT hr, bool refreshMark);
    bool mbIncludeCurrentFolder(const CommandTableRow& row) const;

    CView* mpoView;               // Not owned; may be null.
    CHalvaranDoc* mpoDocument;    // Not owned; null when the view's document is of another class.
    ItmMenuContext* mpoContext;   // Not owned.
    CFrameWnd* mpoFrame;          // Not owned; may be null.
    CommandViewLink* mpoViewLink;  // the view's link; may be null
};
