// CReportRecord: the record of one row of the explorer's report views,
// holding the row's tree node and the view's document. The views' records
// (the folder tree's, the action pane's, the placeholders) derive from it;
// the selection queries, the commands and the drag payload read the node
// through it.
#pragma once

#include "explorer/data/tree_node.h"

#include "common/ref_ptr.h"

#include "bellquist/item_interfaces.h"
#include "ui/toolkit/report/report_record.h"
#include "winapi/types.h"

class CHalvaranDoc;

// What a record is (CReportRecord::mlKind).
enum ReportRecordKind : LONG {
    kRecordKindNone = 0,
    kRecordKindFolderTree = 1,  // a row of the item-folder tree
    kRecordKindActionPane = 2,  // a row of the action pane
    // Placeholders, which give a row its expand button before its children
    // are loaded: children may exist and are not loaded; a folder-tree
    // folder that has links; an action-pane item that has children.
    kRecordKindUnloadedChildren = 3,
    kRecordKindFolderWithLinks = 4,
    kRecordKindItemChildren = 5,
};

class CReportRecord : public CXTPReportRecord {
    DECLARE_DYNAMIC(CReportRecord)
public:
    CReportRecord() = default;
    CReportRecord(RefPtr<CTreeNode> node, CHalvaranDoc* document);

    // The node's item object with a reference added (the caller releases
    // it); null without a node, cached object or item.
    BellquistLib::IItmObject* mpoGetItmObject() const;
    // Makes this record the node's record.
    void mvBecomeNodesRecord();

    DWORD mdwWord = 0;
    LONG mlKind = kRecordKindNone;
    RefPtr<CTreeNode> moNode;             // empty in placeholders
    CHalvaranDoc* mpoDocument = nullptr;  // Not owned; null in placeholders.

protected:
    // Records are freed by the report control's last reference. The node
    // forgets this record when it still names it, so a node that outlives
    // its row never points at a freed record.
    ~CReportRecord() override;
};
