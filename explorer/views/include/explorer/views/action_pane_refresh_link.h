// What the refresh of the views asks of the action pane (the action pane
// view implements it): its report control, the folder path it shows (moved
// after a rename or move of a folder) and whether an item chosen in the tree
// made it show it, a row made for a node, and its reaction to a changed
// selection.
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
    // When the shown folder's path begins with `oldPrefix`, that prefix is
    // replaced by `newPrefix`: true; else false and nothing changes.
    virtual bool mbReplacePathPrefix(const CString& oldPrefix, const CString& newPrefix) = 0;
    // The pane's reaction to its selection: the frame's command bars and
    // the card preview, each when asked.
    virtual void mvOnSelectionChanged(bool updateCommandBars, bool updatePreview) = 0;
    // A row for `node` under `parent` (null: the top level), not
    // populated; null for an empty node.
    virtual CReportRecord* mpoAddNodeRecord(RefPtr<CTreeNode> node, CReportRecord* parent) = 0;
    // The tree path of the folder the pane lists ("Demo\Parts"); empty when
    // it lists none.
    virtual CString moGetShownPath() const = 0;
    // Whether the pane lists the folder of an item chosen in the tree rather
    // than a vault or item folder chosen there.
    virtual bool mbShowsTreeItem() const = 0;

protected:
    ~ActionPaneRefreshLink() = default;
};
