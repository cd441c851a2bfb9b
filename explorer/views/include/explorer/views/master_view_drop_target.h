// COleMasterViewDropTarget: the drop target of a master view for outside
// data - the desktop's file lists and the private path list. It is not
// registered with a window: the view's report control calls it from its own
// drag handling (as its OutsideDropTarget). A drag that first reaches a row publishes a file payload
// for the drag-over feedback; a drop hands the paths to the view's drop of
// files on an item or a folder.
#pragma once

#include "explorer/interaction/master_view_link.h"
#include "explorer/interaction/outside_drop_target.h"
#include "explorer/views/outside_drop_link.h"

#include "ui/drag_drop.h"

class COleMasterViewDropTarget : public OutsideDropTarget {
public:
    // `view` and `drops` (not owned) are the view's; either may be null.
    COleMasterViewDropTarget(MasterViewLink* view, OutsideDropLink* drops) : view_(view), drops_(drops) {}
    ~COleMasterViewDropTarget() override = default;

    // DROPEFFECT_COPY for outside data, else DROPEFFECT_NONE.
    DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) override;
    // The drop on the row under `point` (client coordinates of the view's
    // control): the private list on an item or a folder, a file list on an
    // item; failures shown. FALSE when nothing could be read or no row is
    // there.
    BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT dropEffect, CPoint point) override;
    void OnDragLeave(CWnd* window) override { COleDropTarget::OnDragLeave(window); }

    // The file payload of an outside drag that first reaches `record`,
    // published (its check is not shown); the published payload is cleared
    // first.
    void mvPrepareOutsideDrag(COleDataObject* data, CReportRecord* record) override;

private:
    void mvBringFrameForward() const;

    MasterViewLink* view_;    // Not owned.
    OutsideDropLink* drops_;  // Not owned.
};
