#include "explorer/views/master_view.h"

#include "explorer/views/item_folder_item.h"
#include "explorer/views/master_view_frame_link.h"
#include "explorer/views/master_view_helper.h"
#include "explorer/views/placeholder_record.h"

#include "explorer/document/select_path_request.h"

#include "explorer/commands/auto_command.h"
#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_table.h"
#include "explorer/commands/itm_menu_context.h"
#include "explorer/document/drop_path_checks.h"
#include "explorer/document/halvaran_doc.h"
#include "explorer/document/report_record.h"
#include "explorer/document/view_roles.h"
#include "explorer/data/cache.h"
#include "explorer/data/children_loaded.h"

#include "explorer/support/show_hresult_error.h"

#include "ui/framework/frame_wnd.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/message_queue.h"
#include "ui/notify_header.h"
#include "ui/clipboard.h"
#include "ui/toolkit/report/report_notify.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "ui/window_functions.h"
#include "ui/window_messages.h"
#include "ui/window_styles.h"

IMPLEMENT_DYNAMIC(CMasterView, CXTPReportView)

BEGIN_MESSAGE_MAP(CMasterView, CXTPReportView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_DRAWCLIPBOARD()
ON_COMMAND_RANGE(kFirstExpandLevelId, kLastExpandLevelId, &CMasterView::OnExpandLevel)
ON_NOTIFY(XTP_NM_REPORT_ROWEXPANDED, 100, &CMasterView::OnRowExpanded)
ON_NOTIFY(XTP_NM_REPORT_SELCHANGED, 100, &CMasterView::OnSelectionChanged)
ON_NOTIFY(NM_CLICK, 100, &CMasterView::OnRowClick)
ON_NOTIFY(XTP_NM_REPORT_BEGINDRAG, 100, &CMasterView::OnBeginDrag)
ON_NOTIFY(XTP_NM_REPORT_BEFORE_DROP, 100, &CMasterView::OnBeforeDrop)
ON_NOTIFY(XTP_NM_REPORT_DRAGDROP_COMPLETED, 100, &CMasterView::OnDragCompleted)
ON_NOTIFY(XTP_NM_REPORT_COLUMNORDERCHANGED, 100, &CMasterView::OnColumnsChanged)
ON_NOTIFY(XTP_NM_REPORT_SORTORDERCHANGED, 100, &CMasterView::OnColumnsChanged)
ON_MESSAGE(kCommandBarUpdateMessage, &CMasterView::OnCommandBarUpdate)
ON_MESSAGE(kHideFilesMessage, &CMasterView::OnHideFiles)
ON_MESSAGE(kSelectPathMessage, &CMasterView::OnSelectPathRequest)
ON_MESSAGE(kItemNameEditMessage, &CMasterView::OnItemNameEdited)
ON_NOTIFY(NM_RCLICK, 100, &CMasterView::OnRightClick)
ON_MESSAGE(WM_USER + 2, &CMasterView::OnFillDropDown)
ON_COMMAND_RANGE(kFirstStatePickId, kLastStatePickId, &CMasterView::OnStatePick)
ON_COMMAND_RANGE(kFirstComponentCommandId, kLastComponentCommandId, &CMasterView::OnComponentCommand)
ON_MESSAGE(WM_MEASUREITEM, &CMasterView::OnMeasureMenuItem)
ON_MESSAGE(WM_DRAWITEM, &CMasterView::OnDrawMenuItem)
END_MESSAGE_MAP()

namespace {

// The report control's id among the view's children.
constexpr UINT kReportControlId = 100;

CReportRecord* RecordOfRow(CXTPReportRow* row) {
    return row ? DYNAMIC_DOWNCAST(CReportRecord, row->GetRecord()) : nullptr;
}

}  // namespace

CMasterView::CMasterView() {
    // Outside data (files from the desktop) reaches the view through its
    // control, which asks the view's drop target.
    moDropTarget = std::make_unique<COleMasterViewDropTarget>(this, this);
    moControl = std::make_unique<CXTPReportControlOverride>(this, moDropTarget.get());
}

// The control goes before the drop target it points at.
CMasterView::~CMasterView() { moControl.reset(); }

int CMasterView::OnCreate(LPCREATESTRUCT lpcs) {
    if (CXTPReportView::OnCreate(lpcs) == -1) return -1;
    // The explorer's control replaces the view's own before its window is made.
    SetReportCtrl(moControl.get());
    if (!moControl->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 0, 0), this, kReportControlId)) return -1;
    // Rows drag as copies or moves between the explorer's views; the format
    // carries the records.
    moControl->EnableDragDrop(u"Halvaran", xtpReportAllowDrop | xtpReportAllowDragCopy | xtpReportAllowDragMove, 1);
    // Files a file manager copies become the paste payload (OnDrawClipboard).
    SetClipboardViewer(GetSafeHwnd());
    return 0;
}

void CMasterView::OnDestroy() {
    // The clipboard's listeners keep no window that is gone.
    ChangeClipboardChain(GetSafeHwnd(), nullptr);
    // The rows go before the records' document does.
    if (moControl) moControl->ResetContent();
    CXTPReportView::OnDestroy();
}

CXTPReportControl* CMasterView::mpoGetReportControl() const {
    return moControl && moControl->GetSafeHwnd() ? moControl.get() : nullptr;
}

CHalvaranDoc* CMasterView::mpoGetDocument() const {
    CDocument* document = const_cast<CMasterView*>(this)->GetDocument();
    return document ? DYNAMIC_DOWNCAST(CHalvaranDoc, document) : nullptr;
}

void CMasterView::mvGetSelectedNodes(std::vector<RefPtr<CTreeNode>>& nodes) const {
    CMasterViewHelper(const_cast<CMasterView*>(this)).GetSelectedNodes(nullptr, &nodes, kSelectedNodesMode, 0);
}

RefPtr<CVaultNode> CMasterView::GetViewVault() const {
    return CMasterViewHelper(const_cast<CMasterView*>(this)).GetViewVault();
}

void CMasterView::mvReplacePlaceholder(CReportRecord* parent, CReportRecord* /*placeholder*/) {
    if (const HRESULT hr = mhLoadChildRows(parent); FAILED(hr)) ShowHResultError(hr);
}

void CMasterView::mvSelectRecord(CReportRecord* record) {
    CXTPReportControl* control = mpoGetReportControl();
    if (!control || !record) return;
    CXTPReportRow* row = control->GetRows()->Find(record);
    if (!row) return;
    control->SetFocusedRow(row, FALSE);
    mvOnSelectionChanged();
}

void CMasterView::mvPostCommandBarUpdate() {
    if (HWND window = GetSafeHwnd()) PostMessageW(window, kCommandBarUpdateMessage, 0, 0);
}

HRESULT CMasterView::mhLoadChildRows(CReportRecord* record) {
    CXTPReportControl* control = mpoGetReportControl();
    CHalvaranDoc* document = mpoGetDocument();
    if (!control || !record || !gbHasPlaceholderChild(record)) return S_OK;
    if (!document || !record->moNode) return E_POINTER;
    // The record is held: the load may run a message loop (the login
    // dialog) in which rows are rebuilt.
    const ui::ReportRecordRef held = record;
    // Children the cache holds already (listed when the row was chosen, or
    // for another frame) are shown as they are: the vault is not asked
    // again. A vault not attached is attached and asked: its attach makes
    // the cache anew.
    const CCacheObjInner* listed = record->moNode->moCacheObj ? record->moNode->moCacheObj->moInner.get() : nullptr;
    if (!listed || !gbChildrenLoaded(*listed) || !IsNodeVaultConnected(record->moNode, document)) {
        const HRESULT hr = document->mhLoadNodeChildren(record->moNode);
        if (FAILED(hr)) return hr;
        if (!gbHasPlaceholderChild(record)) return S_OK;  // loaded meanwhile
    }
    CCacheObjInner* inner = record->moNode->moCacheObj ? record->moNode->moCacheObj->moInner.get() : nullptr;
    CCache* cache = inner ? inner->mpoCache : nullptr;
    if (!cache) return E_POINTER;
    // What the load put under the node, from the cache alone.
    std::vector<RefPtr<CCacheObj>> children;
    cache->mvGetChildren(*inner, children);

    control->BeginUpdate();
    record->GetChilds()->RemoveAt(0);
    for (RefPtr<CCacheObj>& child : children)
        mpoMakeChildRecord(record, RefPtr<CTreeNode>(new CTreeNode(std::move(child))));
    record->SetExpanded(TRUE);
    control->Populate();
    control->EndUpdate();
    return S_OK;
}

CReportRecord* CMasterView::mpoMakeChildRecord(CReportRecord* /*parent*/, RefPtr<CTreeNode> /*node*/) {
    return nullptr;
}

void CMasterView::mvOnSelectionChanged() { mvPostCommandBarUpdate(); }

void CMasterView::OnRowExpanded(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    auto* notify = reinterpret_cast<ui::ReportRowNotify*>(pNMHDR);
    if (!mbHandlesExpand() || !notify->row || !notify->row->IsExpanded()) return;
    CReportRecord* record = RecordOfRow(notify->row);
    if (!record || !gbHasPlaceholderChild(record)) return;
    if (const HRESULT hr = mhLoadChildRows(record); FAILED(hr)) {
        // The placeholder stays: the next open tries again.
        if (CXTPReportRow* row = moControl->GetRows()->Find(record)) row->SetExpanded(FALSE);
        ShowHResultError(hr);
    }
}

void CMasterView::OnSelectionChanged(NMHDR* /*pNMHDR*/, LRESULT* pResult) {
    *pResult = 0;
    mvOnSelectionChanged();
}

void CMasterView::OnRowClick(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    // A click on the row already selected changes no selection but is one
    // the user expects an answer to.
    auto* notify = reinterpret_cast<ui::ReportRowNotify*>(pNMHDR);
    if (notify->row && notify->row->IsSelected()) mvOnSelectionChanged();
}

LRESULT CMasterView::OnCommandBarUpdate(WPARAM, LPARAM) {
    if (auto* frame = dynamic_cast<MasterViewFrameLink*>(GetTopLevelFrame())) frame->mvOnViewSelectionChanged(this);
    return 0;
}

CView* CMasterView::mpoGetItemFolderView() const {
    if (dynamic_cast<const ItemFolderViewRole*>(this)) return const_cast<CMasterView*>(this);
    CHalvaranDoc* document = mpoGetDocument();
    return document ? document->mpoGetItemFolderView() : nullptr;
}
