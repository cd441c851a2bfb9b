// Records of the item cache and of the client library's dynamic-link update
// to the back end's records, and the entries of a cache update.
#include "item_object_conversion.h"
#include "record_conversions.h"

#include "itemstore/itm_object_data.h"

#include "com/bstr.h"

#include <cstring>
#include <new>

using namespace BellquistLib;

namespace {

template <class T>
T ReadAt(const void* record, size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const BYTE*>(record) + offset, sizeof value);
    return value;
}

}  // namespace

void gvFreeDataRecords(DataRecordList& records) {
    for (ItmObjectData& record : records) gvFreeItmObjectData(&record);
    records.clear();
}

HRESULT ghNewCachedRecordData(IUnknown* client, const ItemRecordView& cached, ItmObjectData& record) {
    record = ItmObjectData{};
    record.mlConfigID = -1;
    record.mbIsUpToDate = 1;
    const HRESULT hr = ghCacheRecordToData(cached, &record);
    if (FAILED(hr)) return hr;
    record.mpoConnection = client;
    if (client) client->AddRef();
    record.meLinkType = static_cast<ItmLinkType>(cached.meLinkType);
    record.meLinkOperation = static_cast<ItmLinkOperation>(cached.meLinkOperation);
    return S_OK;
}

HRESULT ghCachedChildrenToData(IUnknown* client, const ItemRecordView& item, std::span<const ItemRecordView> children,
                               SentIdentities& keys, DataRecordList& records) {
    for (const ItemRecordView& child : children) {
        ItmObjectData record{};
        try {
            const ItmUniqueID key = goMakeUniqueID(static_cast<ItmObjectType>(child.meObjectType), child.mlObjectID,
                                                   item.mlObjectID, child.mlConfigID);
            if (!keys.mbAdd(key)) continue;
            if (FAILED(ghNewCachedRecordData(client, child, record))) return E_OUTOFMEMORY;
            record.mlParentObjectID = item.mlObjectID;
            record.meParentDocType = static_cast<ItmObjectType>(item.meObjectType);
            records.push_back(record);
        } catch (const std::bad_alloc&) {
            gvFreeItmObjectData(&record);
            return E_OUTOFMEMORY;
        }
    }
    return S_OK;
}

CacheUpdateEntry goToCacheUpdateEntry(const CacheUpdate& update) {
    CacheUpdateEntry entry;
    entry.mlId = update.mlId;
    entry.mlFolderId = update.mlFolderId;
    if (update.mbsName) entry.mbsName = com::BstrText(update.mbsName);
    return entry;
}

RefPtr<ChildWithLink> gpoLinkRecordToChild(const void* linkRecord) {
    if (!linkRecord) return nullptr;
    RefPtr<ChildWithLink> child(new ChildWithLink);
    child->mlObjectID = ReadAt<int32_t>(linkRecord, 12);
    child->mlParentProjectID = ReadAt<int32_t>(linkRecord, 16);
    child->mlAttachedVersion = ReadAt<int32_t>(linkRecord, 20);
    child->mlConfigID = ReadAt<int32_t>(linkRecord, 24);
    child->meObjectType = ReadAt<int32_t>(linkRecord, 28);
    child->mdModifiedDate = ReadAt<DATE>(linkRecord, 32);
    const BSTR name = ReadAt<BSTR>(linkRecord, 40);
    const BSTR path = ReadAt<BSTR>(linkRecord, 48);
    child->mvSetTexts(com::BstrView(name), com::BstrView(path));  // a null BSTR is empty
    child->meLinkType = ReadAt<int32_t>(linkRecord, 56);
    child->meLinkOperation = ReadAt<int32_t>(linkRecord, 60);
    child->meInitialLinkType = ReadAt<int32_t>(linkRecord, 64);
    child->meInitialLinkOperation = ReadAt<int32_t>(linkRecord, 68);
    // The library marks a file changed locally by an attached version of -1.
    if (child->mlAttachedVersion == -1) child->mlDirty = 1;
    return child;
}
