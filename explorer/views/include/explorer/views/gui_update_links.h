// What the GUI update objects ask of the two report views they update (the
// item-folder view and the action pane implement these beside their
// view classes): their report control and name column, and the operations
// of their own that an update reaches.
#pragma once

#include "explorer/data/cache_obj.h"
#include "explorer/data/tree_node.h"

#include "common/ref_ptr.h"

#include "com/cstring.h"
#include "winapi/types.h"

class CReportRecord;
class CXTPReportColumn;
class CXTPReportControl;

class ItemFolderUpdateLink {
public:
    // The view's report control; null before its window exists. Not owned.
    virtual CXTPReportControl* mpoGetReportControl() const = 0;
    // The column a row's name is edited in. Not owned.
    virtual CXTPReportColumn* mpoGetNameColumn() const = 0;
    // Brings the view in line with `record` after an update selected or
    // opened it: the frame's item-command bar for that row.
    virtual void mvAlignSelection(CReportRecord* record) = 0;
    // Adds a new record of `node` under `parent` (a root folder, vault or
    // item folder; elsewhere at the top level); the record, or null when
    // none could be made. Not populated.
    virtual CReportRecord* mpoAddNodeRecord(CReportRecord* parent, RefPtr<CTreeNode> node) = 0;
    // Whether the view reacts to the expansion of a row (off while an
    // update expands one itself).
    virtual void mvSetExpandHandling(bool on) = 0;

protected:
    ~ItemFolderUpdateLink() = default;
};

class ActionPaneUpdateLink {
public:
    virtual CXTPReportControl* mpoGetReportControl() const = 0;
    virtual CXTPReportColumn* mpoGetNameColumn() const = 0;
    // Remembers what the pane shows: the folder's id (a root folder, vault
    // or item folder; else 0), its path, and whether an item chosen in the
    // tree is shown rather than the folder.
    virtual void mvSetShown(LONG folderId, const CString& path, bool showsItem) = 0;
    // Adds the rows of the items of `folder`'s object to the emptied control
    // (the folder's files and BOMs show under their items only), not
    // populated; false when building them failed. `folder` becomes the
    // pane's shown node: the folder view's own node of the folder where it
    // has a row for it, so that the pane finds that row again.
    virtual bool mbBuildRows(const RefPtr<CTreeNode>& folder) = 0;
    // Adds a row of `node` at the top level; its record, or null.
    virtual CReportRecord* mpoAddNodeRow(RefPtr<CTreeNode> node) = 0;
    // The pane's reaction to its selection (preview, command bars).
    virtual void mvOnSelectionChanged() = 0;
    // Forgets the pane's own state of what it showed (beyond the control).
    virtual void mvReset() = 0;

protected:
    ~ActionPaneUpdateLink() = default;
};

// Whether the action pane shows a row for a child of `type`: items, files
// and BOMs, files and BOMs not while files are hidden.
bool gbIsActionPaneRow(LONG type, bool hideFiles);
