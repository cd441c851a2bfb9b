// MergeNs::CMerge: turns the flat list of records that a tree fetch returns
// (one record per object and per parent it hangs under) into item objects
// with their links, optionally stores the fetched items and their children
// in the item cache, and hands the objects back as an array of VARIANTs.
//
// One merge object serves one fetch: construct, mhMerge, mhGetResults,
// destroy, all on the caller's thread. It reaches the back end that fetched
// the tree only through MergeNs::IMergeBackEnd, so the item store does not
// depend on the item manager.
#pragma once

#include "itemstore/children_codec.h"
#include "itemstore/item_object.h"

#include "common/flat_key_index.h"
#include "common/ref_ptr.h"

#include "bellquist/item_interfaces.h"
#include "bellquist/records.h"
#include "com/ccom_ptr.h"
#include "winapi/types.h"

#include <array>
#include <bit>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

class CItemCacheFile;
class CItemCacheLock;
class CachedRecordsSeen;

namespace MergeNs {

// What the merge needs from the back end that fetched the tree.
class IMergeBackEnd {
public:
    // Creates the item object for `record` (the back end's item object
    // conversion): S_OK with a null *object for the types that have none (0,
    // 5, 8, 9); an item gets a link manager writing through to `cacheFile`.
    // `source` and `connection` may be null; the merge passes no source and
    // the client library's main object as connection.
    virtual HRESULT mhCreateItmObject(BellquistLib::ItmObjectData* record, BellquistLib::IItmObject** object,
                                      const RefPtr<CItemCacheFile>& cacheFile, BellquistLib::IItmObject* source,
                                      IUnknown* connection) = 0;
    // The same without a source, for a record the merge has no more use for
    // the strings of: the object may take them over rather than copy them,
    // leaving null in the record where they were (its path may stay). This
    // default copies.
    virtual HRESULT mhCreateItmObjectTakingStrings(BellquistLib::ItmObjectData* record,
                                                   BellquistLib::IItmObject** object,
                                                   const RefPtr<CItemCacheFile>& cacheFile, IUnknown* connection);
    // The vault's item cache file.
    virtual RefPtr<CItemCacheFile> mpoGetCacheFile() = 0;
    // The client library's main object (no reference added; may be null).
    virtual IUnknown* mpoGetClientObject() = 0;
    // The local folder of the view, as the back end was started with it.
    virtual std::u16string_view moGetViewPath() = 0;
    // The view's GUID.
    virtual GUID moGetViewGUID() = 0;

protected:
    ~IMergeBackEnd() = default;
};

// Keys of the merge's maps, ordered as memcmp orders their bytes (each word
// little-endian), which fixes the order of the results.
using ObjectKey = std::array<int32_t, 4>;    // type, id, config id, parent item id
using IdentityKey = std::array<int32_t, 3>;  // type, id, config id
// Inline, as the maps compare keys for every record: the first word that
// differs decides, its bytes read in memory order as one unsigned number.
struct MemoryOrder {
    template <size_t N>
    bool operator()(const std::array<int32_t, N>& a, const std::array<int32_t, N>& b) const noexcept {
        for (size_t i = 0; i < N; ++i) {
            if (a[i] == b[i]) continue;
            uint32_t left = static_cast<uint32_t>(a[i]), right = static_cast<uint32_t>(b[i]);
            if constexpr (std::endian::native == std::endian::little) {
                left = __builtin_bswap32(left);
                right = __builtin_bswap32(right);
            }
            return left < right;
        }
        return false;
    }
};

// One link collected for an object: the links of all objects lie in one
// list of the merge, each object's chained in the order they were found (no
// list allocated for each of the fetch's thousands of objects).
inline constexpr uint32_t kNoLink = UINT32_MAX;
struct CollectedLink {
    BellquistLib::ItmLink moLink;
    uint32_t mlNext = kNoLink;  // the object's next link, or kNoLink
};

// One merged object (one per object and parent). Complete here, as the
// merge's maps hold it by value.
struct ItemData {
    CComPtr<BellquistLib::IItmObject> moObject;
    // The next object of the same identity (under another parent), in the
    // order met, or null.
    ItemData* mpoNextOfIdentity = nullptr;
    // The links to add, each child identity {type, id, config id} once: the
    // first and last of its chain in the merge's list of links, and their
    // number.
    uint32_t mlFirstLink = kNoLink;
    uint32_t mlLastLink = kNoLink;
    uint32_t mlLinkCount = 0;
    // The identities of its links, made once an object has many links (a
    // folder): with a few, a look through the chain costs less than a table.
    std::unique_ptr<FlatKeyIndex<3>> mpoLinkIdentities;
};

// One object identity, whatever its parents.
struct ItemAndFileData {
    // Its objects, one per parent, held in the merge's object map and chained
    // through ItemData::mpoNextOfIdentity (no list of its own to allocate:
    // most identities have one object).
    ItemData* mpoFirstObject = nullptr;
    ItemData* mpoLastObject = nullptr;
    ChildList moChildren;              // fetched children, for the cache
    RefPtr<ItemObject> moCacheRecord;  // set only for an item to be cached
    // The cache keeps a children list only for an item checked out in this
    // view (the store drops the others' lists), so only such an item has its
    // fetched children made into cache records.
    bool mbCachesChildren = false;
};

class CMerge {
public:
    // Stores the arguments; nothing else. The lists, the back end and the
    // lock are not owned and must outlive the merge. `input` may be null
    // (empty); `fetched` is written in place by the checked-out marking, and
    // the objects made from its records may take their strings over (see
    // IMergeBackEnd::mhCreateItmObjectTakingStrings): the caller only frees it.
    // `lock` is the caller's open cache scope, or null.
    CMerge(SAFEARRAY* input, SAFEARRAY* fetched, int32_t flags, const GUID& viewGUID, IMergeBackEnd* backEnd,
           CItemCacheLock* lock);
    ~CMerge();
    CMerge(const CMerge&) = delete;
    CMerge& operator=(const CMerge&) = delete;

    // What is noted of the cache file (cached_records_seen.h; not owned,
    // outlives the merge), for the store: it reads nothing of what is noted
    // while the file holds what it held then, and keeps the notes up to
    // date or forgets them. Null: none.
    void mvSetCachedRecordsSeen(CachedRecordsSeen* seen) { mpoSeen = seen; }

    // Merges (mode 0; mode 1 leaves the item objects' links alone, folders
    // still get theirs), then, with Bgtf_UpdateFileCache, stores the input
    // items and their fetched children in the cache and returns the store's
    // result. A failure to read the lists is returned with error info. A
    // fetched link that an object's link manager refuses is left out, the
    // object keeps its other links, and the merge reports it: it still
    // answers S_OK (the objects are good) with error info naming the refused
    // link(s) left on the thread.
    HRESULT mhMerge(int mode);
    // A new array (lower bound 0) of VT_DISPATCH VARIANTs holding the merged
    // objects: the object map in key order, then the folders in key order.
    // The caller owns it. E_POINTER for a null out; E_OUTOFMEMORY.
    HRESULT mhGetResults(SAFEARRAY** results);

private:
    // A link an object's link manager would not take, and why.
    struct RefusedLink {
        ObjectKey moParent;  // type, id, config id, parent item id of the object
        BellquistLib::ItmLink moLink;
        HRESULT mhResult;
    };

    // The merge's steps, in order.
    void mvMarkCheckedOut(std::span<BellquistLib::ItmObjectData> records);
    void mvReadInputSets();
    void mvFindItemsCachingChildren(std::span<const BellquistLib::ItmObjectData> records);
    void mvCreateObjects(std::span<BellquistLib::ItmObjectData> records);
    // Where the object of an item, file or BOM record goes: its keys, looked
    // up once before the object is made, and the identity already met under
    // the identity key (null for a new one).
    struct ObjectPlace {
        ObjectKey moKey;
        IdentityKey moIdentityKey;
        ItemAndFileData* mpoIdentity;
    };
    // For the first record of a new identity: its cache record when it is an
    // input item (made before the object may take the record's strings);
    // null for any other record.
    RefPtr<ItemObject> mpoNewCacheRecord(const BellquistLib::ItmObjectData& record, std::u16string_view viewPath);
    // Keeps the object of an item, file or BOM whose key is new.
    void mvKeepObject(const ObjectPlace& place, BellquistLib::IItmObject* object, RefPtr<ItemObject> cacheRecord);
    // Keeps the object of a vault or item folder of the input (the first of
    // its id); any other kind is dropped.
    void mvKeepFolder(const BellquistLib::ItmObjectData& record, BellquistLib::IItmObject* object);
    void mvOrderObjects();
    void mvCollectLinks(std::span<BellquistLib::ItmObjectData> records);
    // Adds the link to `record`'s object to `parent`'s links unless one to
    // the same child identity is there.
    void mvCollectLink(ItemData& parent, const BellquistLib::ItmObjectData& record);
    class LinkArrays;  // merge_links.cpp
    void mvAddLinksToObjects(int mode);
    void mvAddLinks(LinkArrays& arrays, const ObjectKey& key, ItemData& data);
    // The identity under `key`, or null.
    ItemAndFileData* mpoFindIdentity(const IdentityKey& key);
    HRESULT mhStoreInCache();
    void mvReportRefusedLinks() const;

    SAFEARRAY* mpoInput;
    SAFEARRAY* mpoFetched;
    int32_t mlFlags;
    GUID moViewGUID;
    IMergeBackEnd* mpoBackEnd;
    CItemCacheLock* mpoLock;
    CachedRecordsSeen* mpoSeen = nullptr;

    // Flat sets of ids (the numbers unused): every fetched record asks
    // whether it was given, so a list would cost the fetch of n items n
    // scans of the input, and a node-based set a node for each id.
    FlatKeyIndex<1> moInputFolders;  // ids of the input's vaults and item folders
    FlatKeyIndex<1> moInputItems;    // ids of the input's items
    // Ids of the input items that may cache their children (checked out in
    // this view): their children's records keep their strings for the
    // children's cache records, made after all objects.
    FlatKeyIndex<1> moItemsCachingChildren;
    // Held in the maps' nodes, which stay where they are: the identities
    // point at their objects.
    // The merged objects in the order they were met (where the identities
    // point at them), their places by key, and, once all are made, the
    // objects in key order (the order of the links' addition and of the
    // results).
    std::deque<std::pair<ObjectKey, ItemData>> moObjects;
    FlatKeyIndex<4> moObjectPlaces;
    std::vector<std::pair<ObjectKey, ItemData*>> moObjectsInOrder;
    // The identities in the order they were met, and their places by key
    // (flat: every fetched record looks up its own identity and its parent's).
    std::deque<ItemAndFileData> moIdentities;
    FlatKeyIndex<3> moIdentityPlaces;
    std::map<ObjectKey, ItemData, MemoryOrder> moFolders;
    // The links of all objects, chained by object (ItemData::mlFirstLink),
    // and one object's links laid end to end for their addition.
    std::vector<CollectedLink> moLinks;
    std::vector<BellquistLib::ItmLink> moLinksOfObject;
    std::vector<RefusedLink> moRefusedLinks;
};

}  // namespace MergeNs
