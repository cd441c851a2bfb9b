// The master view's command entry: which commands the view takes, the
// payload it prepares for the clipboard commands, and the run of a command
// with its automatic steps through the dispatcher.
#include "explorer/views/master_view.h"

#include "explorer/views/master_view_frame_link.h"
#include "explorer/views/master_view_helper.h"

#include "explorer/interaction/application_payload.h"
#include "explorer/interaction/paste_link_commands.h"

#include "explorer/commands/auto_command.h"
#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_table.h"
#include "explorer/commands/itm_menu_context.h"
#include "explorer/document/report_record.h"

#include "explorer/support/show_hresult_error.h"

#include "common/error_codes.h"

#include "ui/framework/frame_wnd.h"
#include "ui/input.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "ui/window_functions.h"

namespace {

bool IsPaste(UINT id) { return id == kCmdPaste || id == kCmdEditPaste || id == kCmdDropOnFolder; }

// The selection step that makes the payload of a clipboard command; 0 for
// another command.
LONG SelectionStepOf(UINT id) {
    switch (id) {
    case kCmdCut:
    case kCmdEditCut:
        return kPayloadCut;
    case kCmdCopyLink:
    case kCmdEditCopy:
        return kPayloadCopy;
    case kCmdDeleteFromBar:
    case kCmdDelete:
    case kCmdDestroy:
        return kPayloadDelete;
    case kCmdRemoveFromItem:
        return kPayloadRemoveFromItem;
    case kCmdChangeLinkType:
        return kPayloadChangeLinkType;
    default:
        return kPayloadNone;
    }
}

}  // namespace

bool CMasterView::mbIsViewCommand(UINT id) {
    switch (id) {
    case kCmdEditSelectAll:
    case kCmdEditCopy:
    case kCmdEditCut:
    case kCmdEditPaste:
    case kCmdAddFile:
    case kCmdAddFilesToItem:
    // Editing in place: its end runs the rename or makes the folder.
    case kCmdRename:
    case kCmdNewItemFolder:
        return true;
    default:
        break;
    }
    if (id < kFirstRuledCommand || id > kLastRuledCommand) return false;
    const CommandTableRow* row = gpoFindCommandRow(id);
    if (!row) return false;
    switch (row->handler) {
    case CommandHandler::kNone:
    case CommandHandler::kByFrame:
    case CommandHandler::kByView:
        return false;
    default:
        return true;
    }
}

BOOL CMasterView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (nCode == CN_COMMAND && mbIsViewCommand(nID)) {
        if (pHandlerInfo) return TRUE;
        if (nID == kCmdAddFile || nID == kCmdAddFilesToItem) {
            mhAddFilesToItem();
            return TRUE;
        }
        mhOnItemCommand(nID);
        // The Edit menu's Cut and Paste also reach the targets past the
        // views (the document here); never a second master view.
        if (nID == kCmdEditCut || nID == kCmdEditPaste) CXTPReportView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
        return TRUE;
    }
    return CXTPReportView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

HRESULT CMasterView::mhOnItemCommand(UINT id) {
    // Delete with Shift held destroys.
    if (id == kCmdDelete && GetAsyncKeyState(VK_SHIFT) < 0) id = kCmdDestroy;
    ItmMenuContext context(static_cast<LONG>(id));
    return mhRunCommand(context, true);
}

HRESULT CMasterView::mhRunCommand(ItmMenuContext& context, bool showFailure) {
    if (GetSafeHwnd()) SetFocus();
    HRESULT hr = mhPrepareClipboardCommand(context);
    if (SUCCEEDED(hr)) hr = mhExecuteCommand(context);
    if (FAILED(hr) && showFailure) ShowHResultError(hr);
    return hr;
}

HRESULT CMasterView::mhPrepareClipboardCommand(ItmMenuContext& context) {
    context.mlViewKind = glViewKind(this);
    const UINT id = static_cast<UINT>(context.mlCommandId);
    if (IsPaste(id)) {
        CMasterViewHelper helper(this);
        // Nothing cut or copied here: files a file manager copied, if any.
        if (!GetClipboardContainer()) helper.PasteFromClipboard();
        const RefPtr<CDragDropContainer> payload = GetClipboardContainer();
        if (!payload) return S_OK;
        if (id != kCmdDropOnFolder) {
            // The user's paste lands on the selected row, else the focused one.
            CReportRecord* target = helper.GetSelectedRecords();
            if (!target) {
                CXTPReportControl* control = mpoGetReportControl();
                CXTPReportRow* focused = control ? control->GetFocusedRow() : nullptr;
                target = focused ? DYNAMIC_DOWNCAST(CReportRecord, focused->GetRecord()) : nullptr;
            }
            payload->mlPasteMark = kPasteMarkPasting;
            payload->mlTargetViewKind = context.mlViewKind;
            payload->mpoTargetView = this;
            payload->mpoTargetRecord = target;
        }
        return helper.mhCheckPasteOfPayload();
    }
    if (const LONG step = SelectionStepOf(id)) return mhRunSelectionStep(step, {}, nullptr, nullptr, false);
    return S_OK;
}

HRESULT CMasterView::mhRunSelectionStep(LONG step, const std::vector<std::u16string>& paths, CXTPReportRecords* records,
                                        CReportRecord* target, bool showErrors) {
    if (!gbIsPayloadOperation(step)) return S_OK;
    RefPtr<CDragDropContainer> payload;
    const HRESULT hr = CMasterViewHelper(this).mhCreatePayload(step, paths, records, target, payload);
    if (FAILED(hr) && showErrors) ShowHResultError(hr);
    return hr;
}

HRESULT CMasterView::mhExecuteCommand(ItmMenuContext& context) {
    const UINT id = static_cast<UINT>(context.mlCommandId);
    HRESULT hr = S_OK;
    CXTPReportControl* control = mpoGetReportControl();
    switch (id) {
    case kCmdRename:
    case kCmdNewItemFolder:
        hr = mhStartInPlaceEditing(id);
        break;
    case kCmdEditSelectAll:
        // The single-selection tree has nothing more to select.
        if (control && control->IsMultipleSelection() && control->GetRows()->GetCount() > 0) {
            CXTPReportRows* rows = control->GetRows();
            // The first row becomes the anchor, then the range to the last is selected.
            control->SetFocusedRow(rows->GetAt(0), TRUE);
            control->SetFocusedRow(rows->GetAt(rows->GetCount() - 1), TRUE, TRUE);
        }
        break;
    default:
        // The automatic steps of the command's row (the silent check-outs
        // before a paste, say) run first; a failed step stops the command.
        hr = ghExecuteItemCommand(this, context, false);
        if (SUCCEEDED(hr) && (id == kCmdCheckOut || id == kCmdCheckIn || id == kCmdGetLatestVersion))
            hr = mhRebuildItemCommandBar();
        break;
    }
    // A command that ended with its frame holding the focus (a dialog
    // closed) gives it back to the view.
    if (GetSafeHwnd()) {
        CFrameWnd* frame = GetTopLevelFrame();
        if (frame && GetFocus() == frame->GetSafeHwnd()) SetFocus();
    }
    return hr;
}

HRESULT CMasterView::mhRebuildItemCommandBar() {
    std::vector<RefPtr<CTreeNode>> nodes;
    CMasterViewHelper(this).GetSelectedNodes(nodes, 0);
    if (nodes.size() != 1) return S_OK;
    if (!nodes.front() || !nodes.front()->moCacheObj || !nodes.front()->moCacheObj->moInner) return E_OXN_NULL_VALUE;
    CXTPReportControl* control = mpoGetReportControl();
    if (!control || GetFocus() != control->GetSafeHwnd()) return S_OK;
    // The frame builds the bar from the rights rules over the selection.
    if (auto* frame = dynamic_cast<MasterViewFrameLink*>(GetTopLevelFrame())) frame->mvOnViewSelectionChanged(this);
    return S_OK;
}
