#include "explorer/views/item_folder_item.h"

#include "explorer/document/report_record.h"

#include "bellquist/enums.h"
#include "bellquist/item_names.h"
#include "ui/message_queue.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_record.h"

#include <string>
#include <utility>

using namespace BellquistLib;

CItemFolderItem::CItemFolderItem(RefPtr<CTreeNode> node) : node_(std::move(node)) {
    if (node_ && node_->moCacheObj && node_->moCacheObj->moInner) objectType_ = node_->moCacheObj->moInner->meType;
    if (objectType_ == ItmObjectType_Vault) {
        SetEditable(FALSE);
    } else if (objectType_ == ItmObjectType_ItemFolder || objectType_ == ItmObjectType_Item) {
        SetEditable(TRUE);
        GetEditOptions(nullptr)->m_nMaxLength = 255;
    }
}

CItemFolderItem::~CItemFolderItem() = default;

void CItemFolderItem::mvSetNode(RefPtr<CTreeNode> node) {
    node_ = std::move(node);
    objectType_ = node_ && node_->moCacheObj && node_->moCacheObj->moInner ? node_->moCacheObj->moInner->meType : 0;
}

CString CItemFolderItem::GetCaption(CXTPReportColumn*) {
    if (!node_ || !node_->moCacheObj || !node_->moCacheObj->moInner) return CString();
    std::u16string_view name = node_->moCacheObj->moInner->moName;
    // Only a name that really ends in the extension loses it.
    if (objectType_ == ItmObjectType_Item) name = WithoutItemExtension(name);
    return CString(std::u16string(name).c_str());
}

int CItemFolderItem::GetIconIndex() const {
    switch (objectType_) {
    case ItmObjectType_Vault:
        return kFolderTreeVaultIcon;
    case ItmObjectType_ItemFolder:
        return kFolderTreeFolderIcon;
    case ItmObjectType_Item: {
        VARIANT_BOOL upToDate = VARIANT_TRUE;
        IItmObject* item = node_ && node_->moCacheObj && node_->moCacheObj->moInner
                               ? node_->moCacheObj->moInner->mpoItem.GetInterfacePtr()
                               : nullptr;
        if (item) item->get_IsUpToDate(&upToDate);
        return upToDate ? kFolderTreeItemIcon : kFolderTreeItemRefreshIcon;
    }
    default:
        return XTP_REPORT_NOICON;
    }
}

UINT CItemFolderItem::muEditMessage(CXTPReportRecord* record) {
    if (!record) return 0;
    const auto* ours = DYNAMIC_DOWNCAST(CReportRecord, record);
    if (ours && ours->moNode && ours->moNode->moCacheObj && ours->moNode->moCacheObj->moInner &&
        ours->moNode->moCacheObj->moInner->meType == ItmObjectType_Item)
        return kItemNameEditMessage;
    return kFolderNameEditMessage;
}

void CItemFolderItem::mvSendEdit(XTP_REPORTRECORDITEM_ARGS* pItemArgs, LPCWSTR text) {
    CXTPReportRecord* record = GetRecord();
    const UINT message = muEditMessage(record);
    if (!message) return;
    CXTPReportControl* control = pItemArgs && pItemArgs->pControl ? pItemArgs->pControl : record->GetControl();
    CWnd* view = control ? control->GetParent() : nullptr;
    if (!view) return;
    SendMessageW(view->GetSafeHwnd(), message, reinterpret_cast<WPARAM>(record), reinterpret_cast<LPARAM>(text));
}

void CItemFolderItem::OnEditChanged(XTP_REPORTRECORDITEM_ARGS* pItemArgs, LPCTSTR szText) {
    mvSendEdit(pItemArgs, szText);
}

void CItemFolderItem::OnEditCanceled(XTP_REPORTRECORDITEM_ARGS* pItemArgs) {
    if (muEditMessage(GetRecord()) == kItemNameEditMessage) return;
    const CString caption = GetCaption(nullptr);
    mvSendEdit(pItemArgs, caption.GetString());
}
