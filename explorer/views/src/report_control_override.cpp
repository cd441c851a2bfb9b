#include "explorer/views/report_control_override.h"

#include "explorer/views/master_view_control_link.h"
#include "explorer/views/placeholder_record.h"
#include "explorer/views/report_row_override.h"

#include "explorer/interaction/application_payload.h"
#include "explorer/interaction/halvaran_items_format.h"
#include "explorer/interaction/outside_drop_target.h"

#include "explorer/document/report_record.h"

#include "bellquist/enums.h"
#include "ui/drag_drop.h"
#include "ui/framework/dc.h"
#include "ui/input.h"
#include "ui/timers.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/toolkit/report/report_columns.h"
#include "ui/toolkit/report/report_paint_manager.h"
#include "ui/toolkit/report/report_record_item.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "ui/window_functions.h"

#include <algorithm>

using namespace BellquistLib;

IMPLEMENT_DYNAMIC(CXTPReportControlOverride, CXTPReportControl)

BEGIN_MESSAGE_MAP(CXTPReportControlOverride, CXTPReportControl)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

namespace {

CReportRecord* OursOf(CXTPReportRecord* record) { return DYNAMIC_DOWNCAST(CReportRecord, record); }

// The shared object a row shows; null for a row without a node.
const void* ObjectOf(const CXTPReportRow* row) {
    const CReportRecord* record = row ? OursOf(row->GetRecord()) : nullptr;
    if (!record || !record->moNode || !record->moNode->moCacheObj) return nullptr;
    return record->moNode->moCacheObj->moInner.get();
}

bool IsBelow(const CXTPReportRow* row, const CXTPReportRow* ancestor) {
    for (const CXTPReportRow* up = row->GetParentRow(); up; up = up->GetParentRow())
        if (up == ancestor) return true;
    return false;
}

bool IsFolderType(LONG type) { return type >= ItmObjectType_Root_ItemFolder && type <= ItmObjectType_ItemFolder; }

}  // namespace

bool gbRepeatsAncestor(const CXTPReportRow* row) {
    const void* object = ObjectOf(row);
    if (!object) return false;
    for (const CXTPReportRow* up = row->GetParentRow(); up; up = up->GetParentRow())
        if (ObjectOf(up) == object) return true;
    return false;
}

CXTPReportControlOverride::CXTPReportControlOverride(MasterViewControlLink* view, OutsideDropTarget* dropTarget)
    : mpoDropTarget(dropTarget), mpoView(view) {}

CXTPReportControlOverride::~CXTPReportControlOverride() = default;

namespace {
uint64_t gRowsStamp = 1;
}  // namespace

uint64_t CXTPReportControlOverride::mlGetRowsStamp() noexcept { return gRowsStamp; }

CXTPReportRow* CXTPReportControlOverride::CreateRow() {
    ++gRowsStamp;
    return new CXTPReportRowOverride;
}

void CXTPReportControlOverride::ReSortRows() {
    ++gRowsStamp;
    CXTPReportControl::ReSortRows();
}

void CXTPReportControlOverride::Populate() {
    // The rows are made anew; the hovered and pressed rows are kept as
    // their records, so nothing here points at the rows let go.
    // The toolkit's populate sorts the new rows already; a second sort
    // would double the cost of every load of a large folder.
    CXTPReportControl::Populate();
}

// ---- Drag and drop ---------------------------------------------------------------

void CXTPReportControlOverride::mvKillDragTimer() {
    if (!muDragTimer) return;
    if (GetSafeHwnd()) ::KillTimer(GetSafeHwnd(), muDragTimer);
    muDragTimer = 0;
}

void CXTPReportControlOverride::mvEndDrag() {
    mvKillDragTimer();
    mbHoverDroppable = false;
    mrcHoverRow = CRect();
    moHoverRecord = nullptr;
    mbOutsideDrop = false;
    SetDropPosition(-1);
}

DROPEFFECT CXTPReportControlOverride::OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point,
                                                 int nState) {
    if (!pDataObject) {
        // The drag left the control. The files it offered are no payload
        // any more: a later paste must not take them.
        const bool entered = mbOutsideDragEntered;
        mbOutsideDragEntered = false;
        const RefPtr<CDragDropContainer> prepared = std::move(moOutsidePayload);
        moOutsidePayload = nullptr;
        mvEndDrag();
        RedrawControl();
        if (entered && mpoDropTarget) mpoDropTarget->OnDragLeave(this);
        if (prepared && GetClipboardContainer() == prepared) gvSetClipboardContainer(nullptr);
        return DROPEFFECT_NONE;
    }

    const HWND hwnd = GetSafeHwnd();
    CXTPReportRow* row = HitTest(point);
    // The record stays valid whatever the calls below do to the rows.
    ui::ReportRecordRef hit = row ? row->GetRecord() : nullptr;
    const int oldPosition = GetDropPosition();
    const bool oldDroppable = mbHoverDroppable;
    const CRect oldHoverRow = mrcHoverRow;

    if (!mbOutsideDragEntered && OursOf(hit) && IsHalvaranData(pDataObject)) {
        mbOutsideDragEntered = true;
        if (mpoDropTarget) mpoDropTarget->mvPrepareOutsideDrag(pDataObject, OursOf(hit));
        if (!IsWindow(hwnd)) return DROPEFFECT_NONE;
        moOutsidePayload = GetClipboardContainer();
    }

    // Outside data is the drop target's to answer; anything else the
    // toolkit's (its own record format). Either answer only decides whether
    // the row is asked below.
    DROPEFFECT asked =
        mpoDropTarget ? mpoDropTarget->OnDragOver(this, pDataObject, dwKeyState, point) : DROPEFFECT_NONE;
    mbOutsideDrop = asked != DROPEFFECT_NONE;
    if (mbOutsideDrop)
        DoAutoVScroll(point);  // the toolkit's drag-over scrolls by itself
    else
        asked = CXTPReportControl::OnDragOver(pDataObject, dwKeyState, point, nState);

    DROPEFFECT effect = DROPEFFECT_NONE;
    if (asked == DROPEFFECT_NONE) {
        // Refused: no frame either.
        mbHoverDroppable = false;
        mrcHoverRow = CRect();
    } else {
        // The expand timer runs while the drag rests on one row.
        if (hit && hit.Get() == moHoverRecord.Get()) {
            if (!muDragTimer) muDragTimer = ::SetTimer(hwnd, kDragExpandTimer, kDragExpandDelayMs, nullptr);
        } else if (hit) {
            mvKillDragTimer();
        }
        moHoverRecord = hit;

        row = hit.In(this) ? GetRows()->Find(hit) : nullptr;
        CReportRecord* record = row ? OursOf(row->GetRecord()) : nullptr;
        mbHoverDroppable = false;
        mrcHoverRow = CRect();
        if (record) {
            const CRect rect = GetRowRect(row);
            SetDropPosition((rect.top + rect.bottom) / 2);
            const RefPtr<CDragDropContainer> payload = GetClipboardContainer();
            if (payload && record->moNode && payload->mbCanDropOn(record->moNode)) {
                const CCacheObj* object = record->moNode->moCacheObj.get();
                const LONG type = object && object->moInner ? object->moInner->meType : 0;
                effect = IsFolderType(type) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
                mbHoverDroppable = true;
                mrcHoverRow = rect;
            }
        }
    }
    if (GetDropPosition() != oldPosition || mbHoverDroppable != oldDroppable || mrcHoverRow != oldHoverRow)
        RedrawControl();
    return effect;
}

BOOL CXTPReportControlOverride::OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) {
    const HWND hwnd = GetSafeHwnd();
    const bool outside = mbOutsideDrop;
    // The drag ends here: the next one prepares its outside data anew (the
    // drop consumes the payload prepared for this one).
    mbOutsideDragEntered = false;
    moOutsidePayload = nullptr;
    mvKillDragTimer();
    mbHoverDroppable = false;
    mrcHoverRow = CRect();
    moHoverRecord = nullptr;
    mbOutsideDrop = false;
    if (outside) {
        const BOOL result = mpoDropTarget ? mpoDropTarget->OnDrop(this, pDataObject, dropEffect, point) : FALSE;
        // The drop may have closed the view.
        if (IsWindow(hwnd)) {
            SetDropPosition(-1);
            RedrawControl();
        }
        return result;
    }
    // Records of the control's own format: -85, then -71 (which the view
    // answers -1 to run its own drop), then the insertion and -75.
    return CXTPReportControl::OnDrop(pDataObject, dropEffect, point);
}

void CXTPReportControlOverride::OnDraw(CDC* pDC) {
    if (GetDropPosition() >= 0) DrawDropMarker(pDC);
}

void CXTPReportControlOverride::DrawDropMarker(CDC* pDC) {
    if (!pDC || !mbHoverDroppable || mrcHoverRow.IsRectEmpty()) return;
    CPen pen(PS_SOLID, 1, GetPaintManager()->GetDropMarkerColor());
    CPen* old = pDC->SelectObject(&pen);
    const CRect& r = mrcHoverRow;
    const POINT frame[5] = {{r.left + 1, r.top},
                            {r.right - 1, r.top},
                            {r.right - 1, r.bottom},
                            {r.left + 1, r.bottom},
                            {r.left + 1, r.top}};
    pDC->Polyline(frame, 5);
    pDC->SelectObject(old);
}

void CXTPReportControlOverride::OnTimer(UINT_PTR nIDEvent) {
    const HWND hwnd = GetSafeHwnd();
    if (muDragTimer && nIDEvent == muDragTimer) {
        mvKillDragTimer();
        mvExpandHoverRecord();
        if (!IsWindow(hwnd)) return;
    }
    CXTPReportControl::OnTimer(nIDEvent);
}

void CXTPReportControlOverride::mvExpandHoverRecord() {
    CReportRecord* record = mbHoverDroppable ? OursOf(moHoverRecord.In(this)) : nullptr;
    if (!record || record->IsExpanded() || !record->HasChildren()) return;
    // The record is held: the view may remove or repopulate below.
    const ui::ReportRecordRef held = record;
    if (gbHasPlaceholderChild(record)) {
        record->SetExpanded(TRUE);
        CReportRecord* placeholder = OursOf(record->GetChilds()->GetAt(0));
        if (mpoView && placeholder) mpoView->mvReplacePlaceholder(record, placeholder);
        return;
    }
    record->SetExpanded(TRUE);
    Populate();
    if (CReportRecord* pressed = OursOf(moPressedRecord.In(this)); pressed && mpoView) mpoView->mvSelectRecord(pressed);
}

// ---- Keys ------------------------------------------------------------------------

BOOL CXTPReportControlOverride::OnPreviewKeyDown(UINT& rnChar, UINT nRepCnt, UINT nFlags) {
    if (rnChar != VK_MULTIPLY && rnChar != VK_ADD && rnChar != VK_SUBTRACT)
        return CXTPReportControl::OnPreviewKeyDown(rnChar, nRepCnt, nFlags);
    // The keypad's keys act without Ctrl on a focused row with children,
    // and never reach the toolkit.
    CXTPReportRow* row = GetFocusedRow();
    if (GetKeyState(VK_CONTROL) < 0 || !row || !row->HasChildren()) return FALSE;
    switch (rnChar) {
    case VK_MULTIPLY:
        mvExpandSubtree(row);
        break;
    case VK_ADD:
        if (!row->IsExpanded()) row->SetExpanded(TRUE);
        break;
    default:
        if (row->IsExpanded()) row->SetExpanded(FALSE);
        break;
    }
    return FALSE;
}

void CXTPReportControlOverride::mvExpandSubtree(CXTPReportRow* row) {
    // Each expansion tells the view (-59), which may load children or
    // repopulate: rows are found again from the focused record whenever
    // the one just expanded is no longer the control's.
    const ui::ReportRecordRef focused = row->GetRecord();
    if (!row->IsExpanded()) row->SetExpanded(TRUE);
    for (bool changed = true; changed;) {
        changed = false;
        CXTPReportRow* top = focused.In(this) ? GetRows()->Find(focused) : nullptr;
        if (!top) return;
        // Expanding a row shows its children after it: the rows above stay
        // where they are, so the walk from the last row goes on.
        for (int i = GetRows()->GetCount() - 1; i >= 0; --i) {
            CXTPReportRow* candidate = GetRows()->GetAt(i);
            if (!candidate || candidate->IsExpanded() || !candidate->HasChildren() || !IsBelow(candidate, top))
                continue;
            if (candidate->GetTreeDepth() - top->GetTreeDepth() >= kExpandDepthLimit || gbRepeatsAncestor(candidate))
                continue;
            const ui::ReportRowRef expanded = candidate;
            candidate->SetExpanded(TRUE);
            changed = true;
            if (!expanded.Live() || GetRows()->Find(focused) != top) break;
        }
    }
}

// ---- Focus -----------------------------------------------------------------------

void CXTPReportControlOverride::OnSetFocus(CWnd* pOldWnd) {
    CXTPReportControl::OnSetFocus(pOldWnd);
    if (mpoView) mpoView->mvPostCommandBarUpdate();
}

// ---- Rubber band -----------------------------------------------------------------

void CXTPReportControlOverride::mvDrawBand() const {
    CRect band(mptBandStart, mptBandEnd);
    band.NormalizeRect();
    CClientDC dc(GetSafeHwnd());
    dc.DrawFocusRect(&band);
}

void CXTPReportControlOverride::mvStartBand() {
    SetFocus();
    EndEditItem(TRUE);
    mvDrawBand();
    ::SetCapture(GetSafeHwnd());
    mbBandActive = true;
}

void CXTPReportControlOverride::OnLButtonDown(UINT nFlags, CPoint point) {
    ++mlPresses;
    if (!IsMultipleSelection()) {
        CXTPReportRow* row = HitTest(point);
        moPressedRecord = row ? row->GetRecord() : nullptr;
        CXTPReportControl::OnLButtonDown(nFlags, point);
        return;
    }
    mptBandStart = mptBandEnd = point;
    mbBandPending = true;
    mbBandActive = false;
    CXTPReportRow* row = HitTest(point);
    if (!row) {
        // Below the rows a band starts; on the header the toolkit sorts.
        if (GetHeaderRect().PtInRect(point)) {
            CXTPReportControl::OnLButtonDown(nFlags, point);
            return;
        }
        mvStartBand();
        return;
    }
    CXTPReportColumn* column = nullptr;
    for (int i = 0; i < GetColumns()->GetCount() && !column; ++i) {
        CXTPReportColumn* candidate = GetColumns()->GetAt(i);
        const CRect rect = GetColumnRect(candidate);
        if (candidate && candidate->IsVisible() && point.x >= rect.left && point.x < rect.right) column = candidate;
    }
    CXTPReportRecord* record = row->GetRecord();
    CXTPReportRecordItem* item = record && column ? record->GetItem(column) : nullptr;
    if (!item) {
        CXTPReportControl::OnLButtonDown(nFlags, point);
        return;
    }
    if (!(nFlags & MK_SHIFT)) mlAnchorRow = row->GetIndex();

    // A press on the caption's text (or a tree row's expand button) is the
    // toolkit's: it selects the row or starts a drag. Beside it a band
    // starts.
    mrcPressedItem = GetItemRect(row, column);
    CSize extent;
    {
        CClientDC dc(GetSafeHwnd());
        CFont* oldFont = nullptr;
        CFont font;
        if (HFONT textFont = GetPaintManager()->GetTextFont()) {
            font.Attach(textFont);
            oldFont = dc.SelectObject(&font);
        }
        const CString caption = item->GetCaption(column);
        extent = dc.GetTextExtent(caption.GetString(), caption.GetLength());
        if (oldFont) dc.SelectObject(oldFont);
        font.Detach();
    }
    const CRect text(mrcPressedItem.TopLeft(), extent);
    const CRect button = column == GetColumns()->GetTreeColumn() ? GetExpandButtonRect(row) : CRect();
    if (text.PtInRect(point) || button.PtInRect(point)) {
        CXTPReportControl::OnLButtonDown(nFlags, point);
        return;
    }
    mvStartBand();
}

void CXTPReportControlOverride::OnMouseMove(UINT nFlags, CPoint point) {
    if (mbBandActive && ::GetCapture() == GetSafeHwnd()) {
        mvDrawBand();  // erases the old one
        mptBandEnd = point;
        mvDrawBand();
    }
    CXTPReportControl::OnMouseMove(nFlags, point);
}

void CXTPReportControlOverride::OnLButtonUp(UINT nFlags, CPoint point) {
    mbBandPending = false;
    if (!mbBandActive || ::GetCapture() != GetSafeHwnd()) {
        // A band whose capture was taken away leaves no rectangle behind.
        if (mbBandActive) mvDrawBand();
        mbBandActive = false;
        CXTPReportControl::OnLButtonUp(nFlags, point);
        return;
    }
    mvDrawBand();
    mbBandActive = false;
    ::ReleaseCapture();
    mvSelectBand(nFlags, point);
}

void CXTPReportControlOverride::mvSelectBand(UINT nFlags, CPoint point) {
    const HWND hwnd = GetSafeHwnd();
    CRect band(mptBandStart, mptBandEnd);
    band.NormalizeRect();
    CRect dirty = band;
    dirty.InflateRect(1, 1);
    ::InvalidateRect(hwnd, &dirty, TRUE);
    const bool click = mptBandStart == mptBandEnd;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    CXTPReportSelectedRows* selected = GetSelectedRows();
    if (!shift && !control) selected->Clear();

    // The visible rows (two more when there are more), never past the last.
    CXTPReportRows* rows = GetRows();
    const int first = std::max(GetTopRowIndex(), 0);
    const int last = std::min(rows->GetCount(), first + GetRowsPerPage() + 2);
    int counted = 0;
    for (int i = first; i < last; ++i) {
        CXTPReportRow* row = rows->GetAt(i);
        const CRect rect = GetRowRect(row);
        // A band of no width or height still meets the rows it crosses.
        const bool meets =
            rect.left <= band.right && band.left < rect.right && rect.top <= band.bottom && band.top < rect.bottom;
        if (!meets && !rect.PtInRect(point)) continue;
        if (counted++ == 0) {
            if (!shift && !control)
                selected->Select(row);
            else if (shift && click)
                selected->SelectBlock(mlAnchorRow, row->GetIndex());
            else if (shift)
                selected->Add(row);
            else
                selected->Invert(row);
        } else if (control) {
            selected->Invert(row);
        } else {
            selected->Add(row);
        }
    }
    if (counted == 0) selected->Clear();
    if (counted && selected->GetCount() == 1 && !shift && !control) {
        SetFocusedRow(selected->GetAt(0), FALSE, FALSE);
        // The toolkit's release: the view hears the click.
        CXTPReportControl::OnLButtonUp(nFlags, point);
        if (!IsWindow(hwnd)) return;
    }
    GetSelectedRows()->SetChanged(TRUE);
    OnSelectionChanged();
}
