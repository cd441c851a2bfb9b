// What the payload, the drop target and the view helper ask of a report
// view of the explorer (the master views implement it: the item-folder view
// and the action pane): its report control, its document, its window, which
// kind of view it is and the object it shows.
#pragma once

#include "explorer/data/tree_node.h"

#include "common/ref_ptr.h"

#include "com/cstring.h"
#include "ui/handle_types.h"

class CHalvaranDoc;
class CReportRecord;
class CXTPReportControl;

class MasterViewLink {
public:
    // The view's report control; null before its window exists. Not owned.
    virtual CXTPReportControl* mpoGetReportControl() const = 0;
    // The view's document; null without one. Not owned.
    virtual CHalvaranDoc* mpoGetDocument() const = 0;
    // The view's window.
    virtual HWND mhGetWindow() const = 0;
    // Whether the view is the action pane (kind 2 of a payload's views; any
    // other view is kind 1).
    virtual bool mbIsActionPane() const = 0;
    // The object the action pane shows (its folder or item); empty for
    // other views.
    virtual RefPtr<CTreeNode> mpoGetShownNode() const = 0;
    // Walks `path` ("\<items>\Folder\Item.<item>\file") down the view's rows, loading children as
    // needed; mode bits: 1 select the row, 2 answer the deepest row found when the walk stops early,
    // 4 refresh the node once, 8 expand on the way and collapse again. S_OK with *record set when
    // found; 0x80040213 (E_OXN_FILE_NOT_FOUND) when a part is missing.
    virtual HRESULT mhSelectPath(const CString& path, CReportRecord** record, UINT mode) = 0;

protected:
    ~MasterViewLink() = default;
};

// The kind a payload records for `view`: 2 for the action pane, 1 for any
// other view, 0 without one.
inline LONG glViewKind(const MasterViewLink* view) { return view ? (view->mbIsActionPane() ? 2 : 1) : 0; }
