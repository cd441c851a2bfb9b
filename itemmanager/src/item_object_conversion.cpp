// The item object for a record (CProxyTavroskAPI::mhCreateItmObject) and the
// record for a cached item.
#include "item_object_conversion.h"
#include "item_object_classes.h"
#include "common/error_codes.h"
#include "proxy_tavrosk_api.h"
#include "running_object.h"

#include "itemstore/item_cache_file.h"
#include "itemstore/item_path.h"
#include "itemstore/itm_item_class.h"
#include "itemstore/itm_object_data.h"
#include "itemstore/itm_object_private.h"

#include "bellquist/ids.h"
#include "bellquist/item_interfaces.h"
#include "com/bstr.h"
#include "com/ccom_ptr.h"
#include "com/runtime.h"
#include "com/server/com_object.h"

#include <string>

using namespace BellquistLib;

namespace {

// The load information of IItmObject::Load; owns its path and connection.
struct HeldLoadData {
    LoadItmObjectData data{};
    HeldLoadData() = default;
    HeldLoadData(const HeldLoadData&) = delete;
    HeldLoadData& operator=(const HeldLoadData&) = delete;
    ~HeldLoadData() {
        SysFreeString(data.moIncludePath);
        if (data.mpoConnection) data.mpoConnection->Release();
    }
};

// An item object of a class created by id (folders, files, BOMs), loaded;
// through the caller's kept class objects when it has them. With
// `takeStrings`, one of this server's objects takes the record's strings.
template <class I>
HRESULT CreateByClass(REFCLSID clsid, ItmObjectData* record, LoadItmObjectData* load, CItmObjectClasses* classes,
                      bool takeStrings, IItmObject** object) {
    CComPtr<I> created;
    void** out = reinterpret_cast<void**>(&created);
    if (HRESULT hr = classes ? classes->mhCreateInstance(clsid, kAnyServer, I::kIid, out)
                             : CoCreateInstance(clsid, nullptr, kAnyServer, I::kIid, out);
        FAILED(hr))
        return hr;
    CComPtr<IItmObject> item;
    if (HRESULT hr = created->QueryInterface(IItmObject::kIid, reinterpret_cast<void**>(&item)); FAILED(hr)) return hr;
    CComQIPtr<IItmObjectPrivate> own;
    if (takeStrings) own = item;
    if (HRESULT hr = own ? own->LoadTakingStrings(record, load) : item->Load(record, load); FAILED(hr)) return hr;
    *object = item.Detach();
    return S_OK;
}

// An item of this server, loaded with a link manager over the cache.
HRESULT CreateItem(ItmObjectData* record, LoadItmObjectData* load, const RefPtr<CItemCacheFile>& cacheFile,
                   bool takeStrings, IItmObject** object) {
    CComObject<CItmItem>* created = nullptr;
    if (HRESULT hr = CComObject<CItmItem>::CreateInstance(&created); FAILED(hr)) return hr;
    CComPtr<IItmItem> item(static_cast<IItmItem*>(created));
    const auto strings = takeStrings ? CItmItem::RecordStrings::Take : CItmItem::RecordStrings::Copy;
    if (HRESULT hr = created->mhLoadWithLinkManager(record, load, cacheFile, strings); FAILED(hr)) return hr;
    *object = item.Detach();
    return S_OK;
}

}  // namespace

HRESULT CProxyTavroskAPI::mhCreateItmObject(ItmObjectData* record, IItmObject** object,
                                            const RefPtr<CItemCacheFile>& cacheFile, IItmObject* source,
                                            IUnknown* connection, CItmObjectClasses* classes, bool takeStrings) {
    if (!record) return E_OXN_NULL_VALUE;
    if (!object) return E_POINTER;
    *object = nullptr;

    HeldLoadData load;
    const OLECHAR* viewPath = moViewPath;
    load.data.moIncludePath =
        ghNewItemPath(*record, viewPath ? std::u16string_view(viewPath, moViewPath.length()) : std::u16string_view());
    if (!load.data.moIncludePath) return E_OUTOFMEMORY;
    if (source) {
        if (HRESULT hr = source->get_TavroskAPI(&load.data.mpoConnection); FAILED(hr)) return hr;
    } else if (connection) {
        load.data.mpoConnection = connection;
        connection->AddRef();
    }

    HRESULT hr = S_OK;
    switch (record->meObjectType) {
    case ItmObjectType_Root_ItemFolder:
    case ItmObjectType_Vault:
    case ItmObjectType_ItemFolder:
        hr = CreateByClass<IItmFolder>(CLSID_ItmFolder, record, &load.data, classes, takeStrings, object);
        break;
    case ItmObjectType_Item:
        hr = CreateItem(record, &load.data, cacheFile, takeStrings, object);
        break;
    case ItmObjectType_File:
        hr = CreateByClass<IItmFile>(CLSID_ItmFile, record, &load.data, classes, takeStrings, object);
        break;
    case ItmObjectType_BOM:
        hr = CreateByClass<IItmBOM>(CLSID_ItmBOM, record, &load.data, classes, takeStrings, object);
        break;
    case ItmObjectType_Undefined:
    case ItmObjectType_Project:
    case ItmObjectType_Cutlist:
    case ItmObjectType_All:
        break;  // nothing to show for these
    default:
        return E_ITEM_INVALID_ITEM_TYPE;  // not a kind of object at all
    }
    // The record's vault path was read just now for the object's own path:
    // freed here, while it is still in the caches, rather than with the
    // record's array long after.
    if (takeStrings && SUCCEEDED(hr)) {
        SysFreeString(record->moPath);
        record->moPath = nullptr;
    }
    return hr;
}

HRESULT ghCacheRecordToData(const ItemRecordView& cached, ItmObjectData* record) {
    if (!record) return E_POINTER;
    BSTR configName = SysAllocString(u"");
    if (!configName) return E_OUTOFMEMORY;
    BSTR fileName = nullptr;
    const std::u16string_view path = cached.moPath;
    if (!path.empty()) {
        const size_t separator = path.find_last_of(u"\\/");
        const std::u16string_view name = separator == std::u16string_view::npos ? path : path.substr(separator + 1);
        fileName = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
        if (!fileName) {
            SysFreeString(configName);
            return E_OUTOFMEMORY;
        }
    }
    record->meObjectType = static_cast<ItmObjectType>(cached.meObjectType);
    record->mlObjectID = cached.mlObjectID;
    record->mlParentProjectID = cached.mlParentProjectID;
    record->mlAttachedVersion = cached.mlAttachedVersion;
    record->mlLatestVersion = cached.mlAttachedVersion;
    record->mlConfigID = cached.mlConfigID;
    SysFreeString(record->moConfigName);
    record->moConfigName = configName;
    record->moModified = cached.mdModifiedDate;
    record->mbIsUpToDate = 1;
    if (fileName) {
        SysFreeString(record->moFilename);
        record->moFilename = fileName;
    }
    return S_OK;
}
