// MergeNs::CMerge: construction, the merge's passes over the fetched list
// and the results. The links into the objects: merge_links.cpp; the cache
// store: merge_cache_store.cpp.
#include "itemstore/merge.h"

#include "merge_data.h"

#include "itemstore/item_cache_file.h"

#include "bellquist/enums.h"
#include "com/method_boundary.h"
#include "com/ole_date.h"
#include "com/safearray.h"
#include "common/record_array.h"
#include "winapi/system_time.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <utility>

using namespace BellquistLib;

namespace MergeNs {

namespace {

// The parent item id of an object key: the parent when it is an item, else 0.
int32_t ParentItemID(const ItmObjectData& record) {
    return record.meParentDocType == ItmObjectType_Item ? record.mlParentObjectID : 0;
}

// Items, files and BOMs: the objects kept by key and identity.
bool IsKeyedObject(const ItmObjectData& record) {
    return record.meObjectType == ItmObjectType_Item || record.meObjectType == ItmObjectType_File ||
           record.meObjectType == ItmObjectType_BOM;
}

IdentityKey LinkIdentity(const ItmObjectData& record) {
    return {record.meObjectType, record.mlObjectID, glIdentityConfigID(record)};
}

IdentityKey LinkIdentity(const ItmLink& link) {
    const bool configured = link.meObjectType == ItmObjectType_File || link.meObjectType == ItmObjectType_BOM;
    return {link.meObjectType, link.mlObjectID, configured ? link.mlConfigID : -1};
}

// Up to this many links an object looks for a child's identity in its links
// themselves; beyond, in a table of their identities.
constexpr uint32_t kLinksLookedThrough = 16;

// The current UTC time as a DATE.
DATE UtcNow() {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    DATE date = 0;
    SystemTimeToVariantTime(&now, &date);
    return date;
}

}  // namespace

HRESULT IMergeBackEnd::mhCreateItmObjectTakingStrings(ItmObjectData* record, IItmObject** object,
                                                      const RefPtr<CItemCacheFile>& cacheFile, IUnknown* connection) {
    return mhCreateItmObject(record, object, cacheFile, nullptr, connection);
}

int32_t glIdentityConfigID(const ItmObjectData& record) {
    return record.meObjectType == ItmObjectType_File || record.meObjectType == ItmObjectType_BOM ? record.mlConfigID
                                                                                                 : -1;
}

CMerge::CMerge(SAFEARRAY* input, SAFEARRAY* fetched, int32_t flags, const GUID& viewGUID, IMergeBackEnd* backEnd,
               CItemCacheLock* lock)
    : mpoInput(input), mpoFetched(fetched), mlFlags(flags), moViewGUID(viewGUID), mpoBackEnd(backEnd), mpoLock(lock) {}

CMerge::~CMerge() = default;

HRESULT CMerge::mhMerge(int mode) {
    if (!mpoBackEnd) return E_POINTER;
    HRESULT hr = com::Boundary([&] {
        // A null fetched list counts as empty, like a null input list.
        std::span<ItmObjectData> records;
        std::unique_ptr<RecordArray<ItmObjectData>> borrowed;
        if (mpoFetched) {
            borrowed = std::make_unique<RecordArray<ItmObjectData>>(mpoFetched);
            records = std::span<ItmObjectData>(borrowed->mpoBegin(), static_cast<size_t>(borrowed->mlGetCount()));
        }
        mvMarkCheckedOut(records);
        mvReadInputSets();
        mvFindItemsCachingChildren(records);
        mvCreateObjects(records);
        mvOrderObjects();
        mvCollectLinks(records);
        mvAddLinksToObjects(mode);
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    if (mlFlags & Bgtf_UpdateFileCache) hr = mhStoreInCache();
    // Refused links are reported once the merge is otherwise through, so
    // that nothing after it overwrites the thread's error info.
    if (hr == S_OK) mvReportRefusedLinks();
    return hr;
}

void CMerge::mvMarkCheckedOut(std::span<ItmObjectData> records) {
    if (!(mlFlags & Bgtf_SetModifiedNowForMyCheckedOut)) return;
    bool haveNow = false;
    DATE now = 0;
    for (ItmObjectData& record : records) {
        if (record.mlAttachedVersion != record.mlLatestVersion &&
            std::memcmp(&record.moLockViewID, &moViewGUID, sizeof(GUID)) == 0) {
            if (!haveNow) {
                now = UtcNow();
                haveNow = true;
            }
            record.moModified = now;
            record.mbIsDirty = VARIANT_TRUE;
        } else {
            record.mlLocalVersion = record.mlAttachedVersion;
            record.mbIsDirty = VARIANT_FALSE;
        }
    }
}

void CMerge::mvReadInputSets() {
    if (!mpoInput) return;
    RecordArray<ItmObjectData> input(mpoInput);
    // Sized once: at 100,000 input items a table grown step by step writes
    // every slot again at each doubling.
    size_t folders = 0, items = 0;
    for (const ItmObjectData* record = input.mpoBegin(); record != input.mpoEnd(); ++record) {
        if (record->meObjectType == ItmObjectType_Vault || record->meObjectType == ItmObjectType_ItemFolder)
            ++folders;
        else if (record->meObjectType == ItmObjectType_Item)
            ++items;
    }
    moInputFolders.Reserve(folders);
    moInputItems.Reserve(items);
    for (const ItmObjectData* record = input.mpoBegin(); record != input.mpoEnd(); ++record) {
        if (record->meObjectType == ItmObjectType_Vault || record->meObjectType == ItmObjectType_ItemFolder)
            moInputFolders.TryEmplace({record->mlObjectID}, 0);
        else if (record->meObjectType == ItmObjectType_Item)
            moInputItems.TryEmplace({record->mlObjectID}, 0);
    }
}

void CMerge::mvFindItemsCachingChildren(std::span<const ItmObjectData> records) {
    // Whether an item caches its children is decided by its first record
    // (mvKeepObject); any record of it checked out in this view counts here,
    // which may keep more strings than needed, never fewer.
    if (mlFlags == 0 || moInputItems.Size() == 0) return;
    for (const ItmObjectData& record : records) {
        if (record.meObjectType == ItmObjectType_Item && moInputItems.Contains({record.mlObjectID}) &&
            std::memcmp(&record.moLockViewID, &moViewGUID, sizeof(GUID)) == 0)
            moItemsCachingChildren.TryEmplace({record.mlObjectID}, 0);
    }
}

void CMerge::mvCreateObjects(std::span<ItmObjectData> records) {
    const RefPtr<CItemCacheFile> cacheFile = mpoBackEnd->mpoGetCacheFile();
    IUnknown* connection = mpoBackEnd->mpoGetClientObject();
    const std::u16string_view viewPath = mpoBackEnd->moGetViewPath();
    moIdentityPlaces.Reserve(records.size());
    moObjectPlaces.Reserve(records.size());
    for (size_t at = 0; at < records.size(); ++at) {
        ItmObjectData& record = records[at];
        // The tables are larger than the caches: the next record's slots are
        // fetched while this record's object is made.
        if (at + 1 < records.size() && IsKeyedObject(records[at + 1])) {
            const ItmObjectData& next = records[at + 1];
            const int32_t config = glIdentityConfigID(next);
            moObjectPlaces.Prefetch({next.meObjectType, next.mlObjectID, config, ParentItemID(next)});
            moIdentityPlaces.Prefetch({next.meObjectType, next.mlObjectID, config});
        }
        // An item, file or BOM is looked up once, before its object is made.
        const bool keyed = IsKeyedObject(record);
        ObjectPlace place{};
        RefPtr<ItemObject> cacheRecord;
        if (keyed) {
            const int32_t config = glIdentityConfigID(record);
            place.moKey = {record.meObjectType, record.mlObjectID, config, ParentItemID(record)};
            if (moObjectPlaces.Contains(place.moKey)) continue;  // the first record of a key wins
            place.moIdentityKey = {record.meObjectType, record.mlObjectID, config};
            place.mpoIdentity = mpoFindIdentity(place.moIdentityKey);
            try {
                if (!place.mpoIdentity) cacheRecord = mpoNewCacheRecord(record, viewPath);
            } catch (const std::bad_alloc&) {
                continue;  // the record is skipped
            }
        }
        // Only a child of an item that caches its children is read again
        // (mvCollectLinks) for its strings; every other object takes them.
        const bool readAgain =
            record.meParentDocType == ItmObjectType_Item && moItemsCachingChildren.Contains({record.mlParentObjectID});
        CComPtr<IItmObject> object;
        HRESULT hr = readAgain ? mpoBackEnd->mhCreateItmObject(&record, &object, cacheFile, nullptr, connection)
                               : mpoBackEnd->mhCreateItmObjectTakingStrings(&record, &object, cacheFile, connection);
        if (FAILED(hr) || !object) continue;
        try {
            if (keyed) {
                mvKeepObject(place, object, std::move(cacheRecord));
            } else {
                mvKeepFolder(record, object);
            }
        } catch (const std::bad_alloc&) {
            // The record is skipped; objects not kept are released with `object`.
        }
    }
}

RefPtr<ItemObject> CMerge::mpoNewCacheRecord(const ItmObjectData& record, std::u16string_view viewPath) {
    if (mlFlags == 0 || record.meObjectType != ItmObjectType_Item || !moInputItems.Contains({record.mlObjectID}))
        return nullptr;
    return goMakeCacheItem(record, viewPath);
}

void CMerge::mvKeepObject(const ObjectPlace& place, IItmObject* object, RefPtr<ItemObject> cacheRecord) {
    ItemAndFileData* identity = place.mpoIdentity;
    if (!identity) {
        identity = &moIdentities.emplace_back();
        try {
            moIdentityPlaces.TryEmplace(place.moIdentityKey, static_cast<uint32_t>(moIdentities.size() - 1));
        } catch (...) {
            moIdentities.pop_back();
            throw;
        }
        identity->mbCachesChildren =
            cacheRecord && std::memcmp(&cacheRecord->moLockViewID, &moViewGUID, sizeof(GUID)) == 0;
        identity->moCacheRecord = std::move(cacheRecord);
    }
    ItemData& data = moObjects.emplace_back(place.moKey, ItemData{}).second;
    try {
        moObjectPlaces.TryEmplace(place.moKey, static_cast<uint32_t>(moObjects.size() - 1));
    } catch (...) {
        moObjects.pop_back();
        throw;
    }
    data.moObject = object;
    (identity->mpoLastObject ? identity->mpoLastObject->mpoNextOfIdentity : identity->mpoFirstObject) = &data;
    identity->mpoLastObject = &data;
}

void CMerge::mvKeepFolder(const ItmObjectData& record, IItmObject* object) {
    switch (record.meObjectType) {
    case ItmObjectType_Root_ItemFolder:
    case ItmObjectType_Vault:
    case ItmObjectType_ItemFolder: {
        if (!moInputFolders.Contains({record.mlObjectID}) && !moInputFolders.Contains({record.mlParentProjectID}))
            return;
        const ObjectKey key{ItmObjectType_ItemFolder, record.mlObjectID, -1, 0};
        auto [folder, added] = moFolders.try_emplace(key);
        if (added) folder->second.moObject = object;
        return;
    }
    default:
        return;  // no other kind is merged
    }
}

void CMerge::mvOrderObjects() {
    moObjectsInOrder.reserve(moObjects.size());
    for (auto& [key, data] : moObjects) moObjectsInOrder.emplace_back(key, &data);
    std::sort(moObjectsInOrder.begin(), moObjectsInOrder.end(),
              [](const auto& a, const auto& b) { return MemoryOrder()(a.first, b.first); });
}

ItemAndFileData* CMerge::mpoFindIdentity(const IdentityKey& key) {
    const uint32_t* place = moIdentityPlaces.Find(key);
    return place ? &moIdentities[*place] : nullptr;
}

void CMerge::mvCollectLinks(std::span<ItmObjectData> records) {
    const std::u16string_view viewPath = mpoBackEnd->moGetViewPath();
    // Records come grouped by folder: the folder last looked up is kept, so
    // that most records need no search of the folders.
    bool folderLookedUp = false;
    int32_t folderID = 0;
    ItemData* folder = nullptr;
    // About a link a record (to its parent item's object or to its folder):
    // room for that once, not a growth that copies the list at each doubling.
    moLinks.reserve(records.size());
    for (const ItmObjectData& record : records) {
        if (record.meParentDocType == ItmObjectType_Item) {
            if (ItemAndFileData* parent =
                    mpoFindIdentity(IdentityKey{ItmObjectType_Item, record.mlParentObjectID, -1})) {
                ItemAndFileData& identity = *parent;
                for (ItemData* data = identity.mpoFirstObject; data; data = data->mpoNextOfIdentity)
                    mvCollectLink(*data, record);
                if (identity.mbCachesChildren) {
                    if (RefPtr<ChildWithLink> child = goMakeCacheChild(record, viewPath))
                        identity.moChildren.push_back(std::move(child));
                }
            }
        }
        if (!folderLookedUp || record.mlParentProjectID != folderID) {
            auto found = moFolders.find(ObjectKey{ItmObjectType_ItemFolder, record.mlParentProjectID, -1, 0});
            folder = found != moFolders.end() ? &found->second : nullptr;
            folderID = record.mlParentProjectID;
            folderLookedUp = true;
        }
        if (folder) mvCollectLink(*folder, record);
    }
}

void CMerge::mvCollectLink(ItemData& parent, const ItmObjectData& record) {
    const IdentityKey identity = LinkIdentity(record);
    if (parent.mlLinkCount < kLinksLookedThrough) {
        for (uint32_t at = parent.mlFirstLink; at != kNoLink; at = moLinks[at].mlNext)
            if (LinkIdentity(moLinks[at].moLink) == identity) return;
    } else {
        if (!parent.mpoLinkIdentities) {
            auto identities = std::make_unique<FlatKeyIndex<3>>();
            for (uint32_t at = parent.mlFirstLink; at != kNoLink; at = moLinks[at].mlNext)
                identities->TryEmplace(LinkIdentity(moLinks[at].moLink), 0);
            parent.mpoLinkIdentities = std::move(identities);
        }
        if (!parent.mpoLinkIdentities->TryEmplace(identity, 0).second) return;
    }
    const auto at = static_cast<uint32_t>(moLinks.size());
    moLinks.push_back(CollectedLink{ItmLink{record.meObjectType, record.mlObjectID, record.mlParentObjectID,
                                            record.mlConfigID, record.meLinkType, record.meLinkOperation}});
    (parent.mlLastLink != kNoLink ? moLinks[parent.mlLastLink].mlNext : parent.mlFirstLink) = at;
    parent.mlLastLink = at;
    ++parent.mlLinkCount;
}

HRESULT CMerge::mhGetResults(SAFEARRAY** results) {
    if (!results) return E_POINTER;
    *results = nullptr;
    const size_t count = moObjects.size() + moFolders.size();
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(count));
    if (!array) return E_OUTOFMEMORY;
    if (count != 0) {
        VARIANT* values = nullptr;
        HRESULT hr = SafeArrayAccessData(array, reinterpret_cast<void**>(&values));
        if (FAILED(hr)) {
            SafeArrayDestroy(array);
            return hr;
        }
        auto put = [&values](IItmObject* object) {
            object->AddRef();
            values->vt = VT_DISPATCH;
            values->pdispVal = object;
            ++values;
        };
        for (const auto& [key, data] : moObjectsInOrder) put(data->moObject);
        for (const auto& [key, data] : moFolders) put(data.moObject);
        SafeArrayUnaccessData(array);
    }
    *results = array;
    return S_OK;
}

}  // namespace MergeNs
