// What the refresh of a frame's views (RefreshGUI) asks of the frame's action
// pane (the action pane view implements it): its report control, the record
// it makes for a node, what it shows, the path of its shown folder moved
// after a rename or move, and its reaction to its selection made again.
#pragma once

#include "explorer/data/tree_node.h"

#include "common/ref_ptr.h"

#include "com/cstring.h"

class CReportRecord;
class CXTPReportControl;

class ActionPaneRefreshLink {
public:
    // The pane's report control; null before its window exists. Not owned.
    virtual CXTPReportControl* mpoGetReportControl() const = 0;
    // A new record of the pane for `node` (its cells and, for an item whose
    // children are not loaded, its placeholder), not added to any list: the
    // caller adds it and hands the list its reference. Null when none can
    // be made.
    virtual CReportRecord* mpoMakeNodeRecord(RefPtr<CTreeNode> node) = 0;
    // The tree path of the folder the pane lists ("Demo\Parts"); empty when
    // it lists none.
    virtual CString moGetShownPath() const = 0;
    // Whether the pane lists the folder of an item chosen in the tree rather
    // than a vault or item folder chosen there.
    virtual bool mbShowsTreeItem() const = 0;
    // When the shown path begins with `oldPrefix` (without regard to case, a
    // whole component), that part becomes `newPrefix`: true when it did.
    virtual bool mbReplacePathPrefix(const CString& oldPrefix, const CString& newPrefix) = 0;
    // The pane's reaction to its selection, run again: the frame's command
    // bars and the card preview, each when asked.
    virtual void mvOnSelectionChanged(bool updateCommandBars, bool updatePreview) = 0;

protected:
    ~ActionPaneRefreshLink() = default;
};
