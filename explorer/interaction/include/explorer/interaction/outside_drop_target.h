// The drop target of outside data (the desktop's file lists and the private
// path list) that a master view owns. It is registered with no window: the
// view's report control calls it from its own drag handling - its drag-over
// and drop for data the control does not read itself, its drag-leave, and
// the preparation of the outside payload when a drag first reaches a row.
#pragma once

#include "ui/drag_drop.h"

class CReportRecord;

class OutsideDropTarget : public COleDropTarget {
public:
    // Builds and publishes the file payload of an outside drag, to land on
    // `record` (the row the drag first reached). Called once per drag.
    virtual void mvPrepareOutsideDrag(COleDataObject* data, CReportRecord* record) = 0;

protected:
    OutsideDropTarget() = default;
};
