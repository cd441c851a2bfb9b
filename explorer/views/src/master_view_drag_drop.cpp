// What the view's report control and the clipboard tell the view: a drag of
// rows starts (its payload), rows are dropped on a row (the paste of the
// payload there), a drag ended (the payload goes), files were copied by a
// file manager (they become the payload); and the frame's Hide Files flag.
#include "explorer/views/master_view.h"

#include "explorer/views/command_gui_objects.h"
#include "explorer/views/master_view_helper.h"

#include "explorer/interaction/application_payload.h"
#include "explorer/interaction/drop_cycle_check.h"
#include "explorer/interaction/paste_link_commands.h"

#include "explorer/commands/command_ids.h"
#include "explorer/commands/itm_menu_context.h"
#include "explorer/document/halvaran_doc.h"
#include "explorer/document/report_record.h"
#include "explorer/data/cache.h"

#include "explorer/support/show_hresult_error.h"

#include "ui/drag_drop.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_notify.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"

namespace {

// The drop effects a drop of rows acts on: a copy or a move, and the
// control's scroll-and-link answer; a bare link or no effect does nothing.
bool DropActs(DWORD effect) {
    return (effect & ~(DROPEFFECT_LINK | DROPEFFECT_SCROLL)) != 0 || effect == (DROPEFFECT_SCROLL | DROPEFFECT_LINK);
}

}  // namespace

void CMasterView::OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    auto* notify = reinterpret_cast<ui::ReportDragNotify*>(pNMHDR);
    if (!notify->records) return;
    // The dragged rows become the payload; a source that may not give them
    // up (a parent checked out by someone else) says so now.
    mhRunSelectionStep(kPayloadDrag, {}, notify->records, nullptr, true);
}

void CMasterView::OnBeforeDrop(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    auto* notify = reinterpret_cast<ui::ReportDragNotify*>(pNMHDR);
    auto* target = DYNAMIC_DOWNCAST(CReportRecord, notify->targetRecord);
    if (!target || !DropActs(notify->effect)) return;
    // The drop is the view's paste: the control never inserts the rows.
    *pResult = -1;
    const RefPtr<CDragDropContainer> payload = GetClipboardContainer();
    if (!payload) return;  // a drag whose payload was refused or is gone
    // Held: the paste runs message loops in which rows are made anew.
    const ui::ReportRecordRef held = target;
    payload->mlPasteMark = kPasteMarkPasting;
    payload->mlTargetViewKind = glViewKind(this);
    payload->mpoTargetView = this;
    payload->mpoTargetRecord = target;
    HRESULT hr = CheckDropCyclicReferences(payload);
    if (SUCCEEDED(hr)) {
        ItmMenuContext prepare(static_cast<LONG>(kCmdPrepareDropOnItem));
        prepare.mlViewKind = glViewKind(this);
        hr = mhExecuteCommand(prepare);
    }
    if (SUCCEEDED(hr)) {
        ItmMenuContext paste(static_cast<LONG>(kCmdDropOnFolder));
        hr = mhRunCommand(paste, false);
    }
    if (FAILED(hr)) {
        ShowHResultError(hr);
        return;
    }
    CXTPReportControl* control = mpoGetReportControl();
    if (!control) return;
    control->GetSelectedRows()->Clear();
    if (CXTPReportRow* row = control->GetRows()->Find(target)) control->SetFocusedRow(row, FALSE);
}

void CMasterView::OnDragCompleted(NMHDR* /*pNMHDR*/, LRESULT* pResult) {
    *pResult = 0;
    gvSetClipboardContainer(nullptr);
}

void CMasterView::OnColumnsChanged(NMHDR* /*pNMHDR*/, LRESULT* pResult) { *pResult = 0; }

void CMasterView::OnDrawClipboard() { CMasterViewHelper(this).YieldPayloadToClipboard(); }

LRESULT CMasterView::OnHideFiles(WPARAM wParam, LPARAM /*lParam*/) {
    if (GetSafeHwnd()) SetFocus();
    CHalvaranDoc* document = mpoGetDocument();
    const GUID* vault = document ? document->mpoGetCurrentVault() : nullptr;
    CCache* cache = vault ? document->GetVaultCache(*vault) : nullptr;
    if (!cache) return -1;
    cache->mlHideFiles = wParam ? 1 : 0;
    // The action pane shows the folder view's selection again, with or
    // without its file rows.
    auto* folderView = dynamic_cast<CMasterView*>(mpoGetItemFolderView());
    CXTPReportControl* folders = folderView ? folderView->mpoGetReportControl() : nullptr;
    if (!folders) return 1;
    CXTPReportSelectedRows* selected = folders->GetSelectedRows();
    for (int index = 0; index < selected->GetCount(); ++index) {
        CGUIIFVSelChange hint(cache, DYNAMIC_DOWNCAST(CReportRecord, selected->GetAt(index)->GetRecord()), false);
        document->UpdateAllViews(nullptr, 0, &hint);
    }
    return 1;
}
