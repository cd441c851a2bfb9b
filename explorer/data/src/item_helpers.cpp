#include "explorer/data/item_helpers.h"

#include "common/com_errors.h"
#include "common/error_codes.h"

#include "bellquist/ids.h"
#include "bellquist/item_names.h"
#include "com/bstr.h"
#include "com/ccom_ptr.h"
#include "com/error_info.h"
#include "com/owned_safearray.h"
#include "com/safearray.h"
#include "com/variant.h"
#include "winapi/text.h"

#include <string>

using namespace BellquistLib;

namespace {

// The configuration of a file or BOM through its own interface.
template <class I>
LONG ReadConfigID(IItmObject* item) {
    CComPtr<I> typed;
    HRESULT hr = item->QueryInterface(com::uuidof<I>(), reinterpret_cast<void**>(&typed));
    if (FAILED(hr) || !typed) _com_issue_errorex(FAILED(hr) ? hr : E_NOINTERFACE, item, com::uuidof<I>());
    LONG config = -1;
    gvCheckCall(typed->get_ConfigID(&config), typed.GetInterfacePtr());
    return config;
}

// Fills a new item array from `count` items that `itemAt` hands out (null
// stops the filling).
template <class ItemAt>
HRESULT FillItemArray(size_t count, ItemAt itemAt, SAFEARRAY** out) {
    if (!out) return E_OXN_NULL_VALUE;
    *out = nullptr;
    if (count == 0) return E_OXN_NULL_VALUE;
    // The item class id as the extra argument, as the item server expects;
    // a VARIANT array does not read it.
    GUID itemClass = CLSID_ItmObject;
    com::OwnedSafeArray array(SafeArrayCreateVectorEx(VT_VARIANT, 0, static_cast<ULONG>(count), &itemClass));
    if (!array) return E_OUTOFMEMORY;
    for (size_t i = 0; i < count; ++i) {
        IItmObject* item = itemAt(i);
        if (!item) return E_OXN_NULL_VALUE;
        VARIANT element;
        VariantInit(&element);
        element.vt = VT_DISPATCH;
        element.pdispVal = item;  // SafeArrayPutElement takes its own reference
        LONG index = static_cast<LONG>(i);
        if (FAILED(SafeArrayPutElement(array.get(), &index, &element))) return E_OXN_NULL_VALUE;
    }
    *out = array.release();
    return S_OK;
}

}  // namespace

HRESULT ReadObjectIdentity(IItmObject* item, CacheObjKey& key) {
    if (!item) return E_POINTER;
    ItmObjectType type = ItmObjectType_Undefined;
    gvCheckCall(item->get_Type(&type), item);
    LONG id = 0;
    gvCheckCall(item->get_ID(&id), item);
    LONG config = -1;
    if (type == ItmObjectType_File) {
        config = ReadConfigID<IItmFile>(item);
    } else if (type == ItmObjectType_BOM) {
        config = ReadConfigID<IItmBOM>(item);
    }
    key = CacheObjKey{type, id, config};
    return S_OK;
}

HRESULT MakeCacheObj(IItmObject* item, CCache* cache, RefPtr<CCacheObj>& out) {
    out = nullptr;
    if (!item || !cache) return E_POINTER;
    // A failed read is the item's own failure, raised with its description:
    // the caller's boundary reports what went wrong with the object.
    ItmObjectType type = ItmObjectType_Undefined;
    gvCheckCall(item->get_Type(&type), item);
    LONG id = 0;
    gvCheckCall(item->get_ID(&id), item);
    BSTR name = nullptr;
    gvCheckCall(item->get_Name(&name), item);
    std::u16string text = com::BstrText(name);
    SysFreeString(name);
    RefPtr<CCacheObjInner> inner(new CCacheObjInner(cache, type, id, item, std::move(text)));
    out = RefPtr<CCacheObj>(new CCacheObj(inner));
    return S_OK;
}

bool MatchesObjectTypeMask(const RefPtr<CCacheObj>& object, LONG mask) {
    if (!object || !object->moInner) return false;
    if (mask & kTypeMaskAny) return true;
    switch (object->moInner->meType) {
    case ItmObjectType_Vault:
    case ItmObjectType_ItemFolder:
        return (mask & kTypeMaskFolder) != 0;
    case ItmObjectType_Item:
        return (mask & kTypeMaskItem) != 0;
    case ItmObjectType_File:
        return (mask & kTypeMaskFile) != 0;
    case ItmObjectType_BOM:
        return (mask & kTypeMaskBom) != 0;
    default:
        return false;
    }
}

HRESULT CacheObjsToSafeArray(const std::vector<RefPtr<CCacheObj>>& objects, SAFEARRAY** out) {
    return FillItemArray(
        objects.size(),
        [&](size_t i) -> IItmObject* {
            const RefPtr<CCacheObj>& object = objects[i];
            return object && object->moInner ? object->moInner->mpoItem.GetInterfacePtr() : nullptr;
        },
        out);
}

HRESULT ItemsToSafeArray(const std::vector<IItmObject*>& items, SAFEARRAY** out) {
    return FillItemArray(
        items.size(), [&](size_t i) { return items[i]; }, out);
}

HRESULT NodesToSafeArray(const std::vector<RefPtr<CTreeNode>>& nodes, SAFEARRAY** out) {
    return FillItemArray(
        nodes.size(),
        [&](size_t i) -> IItmObject* {
            const RefPtr<CTreeNode>& node = nodes[i];
            if (!node || !node->moCacheObj || !node->moCacheObj->moInner) return nullptr;
            const CCacheObjInner& inner = *node->moCacheObj->moInner;
            if (inner.meType == ItmObjectType_File) return nullptr;
            return inner.mpoItem.GetInterfacePtr();
        },
        out);
}

HRESULT PutNodeInSafeArray(SAFEARRAY* array, const RefPtr<CTreeNode>& node, LONG index) {
    if (!array || !node || !node->moCacheObj || !node->moCacheObj->moInner) return E_FAIL;
    IItmObject* item = node->moCacheObj->moInner->mpoItem.GetInterfacePtr();
    if (!item) return E_FAIL;
    VARIANT element;
    VariantInit(&element);
    element.vt = VT_DISPATCH;
    element.pdispVal = item;  // SafeArrayPutElement takes its own reference
    return SUCCEEDED(SafeArrayPutElement(array, &index, &element)) ? S_OK : E_FAIL;
}

void NodesToCacheObjs(const std::vector<RefPtr<CTreeNode>>& nodes, std::vector<RefPtr<CCacheObj>>& out) {
    out.clear();
    out.reserve(nodes.size());
    for (const RefPtr<CTreeNode>& node : nodes) out.push_back(node ? node->moCacheObj : RefPtr<CCacheObj>());
}

bool IsItemFilePath(std::u16string_view path) {
    static constexpr std::u16string_view kItemsFolder = u"<items>";
    // The last element's name, also of a folder path that ends in a separator.
    std::u16string_view name = path;
    while (!name.empty() && (name.back() == u'\\' || name.back() == u'/')) name.remove_suffix(1);
    if (const size_t separator = name.find_last_of(u"\\/"); separator != std::u16string_view::npos)
        name.remove_prefix(separator + 1);
    return HasItemExtension(name) || winapi::FoldCase(path).find(kItemsFolder) != std::u16string::npos;
}

LONG glNodeType(const RefPtr<CTreeNode>& node) {
    return node && node->moCacheObj && node->moCacheObj->moInner ? node->moCacheObj->moInner->meType
                                                                 : ItmObjectType_Undefined;
}

LONG glGetNodeChildState(const RefPtr<CCacheObj>& object) {
    if (!object || !object->moInner || !object->moInner->mpoItem) return kChildStateNone;
    CComPtr<IItmLinkManager> links;
    if (FAILED(object->moInner->mpoItem->get_LinkManager(&links)) || !links) {
        SetErrorInfo(0, nullptr);  // an object without links is not an error here
        return kChildStateNone;
    }
    ItmObjectType type = ItmObjectType_Undefined;
    LONG id = 0, config = 0;
    HRESULT hr = links->GetFirstChildID(&type, &id, &config);
    gvCheckCall(hr, links.GetInterfacePtr());
    if (hr != S_FALSE) return kChildStateLoaded;
    VARIANT_BOOL unloaded = VARIANT_FALSE;
    gvCheckCall(links->HasUnloadedChildren(&unloaded), links.GetInterfacePtr());
    return unloaded != VARIANT_FALSE ? kChildStateUnloaded : kChildStateNone;
}
