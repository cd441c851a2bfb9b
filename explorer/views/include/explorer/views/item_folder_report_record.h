// CItemFolderReportRecord: a row of the item-folder tree, with its one cell
// (CItemFolderItem) and, for a folder, a placeholder child; and the record of
// a folder being made (CreateFolderRecord).
#pragma once

#include "explorer/document/report_record.h"

class CItemFolderReportRecord : public CReportRecord {
    DECLARE_DYNAMIC(CItemFolderReportRecord)
public:
    // With an item object: the cell, kind kRecordKindFolderTree, the node's
    // record, and a folder's placeholder. Without one: no cell.
    CItemFolderReportRecord(RefPtr<CTreeNode> node, CHalvaranDoc* document);

    // For an item folder: the placeholder its link manager asks for, as the
    // record's child. A failed decision leaves the row without one.
    void mvAddPlaceholder();

    LONG newFolder = 0;  // 1: the record of a folder that does not exist yet

protected:
    CItemFolderReportRecord(RefPtr<CTreeNode> node, CHalvaranDoc* document, bool newFolderRecord);
    ~CItemFolderReportRecord() override = default;

    friend CItemFolderReportRecord* CreateFolderRecord(CHalvaranDoc* document, CXTPReportRecord* parent);
};

// The name a new folder under `parent` is proposed: "New Item Folder" (the
// localised text), or "<that> 1", "<that> 2", ... the first that no child's
// cached name equals exactly.
std::u16string goNewFolderName(CXTPReportRecord* parent);

// The record of a new folder under `parent`, not yet added (the caller adds
// it and starts the edit): a cached item folder of id 0 with the proposed
// name in the document's current vault cache, its node, and one editable
// cell (255 characters) with the folder icon. The caller holds the record's
// one reference.
CItemFolderReportRecord* CreateFolderRecord(CHalvaranDoc* document, CXTPReportRecord* parent);
