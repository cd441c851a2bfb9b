#include "explorer/views/master_view_helper.h"

#include "explorer/interaction/application_payload.h"
#include "explorer/interaction/halvaran_items_format.h"

#include "explorer/document/halvaran_doc.h"
#include "explorer/document/report_record.h"
#include "explorer/support/localised_text.h"

#include "explorer/data/cache.h"
#include "explorer/data/item_helpers.h"
#include "explorer/data/vault_manager.h"

#include "common/com_errors.h"
#include "common/error_codes.h"

#include "bellquist/enums.h"
#include "com/bstr.h"
#include "com/bstr_t.h"
#include "com/ccom_ptr.h"
#include "oxnvault/ids.h"
#include "oxnvault/interfaces.h"
#include "ui/drag_drop.h"
#include "ui/framework/view.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "ui/window_value.h"

#include <utility>

using namespace BellquistLib;

namespace {

CReportRecord* RecordOf(CXTPReportRow* row) {
    return row ? DYNAMIC_DOWNCAST(CReportRecord, row->GetRecord()) : nullptr;
}

// The live type of the node's item object (0 without one or when it fails).
LONG ItemTypeOf(const RefPtr<CTreeNode>& node) {
    if (!node || !node->moCacheObj || !node->moCacheObj->moInner || !node->moCacheObj->moInner->mpoItem) return 0;
    ItmObjectType type = ItmObjectType_Undefined;
    return SUCCEEDED(node->moCacheObj->moInner->mpoItem->get_Type(&type)) ? type : 0;
}

bool IsFolderType(LONG type) { return type == ItmObjectType_Vault || type == ItmObjectType_ItemFolder; }

}  // namespace

CXTPReportControl* CMasterViewHelper::Control() const { return view_ ? view_->mpoGetReportControl() : nullptr; }

LONG CMasterViewHelper::mlGetRowCount() const {
    CXTPReportControl* control = Control();
    return control && control->GetRows() ? control->GetRows()->GetCount() : 0;
}

RefPtr<CVaultNode> CMasterViewHelper::GetViewVault() const {
    CHalvaranDoc* document = view_ ? view_->mpoGetDocument() : nullptr;
    if (!document || !document->moVaultManager || !document->mpoGetCurrentVault()) return nullptr;
    return document->moVaultManager->FindVaultNode(*document->mpoGetCurrentVault());
}

void CMasterViewHelper::GetSelectedNodes(std::vector<CReportRecord*>* records, std::vector<RefPtr<CTreeNode>>* nodes,
                                         int mode, LONG mask) const {
    CXTPReportControl* control = Control();
    if (!control || !GetViewVault()) return;
    CXTPReportSelectedRows* selected = control->GetSelectedRows();
    if (!selected || (mode == kSelectedRecordsMode && selected->GetCount() != 1)) return;
    for (int i = 0; i < selected->GetCount(); ++i) {
        CReportRecord* record = RecordOf(selected->GetAt(i));
        if (!record) continue;
        if (mask > 0 && (!record->moNode || !MatchesObjectTypeMask(record->moNode->moCacheObj, mask))) continue;
        if (mode == kSelectedRecordsMode && records) records->push_back(record);
        if (mode == kSelectedNodesMode && nodes && record->moNode) nodes->push_back(record->moNode);
    }
}

void CMasterViewHelper::GetSelectedNodes(std::vector<RefPtr<CTreeNode>>& nodes, LONG mask) const {
    GetSelectedNodes(nullptr, &nodes, kSelectedNodesMode, mask);
}

CReportRecord* CMasterViewHelper::GetSelectedRecords() const {
    std::vector<CReportRecord*> records;
    GetSelectedNodes(&records, nullptr, kSelectedRecordsMode, 0);
    return records.size() == 1 ? records.front() : nullptr;
}

void CMasterViewHelper::mvGetSelectedNodesOrFolder(std::vector<RefPtr<CTreeNode>>& nodes, LONG mask,
                                                   bool useShownObject) const {
    const size_t before = nodes.size();
    GetSelectedNodes(nodes, mask);
    if (nodes.size() != before || !useShownObject || !view_ || !view_->mbIsActionPane()) return;
    RefPtr<CTreeNode> shown = view_->mpoGetShownNode();
    const LONG type = ItemTypeOf(shown);
    if ((type == ItmObjectType_Item && (mask & kItemKind)) || (IsFolderType(type) && (mask & kFolderKind)))
        nodes.push_back(std::move(shown));
}

void CMasterViewHelper::mvGetAllRowNodes(std::vector<RefPtr<CTreeNode>>& nodes) const {
    CXTPReportControl* control = Control();
    if (!control || !GetViewVault()) return;
    CXTPReportRows* rows = control->GetRows();
    for (int i = 0; rows && i < rows->GetCount(); ++i) {
        CXTPReportRow* row = rows->GetAt(i);
        CReportRecord* record = RecordOf(row);
        if (record && row->IsExpanded() && record->moNode &&
            MatchesObjectTypeMask(record->moNode->moCacheObj, kItemKind))
            nodes.push_back(record->moNode);
    }
}

bool CMasterViewHelper::mbGetParentNode(const RefPtr<CTreeNode>& node, RefPtr<CTreeNode>& parent) const {
    CXTPReportControl* control = Control();
    if (!control || !node || !node->mpoLastRecord) return false;
    CXTPReportRow* row = control->GetRows() ? control->GetRows()->Find(node->mpoLastRecord) : nullptr;
    CReportRecord* parentRecord = row ? RecordOf(row->GetParentRow()) : nullptr;
    if (!parentRecord || !parentRecord->moNode) return false;
    parent = parentRecord->moNode;
    return true;
}

bool CMasterViewHelper::mbIsChildItem(const RefPtr<CTreeNode>& node) const {
    if (glNodeType(node) != ItmObjectType_Item) return false;
    RefPtr<CTreeNode> parent;
    return mbGetParentNode(node, parent) && glNodeType(parent) == ItmObjectType_Item;
}

CXTPReportRow* CMasterViewHelper::mpoGetFolderRow() const {
    CXTPReportControl* control = Control();
    if (view_ && view_->mbIsActionPane()) {
        CHalvaranDoc* document = view_->mpoGetDocument();
        auto* folderView = document ? dynamic_cast<MasterViewLink*>(document->mpoGetItemFolderView()) : nullptr;
        control = folderView ? folderView->mpoGetReportControl() : nullptr;
    }
    CXTPReportSelectedRows* selected = control ? control->GetSelectedRows() : nullptr;
    if (!selected || selected->GetCount() < 1) return nullptr;
    CXTPReportRow* first = selected->GetAt(0);
    CReportRecord* record = RecordOf(first);
    if (!record) return nullptr;
    if (IsFolderType(glNodeType(record->moNode))) return first;
    CXTPReportRecord* parentRecord = record->GetParentRecord();
    return parentRecord && control->GetRows() ? control->GetRows()->Find(parentRecord) : nullptr;
}

void CMasterViewHelper::mvGetSelectionKind(LONG& countClass, LONG& objectType) const {
    countClass = kSelectionNothing;
    objectType = 0;
    CXTPReportControl* control = Control();
    CXTPReportSelectedRows* selected = control ? control->GetSelectedRows() : nullptr;
    if (!selected) return;
    const bool actionPane = view_->mbIsActionPane();
    bool vaultSeen = false, folderSeen = false, itemSeen = false, fileSeen = false, bomSeen = false;
    int kinds = 0;
    int rows = 0;
    for (int i = 0; i < selected->GetCount(); ++i) {
        ++rows;
        CReportRecord* record = RecordOf(selected->GetAt(i));
        const LONG type = record ? glNodeType(record->moNode) : 0;
        auto mark = [&](bool& seen, LONG kindType) {
            if (seen) return;
            seen = true;
            if (kinds++ == 0) objectType = kindType;
        };
        switch (type) {
        case ItmObjectType_Vault:
            vaultSeen = true;
            break;
        case ItmObjectType_ItemFolder:
            folderSeen = true;
            break;
        case ItmObjectType_Item:
            mark(itemSeen, ItmObjectType_Item);
            break;
        case ItmObjectType_File:
            mark(fileSeen, ItmObjectType_File);
            break;
        case ItmObjectType_BOM:
            mark(bomSeen, ItmObjectType_BOM);
            break;
        default:
            break;
        }
        if (actionPane ? (fileSeen && itemSeen) : (folderSeen && itemSeen)) break;
    }
    if (!vaultSeen && !folderSeen && kinds == 0) return;
    if (actionPane) {
        if (kinds == 0) return;
        countClass = kinds > 1 ? kSelectionMixed : (rows == 1 ? kSelectionOne : kSelectionSeveralOfOneKind);
        return;
    }
    const LONG oneOrMore = rows == 1 ? kSelectionOne : kSelectionSeveralOfOneKind;
    if (folderSeen && itemSeen) {
        countClass = kSelectionMixed;
    } else if (folderSeen) {
        countClass = oneOrMore;
        objectType = ItmObjectType_ItemFolder;
    } else if (itemSeen) {
        countClass = oneOrMore;
        objectType = ItmObjectType_Item;
    } else if (vaultSeen) {
        countClass = oneOrMore;
        objectType = ItmObjectType_Vault;
    }
    // Files and BOMs alone keep the class of nothing in these views.
}

HRESULT CMasterViewHelper::GenerateItemsFromFiles(std::vector<std::u16string>& paths, bool generate) const {
    paths.clear();
    const RefPtr<CVaultNode> vault = GetViewVault();
    if (!vault) return E_POINTER;
    CComQIPtr<OxnVaultLib::IOxnVault5> vaultObject(vault->mpoGetVault());
    if (!vaultObject) return E_POINTER;
    const std::u16string filter = goLocalisedText(
        21, nullptr, u"CAD Files (*.zvkasm;*.zvkprt;*.zvkdrw)|*.zvkasm;*.zvkprt;*.zvkdrw|All Files (*.*)|*.*||");
    const std::u16string caption =
        generate ? goLocalisedText(23, nullptr, u"Select Files to Generate Items for") +
                       u"\n<HELPMAP>\nHalvaran\nItemGenerateItemFromFilesSelect"
                 : goLocalisedText(22, nullptr, u"Add files to Item") + u"\n<HELPMAP>\nHalvaran\nItemAddFilesSelect";
    _bstr_t filterText(filter.c_str()), empty(u""), captionText(caption.c_str());
    CComPtr<OxnVaultLib::IOxnResultList> picked;
    gvCheckCall(vaultObject->BrowseForFiles(ui::WindowValue(view_->mhGetWindow()), 0x2A, filterText, empty, empty,
                                            nullptr, captionText, &picked),
                vaultObject.GetInterfacePtr());
    CComPtr<OxnVaultLib::IOxnListPosition> position;
    if (!picked || FAILED(picked->GetFirstPosition(&position)) || !position) return E_OXN_CANCELLED_BY_USER;
    VARIANT_BOOL atEnd = VARIANT_FALSE;
    while (SUCCEEDED(position->IsAtEnd(&atEnd)) && !atEnd) {
        BSTR path = nullptr;
        LONG fileId = 0, folderId = 0;
        if (FAILED(picked->GetNext(position, &path, &fileId, &folderId))) break;
        paths.push_back(com::BstrText(path));
        SysFreeString(path);
    }
    return paths.empty() ? E_OXN_CANCELLED_BY_USER : S_OK;
}

HRESULT CMasterViewHelper::mhFillSelectionList(CComPtr<OxnVaultLib::IOxnSelectionList>& list) const {
    if (!view_) return E_POINTER;
    if (!list) {
        const HRESULT hr = CoCreateInstance(OxnVaultLib::CLSID_OxnSelectionList, nullptr, 23,
                                            OxnVaultLib::IOxnSelectionList::kIid, reinterpret_cast<void**>(&list));
        if (FAILED(hr)) return hr;
    }
    CXTPReportControl* control = Control();
    CXTPReportSelectedRows* selected = control ? control->GetSelectedRows() : nullptr;
    if (!selected) return E_POINTER;
    if (selected->GetCount() == 0) {
        CHalvaranDoc* document = view_->mpoGetDocument();
        auto* folderView = document ? dynamic_cast<MasterViewLink*>(document->mpoGetItemFolderView()) : nullptr;
        CXTPReportControl* folderControl = folderView ? folderView->mpoGetReportControl() : nullptr;
        if (folderControl) {
            if (!folderControl->GetSelectedRows()) return E_POINTER;
            if (folderControl->GetSelectedRows()->GetCount() > 0) selected = folderControl->GetSelectedRows();
        }
    }
    for (int i = 0; i < selected->GetCount(); ++i) {
        CReportRecord* record = RecordOf(selected->GetAt(i));
        if (!record || !record->moNode || !record->moNode->moCacheObj || !record->moNode->moCacheObj->moInner) continue;
        const RefPtr<CCacheObj>& object = record->moNode->moCacheObj;
        LONG kind = 0;
        switch (object->moInner->meType) {
        case ItmObjectType_Root_ItemFolder:
        case ItmObjectType_Vault:
            kind = OxnVaultLib::kSelectionVault;
            break;
        case ItmObjectType_ItemFolder:
            kind = OxnVaultLib::kSelectionItemFolder;
            break;
        case ItmObjectType_Item:
            kind = OxnVaultLib::kSelectionItem;
            break;
        case ItmObjectType_File:
            kind = OxnVaultLib::kSelectionFile;
            break;
        default:
            continue;
        }
        OxnVaultLib::OxnSelectionEntry entry{};
        entry.kind = kind;
        entry.name =
            SysAllocStringLen(object->moInner->moName.data(), static_cast<UINT>(object->moInner->moName.size()));
        entry.objectId = object->moInner->mlID;
        entry.parentId = object->mlParentID;
        const HRESULT hr = list->AddEntry(&entry);
        SysFreeString(entry.name);
        gvCheckCall(hr, list.GetInterfacePtr());
    }
    return S_OK;
}

RefPtr<CDragDropContainer> CMasterViewHelper::mpoCreateFilesPayload(const std::vector<std::u16string>& paths,
                                                                    LONG operation, CReportRecord* targetRecord,
                                                                    MasterViewLink* view) const {
    RefPtr<CDragDropContainer> payload(new CDragDropContainer(paths, operation, targetRecord, view));
    gvSetClipboardContainer(payload);
    return payload;
}

RefPtr<CDragDropContainer> CMasterViewHelper::mpoCreateSelectionPayload(LONG operation, MasterViewLink* view) const {
    CXTPReportControl* control = view ? view->mpoGetReportControl() : nullptr;
    CXTPReportSelectedRows* selected = control ? control->GetSelectedRows() : nullptr;
    if (!selected) return nullptr;
    RefPtr<CDragDropContainer> payload(new CDragDropContainer(selected, operation, view));
    gvSetClipboardContainer(payload);
    return payload;
}

HRESULT CMasterViewHelper::mhCreatePayload(LONG operation, const std::vector<std::u16string>& paths,
                                           CXTPReportRecords* records, CReportRecord* targetRecord,
                                           RefPtr<CDragDropContainer>& out) const {
    out = nullptr;
    if (!gbIsPayloadOperation(operation)) return S_OK;
    gvSetClipboardContainer(nullptr);
    RefPtr<CDragDropContainer> payload;
    if (records) {
        payload = new CDragDropContainer(records, operation, targetRecord, view_);
        gvSetClipboardContainer(payload);
    } else if (!paths.empty() && operation == kPayloadFiles) {
        payload = mpoCreateFilesPayload(paths, operation, targetRecord, view_);
    } else {
        payload = mpoCreateSelectionPayload(operation, view_);
        if (!payload) return E_OUTOFMEMORY;
    }
    HRESULT hr = S_OK;
    switch (operation) {
    case kPayloadCut:
    case kPayloadRemoveFromItem:
    case kPayloadDrag:
    case kPayloadChangeLinkType:
        if (!payload->moNodes.empty()) hr = mhCheckPayloadParents(payload->moNodes, operation);
        break;
    default:
        hr = payload->mhCheckOperationSources();
        break;
    }
    if (FAILED(hr)) gvSetClipboardContainer(nullptr);
    out = std::move(payload);
    return hr;
}

HRESULT CMasterViewHelper::mhCheckPayloadParents(const std::vector<RefPtr<CTreeNode>>& nodes, LONG operation) const {
    if (operation != kPayloadCut && operation != kPayloadRemoveFromItem && operation != kPayloadDrag &&
        operation != kPayloadChangeLinkType)
        return S_OK;
    CHalvaranDoc* document = view_ ? view_->mpoGetDocument() : nullptr;
    if (!document || !document->moVaultManager || !document->mpoGetCurrentVault()) return kPayloadNoVault;
    const RefPtr<CVaultNode> vault = GetViewVault();
    if (!vault) return E_POINTER;
    for (const RefPtr<CTreeNode>& node : nodes) {
        if (!node || !node->moCacheObj || !node->moCacheObj->moInner) continue;
        CCache* cache = node->moCacheObj->moInner->mpoCache;
        RefPtr<CCacheObj> parent;
        // The parent the node's row lies under: the item it is linked to,
        // else its folder.
        if (!cache || !cache->mbGetParent(node->moCacheObj, parent) || !parent || !parent->moInner) continue;
        const LONG parentType = parent->moInner->meType;
        if (operation == kPayloadRemoveFromItem && parentType != ItmObjectType_Item) return E_ITEM_INVALID_SOURCE;
        if (operation == kPayloadChangeLinkType &&
            (glNodeType(node) != ItmObjectType_File || parentType != ItmObjectType_Item))
            return E_ITEM_INVALID_SOURCE;
        if (operation == kPayloadCut && IsFolderType(parentType)) continue;
        IItmObject* parentItem = parent->moInner->mpoItem;
        if (!parentItem) return E_ITEM_INVALID_OBJECT;
        LONG userId = 0;
        if (const HRESULT hr = parentItem->get_UserID(&userId); FAILED(hr)) return hr;
        if (userId != 1 && userId != vault->mlGetUserID()) return E_OXN_FILE_NOT_LOCKED_BY_YOU;
    }
    return S_OK;
}

HRESULT CMasterViewHelper::mhCheckPasteOfPayload() const {
    const RefPtr<CDragDropContainer> payload = GetClipboardContainer();
    if (!payload) return S_OK;
    CReportRecord* target = payload->mpoTargetRecord;
    if (!target) return E_ITEM_INVALID_TARGET;
    const RefPtr<CTreeNode>& targetNode = target->moNode;
    if (glNodeType(targetNode) == ItmObjectType_ItemFolder) {
        CHalvaranDoc* document = view_ ? view_->mpoGetDocument() : nullptr;
        if (!document || !document->moVaultManager || !document->mpoGetCurrentVault()) return kPayloadNoVault;
        CCache* cache = targetNode->moCacheObj->moInner->mpoCache;
        if (payload->mbHoldsNodes && cache) {
            std::vector<RefPtr<CCacheObj>> objects;
            NodesToCacheObjs(payload->moNodes, objects);
            if (const HRESULT hr = cache->CheckNotAlreadyLinked(targetNode->moCacheObj, objects); FAILED(hr)) return hr;
        }
    }
    return payload->mhCheckPasteTarget(targetNode);
}

bool CMasterViewHelper::PasteFromClipboard() const {
    COleDataObject data;
    if (!data.AttachClipboard()) return false;
    std::vector<std::u16string> paths;
    if (!ReadOutsidePaths(&data, paths) || paths.empty()) return false;
    CReportRecord* target = GetSelectedRecords();
    if (!GetViewVault() || !target) return false;
    RefPtr<CDragDropContainer> payload;
    return SUCCEEDED(mhCreatePayload(kPayloadFiles, paths, nullptr, target, payload));
}

bool CMasterViewHelper::YieldPayloadToClipboard() const {
    if (!gbClipboardOffersOutsidePaths() || !GetViewVault() || !GetSelectedRecords()) return false;
    gvSetClipboardContainer(nullptr);
    return true;
}
