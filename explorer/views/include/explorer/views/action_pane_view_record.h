// CActionPaneViewRecord: an action-pane row, with its eight text cells
// (CItemText) and, for an item whose children are not loaded, a placeholder
// child.
#pragma once

#include "explorer/views/action_pane_link.h"

#include "explorer/document/report_record.h"

class CActionPaneViewRecord : public CReportRecord {
    DECLARE_DYNAMIC(CActionPaneViewRecord)
public:
    CActionPaneViewRecord(ActionPaneLink* view, RefPtr<CTreeNode> node);

    // Takes the node of `other` (when it has one) and decides the placeholder
    // anew; the cells read their values at the next draw.
    void mvRefresh(ActionPaneLink* view, CReportRecord* other);
    // Builds the cells (with `buildCells`) and the placeholder of `node`,
    // then takes the node and the view's document and becomes the node's
    // record. Nothing without an item object or when its up-to-date state or
    // its placeholder cannot be read.
    void mvBuildCells(ActionPaneLink* view, const RefPtr<CTreeNode>& node, bool buildCells);

protected:
    ~CActionPaneViewRecord() override = default;
};
