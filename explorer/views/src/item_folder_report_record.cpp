#include "explorer/views/item_folder_report_record.h"

#include "explorer/views/item_folder_item.h"
#include "explorer/views/placeholder_record.h"

#include "explorer/document/halvaran_doc.h"
#include "explorer/support/localised_text.h"

#include "bellquist/enums.h"
#include "com/ccom_ptr.h"
#include "com/com_error.h"
#include "ui/toolkit/report/report_records.h"
#include "winapi/text.h"

#include <string>
#include <utility>

using namespace BellquistLib;

IMPLEMENT_DYNAMIC(CItemFolderReportRecord, CReportRecord)

CItemFolderReportRecord::CItemFolderReportRecord(RefPtr<CTreeNode> node, CHalvaranDoc* document)
    : CReportRecord(std::move(node), document) {
    if (!moNode || !moNode->moCacheObj || !moNode->moCacheObj->moInner || !moNode->moCacheObj->moInner->mpoItem) return;
    AddItem(new CItemFolderItem(moNode));
    mlKind = kRecordKindFolderTree;
    mvBecomeNodesRecord();
    mvAddPlaceholder();
}

CItemFolderReportRecord::CItemFolderReportRecord(RefPtr<CTreeNode> node, CHalvaranDoc* document, bool)
    : CReportRecord(std::move(node), document) {
    newFolder = 1;
    CXTPReportRecordItem* cell = AddItem(new CItemFolderItem(moNode));
    cell->SetIconIndex(kFolderTreeFolderIcon);
    cell->SetEditable(TRUE);
    cell->GetEditOptions(nullptr)->m_nMaxLength = 255;
    mvBecomeNodesRecord();
}

void CItemFolderReportRecord::mvAddPlaceholder() {
    if (!moNode || !moNode->moCacheObj || !moNode->moCacheObj->moInner) return;
    IItmObject* item = moNode->moCacheObj->moInner->mpoItem;
    if (!item) return;
    CComPtr<IItmFolder> folder;
    if (FAILED(item->QueryInterface(com::uuidof<IItmFolder>(), reinterpret_cast<void**>(&folder))) || !folder) return;
    CComPtr<IItmLinkManager> links;
    if (FAILED(item->get_LinkManager(&links)) || !links) return;
    CFakeRecord* placeholder = nullptr;
    try {
        if (FAILED(ghMakePlaceholderRecord(this, links, true, &placeholder))) return;
    } catch (const _com_error&) {
        return;
    }
    if (placeholder) GetChilds()->Add(placeholder);
}

std::u16string goNewFolderName(CXTPReportRecord* parent) {
    const std::u16string base = goLocalisedText(6, nullptr, u"New Item Folder");
    if (!parent || !parent->HasChildren()) return base;
    CXTPReportRecords* children = parent->GetChilds();
    auto taken = [children](const std::u16string& name) {
        for (int i = 0; i < children->GetCount(); ++i) {
            const auto* child = DYNAMIC_DOWNCAST(CReportRecord, children->GetAt(i));
            if (child && child->moNode && child->moNode->moCacheObj && child->moNode->moCacheObj->moInner &&
                child->moNode->moCacheObj->moInner->moName == name)
                return true;
        }
        return false;
    };
    std::u16string name = base;
    for (int number = 1; taken(name); ++number) name = base + u" " + winapi::ToUtf16(std::to_string(number));
    return name;
}

CItemFolderReportRecord* CreateFolderRecord(CHalvaranDoc* document, CXTPReportRecord* parent) {
    CCache* cache = nullptr;
    if (document && document->mpoGetCurrentVault()) cache = document->GetVaultCache(*document->mpoGetCurrentVault());
    RefPtr<CCacheObjInner> inner(
        new CCacheObjInner(cache, ItmObjectType_ItemFolder, 0, nullptr, goNewFolderName(parent)));
    RefPtr<CCacheObj> object(new CCacheObj(std::move(inner)));
    RefPtr<CTreeNode> node(new CTreeNode(std::move(object)));
    return new CItemFolderReportRecord(std::move(node), document, true);
}
