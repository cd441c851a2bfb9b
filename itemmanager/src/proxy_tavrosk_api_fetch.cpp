// The client back end's tree fetch: the cached trees sent along, the client
// library's fetch, the removal of deleted items from the cache, the merge
// and the local versions of the returned files.
//
// Cache scopes: without a lock from the caller, each cache step opens its
// own short scope (a direct one to read, a transacted one to remove), and
// none is held while the client library works or the merge runs; with the
// caller's lock every cache step runs in it, as a second scope on the file
// from this thread would break the first.

#include "proxy_tavrosk_api.h"

#include "bellquist/item_interfaces.h"  // before the conversions, which hold item objects
#include "client_merge_back_end.h"
#include "fetch_arrays.h"
#include "item_object_conversion.h"
#include "record_conversions.h"
#include "itemstore/cached_records_seen.h"
#include "itemstore/item_cache_file.h"
#include "itemstore/item_cache_lock.h"
#include "itemstore/itm_object_data.h"
#include "common/error_codes.h"
#include "common/flat_key_index.h"

#include "bellquist/enums.h"
#include "bellquist/ids.h"
#include "com/ccom_ptr.h"
#include "com/method_boundary.h"
#include "common/record_array.h"
#include "tavrosk/client_interfaces.h"
#include "winapi/files.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

using namespace BellquistLib;
using TavroskClientLib::ITavroskClient;

namespace {

// The client library's option word for the fetch flags: latest (1) or, when
// not latest, a given version (2); copy metadata (4); respect versions (8);
// input by id only (16).
LONG FetchOptions(LONG flags, LONG getLatest) {
    LONG options = 0;
    if (flags & Bgtf_Latest) {
        options |= 1;
    } else if (getLatest != 0) {
        options |= 2;
    }
    if (flags & Bgtf_CopyMetaData) options |= 4;
    if (flags & Bgtf_RespectVersions) options |= 8;
    if (flags & Bgtf_IdOnlyInput) options |= 16;
    return options;
}

// Item id -> file name over the item records of the lists whose ids are
// `wanted` (a later record overrides an earlier one).
void AddItemNames(SAFEARRAY* list, const std::unordered_set<LONG>& wanted,
                  std::unordered_map<LONG, std::u16string_view>& names) {
    if (!list) return;
    RecordArray<ItmObjectData> records(list);
    for (const ItmObjectData* record = records.mpoBegin(); record != records.mpoEnd(); ++record)
        if (record->meObjectType == ItmObjectType_Item && wanted.contains(record->mlObjectID))
            names[record->mlObjectID] = com::BstrView(record->moFilename);
}

// The names of the known items that the deleted list reports, each once.
// Only entries of items count: a file or folder shares its id space with no
// item, so its id must not remove an item that happens to carry the same id.
// The lists are looked through only for the ids reported: a fetch that
// deleted nothing costs no table of every name.
std::vector<std::u16string> DeletedItemNames(SAFEARRAY* input, SAFEARRAY* cached, SAFEARRAY* deleted) {
    std::vector<std::u16string> found;
    if (!deleted) return found;
    std::vector<LONG> reported;
    RecordArray<DelOrDestroyed> entries(deleted);
    for (const DelOrDestroyed* entry = entries.mpoBegin(); entry != entries.mpoEnd(); ++entry)
        if (entry->meType == ItmObjectType_Item) reported.push_back(entry->mlId);
    if (reported.empty()) return found;
    const std::unordered_set<LONG> wanted(reported.begin(), reported.end());
    std::unordered_map<LONG, std::u16string_view> names;
    AddItemNames(input, wanted, names);
    AddItemNames(cached, wanted, names);
    std::unordered_set<LONG> taken;
    for (LONG id : reported) {
        auto name = names.find(id);
        if (name != names.end() && taken.insert(id).second) found.emplace_back(name->second);
    }
    return found;
}

// The parent each input item was given under, by the item's name. A flat
// table of the names' hashes, each leading to a chain of the names with that
// hash: a lookup reads a slot and the name, where a node-based table of n
// names reads a bucket, a node and the name, each a cache miss once n is large.
class InputParents {
public:
    struct Info {
        LONG mlParentObjectID;
        ItmObjectType meParentDocType;
        LONG mlConfigID;
        ItmLinkType meLinkType;
        ItmLinkOperation meLinkOperation;
    };

    void mvReserve(size_t count) {
        moEntries.reserve(count);
        moFirstByHash.Reserve(count);
    }
    static constexpr uint32_t kNone = UINT32_MAX;

    // A later name replaces the parent of an earlier one. `name` must
    // outlive the table. The name's entry, which holds the parent the
    // table ends with for that name.
    uint32_t mlSet(std::u16string_view name, const Info& info) {
        const uint32_t added = static_cast<uint32_t>(moEntries.size());
        const auto [first, inserted] = moFirstByHash.TryEmplace(HashKey(name), added);
        if (!inserted) {
            for (uint32_t at = first;; at = moEntries[at].mlNext) {
                if (moEntries[at].moName == name) {
                    moEntries[at].moInfo = info;
                    return at;
                }
                if (moEntries[at].mlNext == kNone) {
                    moEntries[at].mlNext = added;
                    break;
                }
            }
        }
        moEntries.push_back({name, info, kNone});
        return added;
    }
    // The entry of `name`, or kNone.
    uint32_t mlFind(std::u16string_view name) const {
        const uint32_t* first = moFirstByHash.Find(HashKey(name));
        if (!first) return kNone;
        for (uint32_t at = *first; at != kNone; at = moEntries[at].mlNext)
            if (moEntries[at].moName == name) return at;
        return kNone;
    }
    const Info* mpoFind(std::u16string_view name) const { return mpoAt(mlFind(name)); }
    // The parent in an entry (null for kNone).
    const Info* mpoAt(uint32_t entry) const { return entry == kNone ? nullptr : &moEntries[entry].moInfo; }

private:
    struct Entry {
        std::u16string_view moName;
        Info moInfo;
        uint32_t mlNext;  // the next name of the same hash, or kNone
    };
    static FlatKeyIndex<2>::Key HashKey(std::u16string_view name) {
        const uint64_t hash = std::hash<std::u16string_view>()(name);
        return {static_cast<int32_t>(hash), static_cast<int32_t>(hash >> 32)};
    }

    std::vector<Entry> moEntries;
    FlatKeyIndex<2> moFirstByHash;
};

// Whether the cache file is certainly absent (any other reason for a failed
// test goes to the scope's open, which reports it).
bool CacheFileMissing(const std::u16string& path) {
    errno = 0;
    return _waccess(path.c_str(), 0) != 0 && errno == ENOENT;
}

}  // namespace

HRESULT CProxyTavroskAPI::mhFetchTrees(SAFEARRAY* input, LONG flags, LONG levels, LONG getLatest, VARIANT_BOOL refresh,
                                       SAFEARRAY** results, SAFEARRAY** deleted, CItemCacheLock* lock) {
    if (results) *results = nullptr;
    if (deleted) *deleted = nullptr;
    return com::Boundary([&]() -> HRESULT {
        CComPtr<ITavroskClient> client(mpoClient);
        if (!client) return E_OXN_NULL_VALUE;

        // The input's cached trees, read in a scope that ends before the
        // library is called.
        com::OwnedSafeArray cached;
        // What the fetches came to know of the cache file: the read and the
        // store read none of it again while the file holds what it held. A
        // fetch made within another one, which holds the kept notes, notes
        // in a set of its own (empty: no memory until used).
        CachedRecordsSeen nestedSeen;
        const bool nested = mbCacheSeenInUse;
        CachedRecordsSeen& seen = nested ? nestedSeen : moCacheSeen;
        mbCacheSeenInUse = true;
        struct InUseUntilDone {
            bool& inUse;
            bool before;
            ~InUseUntilDone() { inUse = before; }
        } inUse{mbCacheSeenInUse, nested};
        if (!(flags & Bgtf_IgnoreInputFromFileCache)) {
            SAFEARRAY* read = nullptr;
            HRESULT hr = S_OK;
            if (lock) {
                hr = mhReadCachedTrees(*lock, input, levels, &read, seen);
            } else if (CacheFileMissing(mpoCacheFile->mPath())) {
                // Nothing is cached: the scope would make an empty cache file
                // only to read nothing from it (the merge makes it when it
                // stores what it fetched).
            } else {
                CItemCacheLock scope(mpoCacheFile, kCacheLockDirect);
                hr = mhReadCachedTrees(scope, input, levels, &read, seen);
            }
            cached.reset(read);
            if (FAILED(hr)) return hr;
        }

        SAFEARRAY* fetchedList = nullptr;
        SAFEARRAY* deletedList = nullptr;
        HRESULT hr =
            client->FetchTrees((flags & Bgtf_Recursive) ? VARIANT_TRUE : VARIANT_FALSE, FetchOptions(flags, getLatest),
                               refresh, levels, input, &fetchedList, cached.get(), &deletedList);
        com::OwnedSafeArray fetched(fetchedList);
        com::OwnedSafeArray deletedOwned(deletedList);
        if (FAILED(hr)) return hr;

        // What the vault no longer has leaves the cache; the result is not
        // checked (the cache is only a copy of the vault).
        std::vector<std::u16string> gone = DeletedItemNames(input, cached.get(), deletedOwned.get());
        // The cached records are done with: freed now, while their strings
        // are still in the caches, and their memory left for the merge to
        // reuse rather than taken fresh from the system.
        cached.reset();
        if (!gone.empty()) {
            if (lock) {
                mpoCacheFile->mhDeleteItems(*lock, gone);
            } else {
                CItemCacheLock scope(mpoCacheFile, kCacheLockTransacted);
                mpoCacheFile->mhDeleteItems(scope, gone);
            }
        }

        CClientMergeBackEnd mergeBackEnd(*this);
        MergeNs::CMerge merge(input, fetched.get(), flags, moViewGUID, &mergeBackEnd, lock);
        merge.mvSetCachedRecordsSeen(&seen);
        hr = merge.mhMerge(0);
        if (FAILED(hr)) return hr;
        if (results) {
            hr = merge.mhGetResults(results);
            if (FAILED(hr)) return hr;
            gvRefreshFileLocalVersions(client, *results);
        }
        if (deleted) *deleted = deletedOwned.release();
        return S_OK;
    });
}

HRESULT CProxyTavroskAPI::mhReadCachedTrees(CItemCacheLock& lock, SAFEARRAY* input, LONG levels, SAFEARRAY** cached,
                                            CachedRecordsSeen& seen) {
    if (!cached) return E_POINTER;
    *cached = nullptr;
    return com::Boundary([&]() -> HRESULT {
        if (!input) return S_OK;
        // The input's items, and the parent each was given under (the names
        // are views of the input's own strings, which outlive this call).
        std::vector<std::u16string_view> keys;
        InputParents parents;
        // For each of `keys`, its name's entry of `parents` (kNone: no
        // parent) and its object id: the read's first level, which is
        // `keys`, looks its parents up by index and the identities to come
        // ahead of their look-up (the tables are larger than the caches).
        struct GivenItem {
            uint32_t mlParentEntry;
            LONG mlObjectID;
        };
        std::vector<GivenItem> given;
        RecordArray<ItmObjectData> records(input);
        keys.reserve(static_cast<size_t>(records.mlGetCount()));
        given.reserve(static_cast<size_t>(records.mlGetCount()));
        parents.mvReserve(static_cast<size_t>(records.mlGetCount()));
        bool unsetParents = false;
        for (const ItmObjectData* record = records.mpoBegin(); record != records.mpoEnd(); ++record) {
            // The names lie about the heap, each a cache miss when read.
            constexpr ptrdiff_t kNamesAhead = 8;
            if (records.mpoEnd() - record > kNamesAhead) __builtin_prefetch(record[kNamesAhead].moFilename);
            if (record->meObjectType != ItmObjectType_Item) continue;
            const std::u16string_view name = com::BstrView(record->moFilename);
            uint32_t entry = InputParents::kNone;
            if (record->meParentDocType != 0) {
                entry = parents.mlSet(name, {record->mlParentObjectID, record->meParentDocType, record->mlConfigID,
                                             record->meLinkType, record->meLinkOperation});
            }
            unsetParents = unsetParents || entry == InputParents::kNone;
            keys.emplace_back(name);
            given.push_back({entry, record->mlObjectID});
        }
        if (keys.empty()) return S_OK;
        // A name given without a parent may have one from another record.
        if (unsetParents)
            for (size_t at = 0; at < keys.size(); ++at)
                if (given[at].mlParentEntry == InputParents::kNone) given[at].mlParentEntry = parents.mlFind(keys[at]);

        // The records sent along, made as each cached item is read (its
        // record and list decoded in place from the file's bytes) in the
        // array handed to the library: room for the items and, as a rule,
        // far fewer children.
        RecordsInPlace sent(static_cast<ULONG>(keys.size() + keys.size() / 8 + 16));
        // An item's children's records, made here before they move into the
        // array (one list for every item: no allocation each).
        DataRecords children;
        // Every identity sent so far, children's and items': hashed, as the
        // trees of n items would otherwise cost n scans of the whole list.
        SentIdentities identities;
        identities.mvReserve(keys.size());
        HRESULT hr = mpoCacheFile->mhVisitItemTree(
            lock, std::span<const std::u16string_view>(keys), static_cast<uint32_t>(levels),
            [&](const ItemRecordView& item, std::span<const ItemRecordView> childViews, size_t givenName) -> HRESULT {
                // A failure to grow the lists or the array ends the read with it
                // (the read's storage calls must not be left by an exception).
                try {
                    constexpr size_t kAhead = 8;
                    if (givenName != CItemCacheFile::kBelowGivenNames && givenName + kAhead < keys.size()) {
                        const GivenItem& coming = given[givenName + kAhead];
                        __builtin_prefetch(keys[givenName + kAhead].data());
                        if (const InputParents::Info* info = parents.mpoAt(coming.mlParentEntry))
                            identities.mvPrefetch(
                                {ItmObjectType_Item, coming.mlObjectID, info->mlParentObjectID, info->mlConfigID});
                    }
                    HRESULT made = ghCachedChildrenToData(mpoClient, item, childViews, identities, children.list);
                    if (FAILED(made)) return made;
                    for (ItmObjectData& child : children.list) {
                        sent.moNext() = child;
                        child = ItmObjectData{};  // moved: the list frees nothing twice
                        sent.mvAdded();
                    }
                    children.list.clear();
                    // Items below the input items come only as children: the
                    // parent is the one given under the record's own name (a
                    // given name's record, as a rule, stored under that name).
                    const InputParents::Info* parent =
                        givenName != CItemCacheFile::kBelowGivenNames && item.moFileName == keys[givenName]
                            ? parents.mpoAt(given[givenName].mlParentEntry)
                            : parents.mpoFind(item.moFileName);
                    if (!parent) return S_OK;
                    const InputParents::Info& info = *parent;
                    // The item under that parent: an item given twice under one
                    // parent is sent once, and items side by side in one folder
                    // each keep their record.
                    const ItmUniqueID identity{ItmObjectType_Item, item.mlObjectID, info.mlParentObjectID,
                                               info.mlConfigID};
                    if (!identities.mbAdd(identity)) return S_OK;
                    ItmObjectData& own = sent.moNext();
                    made = ghNewCachedRecordData(mpoClient, item, own);
                    if (FAILED(made)) return made;
                    own.mlParentObjectID = info.mlParentObjectID;
                    own.meParentDocType = info.meParentDocType;
                    own.meLinkType = info.meLinkType;
                    own.meLinkOperation = info.meLinkOperation;
                    sent.mvAdded();
                    return S_OK;
                } catch (const std::bad_alloc&) {
                    return E_OUTOFMEMORY;
                } catch (const _com_error& error) {
                    return error.Error();
                }
            },
            &seen);
        if (FAILED(hr)) return hr;
        sent.mvHandOut(cached);
        return S_OK;
    });
}
