// CXTPReportControlOverride: the report control of the explorer's master
// views (the item-folder tree and the action pane), the toolkit's control
// with the explorer's own input:
// - drag over: the outside data of a drag is prepared as the application's
//   payload once per drag (and withdrawn when the drag leaves); the payload
//   decides whether the row under the mouse takes it (a move onto a folder
//   or vault, a copy onto anything else) and the row is framed as the
//   drop's target; a drag that rests on one row for a second drag-over
//   starts the expand timer (id 1000, 500 ms), which opens that row when it
//   fires;
// - drop: outside data goes to the view's drop target, records of the
//   control's own format to the toolkit's drop (-85, -71, -75 to the view,
//   which answers -1 and runs its own drop);
// - rubber band: with multiple selection a press beside a row's caption
//   text starts a band whose rows the release selects (Ctrl inverts them,
//   Shift adds them, a Shift-click selects the block from the anchor row);
// - the keypad's "*", "+" and "-" open the focused row's subtree, expand and
//   collapse it, without Ctrl; they never reach the toolkit.
//
// The rows a drag rests on or a press hit are kept as their records, which
// survive Populate; their rows are found again when needed. GUI thread only.
#pragma once

#include "explorer/interaction/drag_drop_container.h"

#include "common/ref_ptr.h"

#include "ui/geometry.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_record.h"

#include <cstdint>

class CXTPReportRow;
class MasterViewControlLink;
class OutsideDropTarget;

// Expanding many levels at once (keypad "*", the expand levels) opens at
// most this many levels: links between items may form cycles, and a tree
// that never ends would exhaust memory.
inline constexpr int kExpandDepthLimit = 32;
// Whether the row's object appears again among its ancestors' (a cycle of
// links): expanding it would only repeat the rows above.
bool gbRepeatsAncestor(const CXTPReportRow* row);

// The expand timer of a drag that rests on a row.
inline constexpr UINT_PTR kDragExpandTimer = 1000;
inline constexpr UINT kDragExpandDelayMs = 500;

class CXTPReportControlOverride : public CXTPReportControl {
    DECLARE_DYNAMIC(CXTPReportControlOverride)
public:
    // `view`: the master view the control lives in; `dropTarget`: the
    // view's drop target of outside data. Either may be null (then nothing
    // is asked of it). Not owned: the view outlives its control.
    CXTPReportControlOverride(MasterViewControlLink* view, OutsideDropTarget* dropTarget);
    ~CXTPReportControlOverride() override;

    // The toolkit's populate, which sorts the rows once (no re-sort after).
    void Populate() override;
    // The rows sorted again (a new rows stamp first).
    void ReSortRows() override;
    // Changes whenever a control of this kind makes rows or sorts them
    // anew, never in between: what a row's cells compute for one sort
    // (their sort keys) holds while it stays. GUI thread only.
    static uint64_t mlGetRowsStamp() noexcept;
    DROPEFFECT OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point, int nState) override;
    BOOL OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
    // A frame around the row the drop will land on, while it may.
    void DrawDropMarker(CDC* pDC) override;

    // The drag's state as the marker and the timer see it.
    bool mbIsHoverDroppable() const { return mbHoverDroppable; }
    CRect mrcGetHoverRow() const { return mrcHoverRow; }
    // Whether a rubber band is being drawn.
    bool mbIsBandActive() const { return mbBandActive; }
    // How many left presses the control has taken: tells one press (and its
    // release) from the next.
    unsigned long mlGetPressCount() const { return mlPresses; }

protected:
    CXTPReportRow* CreateRow() override;
    BOOL OnPreviewKeyDown(UINT& rnChar, UINT nRepCnt, UINT nFlags) override;
    void OnDraw(CDC* pDC) override;

    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    DECLARE_MESSAGE_MAP()

private:
    void mvKillDragTimer();
    // Ends a drag over the control: timer, marker, outside flag.
    void mvEndDrag();
    // Expands the record the drag rests on (the expand timer fired).
    void mvExpandHoverRecord();
    // Opens the focused row's subtree (keypad "*").
    void mvExpandSubtree(CXTPReportRow* row);
    // Starts the rubber band at the press.
    void mvStartBand();
    // Draws (or, drawn again, erases) the band's focus rectangle.
    void mvDrawBand() const;
    // The release of a rubber band: the rows it met become the selection.
    void mvSelectBand(UINT nFlags, CPoint point);

    bool mbBandPending = false;
    CPoint mptBandStart;
    CPoint mptBandEnd;
    CRect mrcPressedItem;
    bool mbBandActive = false;
    int mlAnchorRow = 0;
    bool mbHoverDroppable = false;
    CRect mrcHoverRow;
    UINT_PTR muDragTimer = 0;
    // The records of the row under the drag at the previous drag-over and
    // of the row the last press hit (single selection): rows do not survive
    // Populate, their records do.
    ui::ReportRecordRef moHoverRecord;
    ui::ReportRecordRef moPressedRecord;
    unsigned long mlPresses = 0;
    bool mbOutsideDragEntered = false;
    // The file payload the drop target published for the outside drag under
    // way; withdrawn when the drag leaves without a drop.
    RefPtr<CDragDropContainer> moOutsidePayload;
    OutsideDropTarget* mpoDropTarget;  // Not owned.
    bool mbOutsideDrop = false;
    MasterViewControlLink* mpoView;  // Not owned.
};
