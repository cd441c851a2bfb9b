// CItemFolderItem: the one cell of an item-folder tree row, its icon and
// name. An edit of the name is sent to the view (the control's parent) as
// kFolderNameEditMessage or kItemNameEditMessage, wParam the cell's record,
// lParam the text (LPCWSTR, valid during the call).
#pragma once

#include "explorer/data/tree_node.h"

#include "common/ref_ptr.h"

#include "ui/toolkit/report/report_record_item.h"
#include "winapi/types.h"

// The edit of a folder's name (also a new folder's) and of an item's name.
inline constexpr UINT kFolderNameEditMessage = 0x401;
inline constexpr UINT kItemNameEditMessage = 0x404;

// The folder tree's row icons, in image-list order.
enum FolderTreeIcon : int {
    kFolderTreeVaultIcon = 0,
    kFolderTreeFolderIcon = 1,
    kFolderTreeItemIcon = 2,
    kFolderTreeItemRefreshIcon = 3,  // an item that is not up to date
};

class CItemFolderItem : public CXTPReportRecordItem {
public:
    // Editable for item folders and items, not for a vault.
    explicit CItemFolderItem(RefPtr<CTreeNode> node);
    ~CItemFolderItem() override;

    // The cached name; an item's without its ".<item>" extension.
    CString GetCaption(CXTPReportColumn* pColumn) override;
    // FolderTreeIcon by type; an item's from its live up-to-date state; -1
    // for other kinds.
    int GetIconIndex() const override;
    // The cell shows `node` from now on (a new folder's row, once the folder
    // exists in the vault).
    void mvSetNode(RefPtr<CTreeNode> node);

    // Sends the row's edit message with the new text.
    void OnEditChanged(XTP_REPORTRECORDITEM_ARGS* pItemArgs, LPCTSTR szText) override;
    // A folder's name is confirmed as it stands (so a new folder keeps its
    // proposed name); an item's cancelled edit sends nothing.
    void OnEditCanceled(XTP_REPORTRECORDITEM_ARGS* pItemArgs) override;

    // The edit message of `record`'s row: 0 without a record,
    // kItemNameEditMessage for an item's record, kFolderNameEditMessage
    // otherwise.
    static UINT muEditMessage(CXTPReportRecord* record);

private:
    void mvSendEdit(XTP_REPORTRECORDITEM_ARGS* pItemArgs, LPCWSTR text);

    RefPtr<CTreeNode> node_;
    LONG objectType_ = 0;
};
