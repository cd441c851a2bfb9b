#include "explorer/interaction/drag_drop_container.h"

#include "explorer/document/drop_path_checks.h"
#include "explorer/document/report_record.h"

#include "explorer/data/item_helpers.h"

#include "common/error_codes.h"

#include "bellquist/enums.h"
#include "com/bstr.h"
#include "com/safearray.h"
#include "com/variant.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_selected_rows.h"

#include <utility>

using namespace BellquistLib;

namespace {

bool ParentIsItem(const RefPtr<CTreeNode>& node) {
    return node && node->moCacheObj && node->moCacheObj->meParentType == ItmObjectType_Item;
}

RefPtr<CTreeNode> NodeOf(CXTPReportRecord* record) {
    const auto* ours = DYNAMIC_DOWNCAST(CReportRecord, record);
    return ours ? ours->moNode : RefPtr<CTreeNode>();
}

}  // namespace

bool gbIsPayloadOperation(LONG operation) {
    switch (operation) {
    case kPayloadCut:
    case kPayloadCopy:
    case kPayloadDelete:
    case kPayloadRemoveFromItem:
    case kPayloadDrag:
    case kPayloadFiles:
    case kPayloadChangeLinkType:
        return true;
    default:
        return false;
    }
}

CDragDropContainer::CDragDropContainer(CXTPReportSelectedRows* rows, LONG operation, MasterViewLink* sourceView)
    : mlOperation(operation), mlSourceViewKind(glViewKind(sourceView)), mbHoldsNodes(true) {
    if (rows) {
        POSITION position = rows->GetFirstSelectedRowPosition();
        while (position) {
            CXTPReportRow* row = rows->GetNextSelectedRow(position);
            if (RefPtr<CTreeNode> node = row ? NodeOf(row->GetRecord()) : RefPtr<CTreeNode>())
                moNodes.push_back(std::move(node));
        }
    }
    mvFinish(sourceView);
}

CDragDropContainer::CDragDropContainer(CXTPReportRecords* records, LONG operation, CReportRecord* targetRecord,
                                       MasterViewLink* sourceView)
    : mlOperation(operation),
      mlSourceViewKind(glViewKind(sourceView)),
      mbHoldsNodes(true),
      mpoTargetRecord(targetRecord) {
    for (int i = 0; records && i < records->GetCount(); ++i)
        if (RefPtr<CTreeNode> node = NodeOf(records->GetAt(i))) moNodes.push_back(std::move(node));
    mvFinish(sourceView);
}

CDragDropContainer::CDragDropContainer(std::vector<std::u16string> paths, LONG operation, CReportRecord* targetRecord,
                                       MasterViewLink* targetView)
    : mlOperation(operation),
      mlTargetViewKind(glViewKind(targetView)),
      mpoTargetView(targetView),
      moPaths(std::move(paths)),
      mpoTargetRecord(targetRecord) {
    mvFinish(targetView);
}

void CDragDropContainer::mvFinish(MasterViewLink* view) {
    mvFillPathsFromNodes(view);
    mvComputeKindFlags();
}

void CDragDropContainer::mvEmpty() {
    mlOperation = kPayloadNone;
    mlSourceViewKind = 0;
    mlTargetViewKind = 0;
    mpoTargetView = nullptr;
    moNodes.clear();
    moPaths.clear();
    mpoTargetRecord = nullptr;
    mlKindFlags = kKindFlagsNotComputed;
    mlPasteMark = 0;
}

void CDragDropContainer::mvComputeKindFlags() {
    if (mlKindFlags != kKindFlagsNotComputed) return;
    if (moNodes.empty()) {
        mlKindFlags = moPaths.empty() ? 0 : kHoldsPathsOnly;
        return;
    }
    DWORD flags = 0;
    for (const RefPtr<CTreeNode>& node : moNodes) {
        const bool underItem = ParentIsItem(node);
        switch (glNodeType(node)) {
        case ItmObjectType_Item:
            flags |= underItem ? kHoldsItemUnderItem : kHoldsItem;
            break;
        case ItmObjectType_File:
            flags |= underItem ? kHoldsFileUnderItem : kHoldsFile;
            break;
        case ItmObjectType_BOM:
            if (underItem) flags |= kHoldsFileUnderItem | kHoldsBomUnderItem;
            break;
        case ItmObjectType_Vault:
        case ItmObjectType_ItemFolder:
            if (!underItem) flags |= kHoldsFolder;
            break;
        default:
            break;
        }
    }
    mlKindFlags = flags;
}

void CDragDropContainer::mvFillPathsFromNodes(MasterViewLink* view) {
    if (moPaths.empty() && view) {
        for (const RefPtr<CTreeNode>& node : moNodes) {
            std::u16string path = GetNodeLocalPath(node, view->mpoGetDocument());
            if (!path.empty()) moPaths.push_back(std::move(path));
        }
    }
    mlKindFlags = kKindFlagsNotComputed;
    mvComputeKindFlags();
}

HRESULT CDragDropContainer::mhCheckOperationSources() const {
    if (mlOperation == kPayloadNone) return E_ITEM_INVALID_TARGET;
    if (mbHoldsNodes ? moNodes.empty() : moPaths.empty()) return kPayloadEmpty;
    if (mlOperation != kPayloadCopy && mlOperation != kPayloadFiles) return S_FALSE;
    for (const RefPtr<CTreeNode>& node : moNodes) {
        if (!node) return E_OXN_NULL_VALUE;
        switch (glNodeType(node)) {
        case ItmObjectType_File:
        case ItmObjectType_BOM:
            continue;
        case ItmObjectType_Item:
            return S_OK;
        case ItmObjectType_ItemFolder:
            return E_NOTIMPL;
        default:
            return E_ITEM_INVALID_ITEM_TYPE;
        }
    }
    return S_OK;
}

HRESULT CDragDropContainer::mhCheckTarget(const RefPtr<CTreeNode>& target) const {
    if (!target) return E_ITEM_INVALID_TARGET;
    if (!mpoTargetView) return E_ITEM_INVALID_TARGET;
    const HRESULT hr = CanDropPathsOnNode(mpoTargetView->mpoGetDocument(), moPaths, target, -1);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CDragDropContainer::mhCheckPasteTarget(const RefPtr<CTreeNode>& target) const {
    if (const HRESULT hr = mhCheckTarget(target); FAILED(hr)) return hr;
    if (!mbHoldsNodes) return S_OK;
    const LONG targetType = glNodeType(target);
    const LONG targetId = target->moCacheObj && target->moCacheObj->moInner ? target->moCacheObj->moInner->mlID : 0;
    for (const RefPtr<CTreeNode>& node : moNodes) {
        if (!node || !node->moCacheObj || !node->moCacheObj->moInner) return E_OXN_NULL_VALUE;
        const LONG type = glNodeType(node);
        switch (type) {
        case ItmObjectType_Vault:
            return E_ITEM_INVALID_SOURCE;
        case ItmObjectType_ItemFolder:
            if (mlTargetViewKind == 2) return E_ITEM_INVALID_SOURCE;
            break;
        case ItmObjectType_File:
            if (mlTargetViewKind == 1 && targetType != ItmObjectType_Item) return E_ITEM_INVALID_TARGET;
            break;
        case ItmObjectType_BOM:
            return E_ITEM_INVALID_TARGET;
        case ItmObjectType_Item:
            break;
        default:
            return E_ITEM_INVALID_OBJECT;
        }
        if (type == targetType && node->moCacheObj->moInner->mlID == targetId) return E_ITEM_INVALID_SOURCE;
    }
    return S_OK;
}

HRESULT CDragDropContainer::mhSetNodesFromCacheObjects(const std::vector<RefPtr<CCacheObj>>& objects,
                                                       MasterViewLink* view) {
    if (!view) return E_POINTER;
    moNodes.clear();
    moPaths.clear();
    for (const RefPtr<CCacheObj>& object : objects)
        moNodes.push_back(RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>(object))));
    mbHoldsNodes = true;
    mvFillPathsFromNodes(view);
    return S_OK;
}

LONG CDragDropContainer::mlGetNodes(std::vector<RefPtr<CTreeNode>>& nodes) const {
    for (const RefPtr<CTreeNode>& node : moNodes)
        if (node && MatchesObjectTypeMask(node->moCacheObj, kTypeMaskAny)) nodes.push_back(node);
    return 0;
}

HRESULT CDragDropContainer::mhToSafeArray(SAFEARRAY** out, bool* holdsNodes) const {
    if (holdsNodes) *holdsNodes = mbHoldsNodes;
    if (mbHoldsNodes) {
        std::vector<RefPtr<CTreeNode>> nodes;
        mlGetNodes(nodes);
        if (nodes.empty()) return S_OK;
        if (!out) return E_OXN_NULL_VALUE;
        std::vector<RefPtr<CCacheObj>> objects;
        NodesToCacheObjs(nodes, objects);
        return CacheObjsToSafeArray(objects, out);
    }
    if (!out || moPaths.empty()) return E_OXN_NULL_VALUE;
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(moPaths.size()));
    if (!array) return E_OUTOFMEMORY;
    for (LONG index = 0; index < static_cast<LONG>(moPaths.size()); ++index) {
        VARIANT element;
        VariantInit(&element);
        element.vt = VT_BSTR;
        element.bstrVal = SysAllocStringLen(moPaths[index].data(), static_cast<UINT>(moPaths[index].size()));
        const HRESULT hr = element.bstrVal ? SafeArrayPutElement(array, &index, &element) : E_OUTOFMEMORY;
        VariantClear(&element);
        if (FAILED(hr)) {
            SafeArrayDestroy(array);
            return E_OUTOFMEMORY;
        }
    }
    *out = array;
    return S_OK;
}

void CDragDropContainer::mvGetCacheObjects(std::vector<RefPtr<CCacheObj>>& out, bool* holdsNodes) const {
    out.clear();
    for (const RefPtr<CTreeNode>& node : moNodes) out.push_back(node ? node->moCacheObj : RefPtr<CCacheObj>());
    if (holdsNodes) *holdsNodes = mbHoldsNodes;
}

bool CDragDropContainer::mbCanDropOn(const RefPtr<CTreeNode>& target) const {
    if (!target || !target->mpoLastRecord || !target->mpoLastRecord->mpoDocument) return false;
    if (FAILED(CanDropPathsOnNode(target->mpoLastRecord->mpoDocument, moPaths, target, kDropPathLimit))) return false;
    if (mlKindFlags == 0 || mlKindFlags == kKindFlagsNotComputed) return false;
    if (mlKindFlags == kHoldsPathsOnly) return true;
    switch (glNodeType(target)) {
    case ItmObjectType_Item:
        return (mlKindFlags & (kHoldsFolder | kHoldsBomUnderItem)) == 0;
    case ItmObjectType_Vault:
    case ItmObjectType_ItemFolder:
        return (mlKindFlags & (kHoldsItemUnderItem | kHoldsFileUnderItem)) == 0;
    default:
        return false;
    }
}
