#include "explorer/commands/command_manager.h"

#include "explorer/commands/application_windows.h"
#include "explorer/commands/command_ids.h"
#include "explorer/commands/item_command_handlers.h"

#include "explorer/document/halvaran_doc.h"
#include "explorer/document/view_roles.h"

#include "explorer/data/item_helpers.h"
#include "explorer/data/application_link.h"
#include "explorer/data/cache_obj.h"
#include "explorer/data/command_in_progress.h"

#include "explorer/support/show_hresult_error.h"

#include "common/error_codes.h"

#include "com/com_error.h"
#include "com/method_boundary.h"
#include "com/variant.h"
#include "ui/framework/frame_wnd.h"
#include "ui/framework/view.h"
#include "ui/framework/win_app.h"
#include "ui/toolkit/report/report_control.h"

namespace {

bool IsFolderType(LONG type) {
    return type == BellquistLib::ItmObjectType_Root_ItemFolder || type == BellquistLib::ItmObjectType_Vault ||
           type == BellquistLib::ItmObjectType_ItemFolder;
}

}  // namespace

ApplicationWindows* GetApplicationWindows() { return dynamic_cast<ApplicationWindows*>(AfxGetApp()); }

CCommandManager::CCommandManager(CView* view, ItmMenuContext* context)
    : CCommandManager(view, view ? DYNAMIC_DOWNCAST(CHalvaranDoc, view->GetDocument()) : nullptr, context,
                      view ? view->GetTopLevelFrame() : nullptr) {}

CCommandManager::CCommandManager(CView* view, CHalvaranDoc* document, ItmMenuContext* context, CFrameWnd* frame)
    : mpoView(view),
      mpoDocument(document),
      mpoContext(context),
      mpoFrame(frame),
      mpoViewLink(dynamic_cast<CommandViewLink*>(view)) {}

HRESULT CCommandManager::ExecuteCommand() {
    CommandInProgressScope busy;
    // Exceptions stop here, as at a method's boundary: the caller gets a
    // result to show (the description in the thread's error info), the flag
    // is cleared by the scope, and nothing half-done is refreshed as if done.
    return com::Boundary([&] { return mhDispatch(); });
}

HRESULT CCommandManager::mhExecuteAndShow() {
    const HRESULT hr = ExecuteCommand();
    if (FAILED(hr)) ShowHResultError(hr);
    return hr;
}

HRESULT CCommandManager::mhDispatch() {
    if (!mpoView) return E_OXN_NULL_VALUE;
    if (!mpoDocument || !mpoContext) return E_POINTER;
    const GUID* vault = mpoDocument->mpoGetCurrentVault();
    if (!vault) return E_OXN_MISSING_VIEW_INFO;
    const GUID viewId = *vault;
    if (const HRESULT attached = mpoDocument->attachVault(viewId); FAILED(attached)) return attached;

    const CommandTableRow* row = gpoFindCommandRow(static_cast<UINT>(mpoContext->mlCommandId));
    if (!row) return S_OK;
    bool refreshMark = false;
    HRESULT hr = S_OK;
    try {
        hr = mhRunHandler(*row, refreshMark);
    } catch (...) {
        // Items may have changed before a handler that sets its own mark
        // raised (Change State): the refresh rule still applies.
        if (row->refresh == RefreshMark::kFromHandler && refreshMark) mvRefreshSelection(*row, E_FAIL, true);
        throw;
    }
    if (row->refresh == RefreshMark::kNoRefreshStep) return hr;
    mvRefreshSelection(*row, hr, refreshMark);
    return hr;
}

HRESULT CCommandManager::mhRunHandler(const CommandTableRow& row, bool& refreshMark) {
    switch (row.handler) {
        case CommandHandler::kNone:
        case CommandHandler::kByView:
        case CommandHandler::kByFrame:
        case CommandHandler::kCut:
            return S_OK;
        case CommandHandler::kCopyRows:
            // The control's own copy: the records' format and their text,
            // never a file list (the views' clipboard watch would take one
            // for files to paste). Its result is not the command's.
            if (mpoViewLink)
                if (CXTPReportControl* control = mpoViewLink->mpoGetReportControl()) control->Copy();
            return S_OK;
        case CommandHandler::kOpenInNewWindow:
            return mhOpenInNewWindow();
        case CommandHandler::kSubmenuPick:
            return mhSubmenuPick();
        case CommandHandler::kAddFilesToItem:
            // The view's operation tells the user of its own failures.
            if (mpoViewLink) mpoViewLink->mhAddFilesToItem();
            return S_OK;
        case CommandHandler::kRemoveFromItem:
            if (!mbInActionPane()) return E_ITEM_INVALID_SOURCE;
            return mhRunFamily(row.handler, refreshMark);
        case CommandHandler::kChangeLinkType: {
            bool anyFile = false;
            for (const RefPtr<CTreeNode>& node : GetSelectedNodes())
                anyFile = anyFile || glNodeType(node) == BellquistLib::ItmObjectType_File;
            return anyFile ? mhRunFamily(row.handler, refreshMark) : S_OK;
        }
        default:
            return mhRunFamily(row.handler, refreshMark);
    }
}

HRESULT CCommandManager::mhRunFamily(CommandHandler family, bool& refreshMark) {
    const ItemCommandHandler& handler = goGetItemCommandHandler(family);
    // A command whose handler is not there did nothing: say so.
    if (!handler) return E_NOTIMPL;
    return handler(*this, refreshMark);
}

HRESULT CCommandManager::mhOpenInNewWindow() {
    const std::vector<RefPtr<CTreeNode>> nodes = GetSelectedNodes();
    if (nodes.empty()) return E_POINTER;
    if (nodes.size() != 1 || glNodeType(nodes.front()) != BellquistLib::ItmObjectType_Item) return S_OK;
    ApplicationWindows* windows = GetApplicationWindows();
    if (!windows) return E_NOTIMPL;
    windows->mvOpenNodeInNewWindow(nodes.front());
    return S_OK;
}

HRESULT CCommandManager::mhSubmenuPick() {
    if (!mpoViewLink) return E_NOINTERFACE;
    VARIANT picked;
    VariantInit(&picked);
    const HRESULT converted = VariantChangeType(&picked, &mpoContext->moArgument, 0, VT_I4);
    if (FAILED(converted)) _com_issue_error(converted);
    const LONG id = picked.lVal;
    VariantClear(&picked);
    return mpoViewLink->mhRunDynamicCommand(id);
}

void CCommandManager::mvRefreshSelection(const CommandTableRow& row, HRESULT hr, bool refreshMark) {
    bool refresh = false;
    switch (row.refresh) {
        case RefreshMark::kUnlessFailed:
            refresh = true;
            break;
        case RefreshMark::kWhenOk:
            refresh = hr == S_OK;
            break;
        case RefreshMark::kFromHandler:
            refresh = refreshMark;
            break;
        case RefreshMark::kNone:
        case RefreshMark::kNoRefreshStep:
            break;
    }
    if (!refresh) return;
    if (FAILED(hr) && row.refresh != RefreshMark::kFromHandler) return;
    auto* frame = dynamic_cast<ViewFrameLink*>(mpoFrame);
    if (!frame) return;
    // The refresh tells the user of its own failures; the command's result
    // stays the handler's.
    frame->mhRefreshSelection(mbIncludeCurrentFolder(row));
}

bool CCommandManager::mbIncludeCurrentFolder(const CommandTableRow& row) const {
    if (!row.folderRowRule) return true;
    if (!mbInItemFolderView()) return false;
    const std::vector<RefPtr<CTreeNode>> nodes = GetSelectedNodes();
    return nodes.size() == 1 && IsFolderType(glNodeType(nodes.front()));
}

HRESULT CCommandManager::mhGetHandlerVault(CHalvaranDoc*& document, GUID& vault) const {
    document = mpoDocument;
    if (!document || !mpoContext) return E_POINTER;
    const GUID* current = document->mpoGetCurrentVault();
    if (!current) return E_OXN_MISSING_VIEW_INFO;
    vault = *current;
    return S_OK;
}

std::vector<RefPtr<CTreeNode>> CCommandManager::GetSelectedNodes() const {
    std::vector<RefPtr<CTreeNode>> nodes;
    if (mpoViewLink) mpoViewLink->mvGetSelectedNodes(nodes);
    return nodes;
}

bool CCommandManager::mbInItemFolderView() const { return dynamic_cast<ItemFolderViewRole*>(mpoView) != nullptr; }

bool CCommandManager::mbInActionPane() const { return dynamic_cast<ActionPaneViewRole*>(mpoView) != nullptr; }
