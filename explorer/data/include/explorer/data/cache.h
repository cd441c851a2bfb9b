// CCache: the in-memory cache of one vault's item objects - every item
// folder, item, file and BOM the explorer received from the item server,
// each held once (CCacheObjInner, under its CacheObjKey) and placed in the
// tree by one CCacheObj per parent (under its CacheLinkKey). Owned by its
// vault node; GUI thread only. Nothing here talks to the vault: the only
// calls out are item and link-manager reads and the link operations.
//
// The operations live in files of their own: upkeep and lookups
// (cache.cpp, cache_lookups.cpp), changes (cache_changes.cpp), paths
// (cache_paths.cpp), loading (cache_loading.cpp, cache_trees.cpp) and link
// operations (cache_link_operations.cpp).
#pragma once

#include "explorer/data/cache_index.h"
#include "explorer/data/cache_keys.h"
#include "explorer/data/cache_obj.h"

#include "common/ref_ptr.h"

#include "bellquist/item_interfaces.h"
#include "com/cstring.h"
#include "winapi/types.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CVaultNode;
struct LinkOpRefresh;

// Where CCache::GetAllPaths puts the tree paths of an object (the refresh
// framework's item path iterator holds one). For a renamed or moved object
// the caller also asks for the previous paths: each path again with its last
// mlTailLength characters replaced by moPreviousTail.
struct ItemPathSink {
    std::vector<CString> moPaths;
    bool mbWithPreviousPaths = false;
    std::vector<CString> moPreviousPaths;  // parallel to moPaths when asked for
    CString moPreviousTail;
    int mlTailLength = 0;
};
namespace RefreshNs {
class RefreshItemI;
}

class CCache {
public:
    // Picks the occurrences GetItems collects (by path prefix, by project
    // id, ...).
    class GetItemsComparatorI {
    public:
        virtual ~GetItemsComparatorI() = default;
        // 1 takes the occurrence.
        virtual LONG mlMatches(const RefPtr<CCacheObj>& occurrence) = 0;
    };

    // Each walked in the keys' byte order, each found by key in O(1)
    // (cache_index.h).
    using LinkMap = CacheIndex<CacheLinkKey, RefPtr<CCacheObj>, CacheKeyLess, CacheKeyHash>;
    using ObjectMap = CacheIndex<CacheObjKey, RefPtr<CCacheObjInner>, CacheKeyLess, CacheKeyHash>;
    // An object's parent items, in the keys' order.
    using ParentIndex = CacheIndex<CacheObjKey, std::set<CacheObjKey, CacheKeyLess>, CacheKeyLess, CacheKeyHash>;

    // The GUIDs are copied from the node, which owns the cache (or, for a
    // cache no node owns, outlives it); null for a cache of no vault.
    explicit CCache(CVaultNode* owner);
    virtual ~CCache();
    CCache(const CCache&) = delete;
    CCache& operator=(const CCache&) = delete;

    // Upkeep.
    void mvClear();
    // Re-keys the cached vault root from the owner's root id to `number`
    // (the login's root folder id); the owner takes the new id itself
    // (CVaultNode::mhSetRootObject). Nothing without an owner or a root.
    void mvSetVaultNumber(LONG number);
    // Puts the object's record under `key` unless one is cached there
    // (which is kept), then links that record. A new object's own
    // occurrence is the one placed under its parent; every other place gets
    // an occurrence of its own.
    void mvInsert(const CacheObjKey& key, const RefPtr<CCacheObj>& object);
    // Adds the record's missing places (GetOwnLinkKeys), and for an item
    // registers it as a parent of each of its children.
    void mvLinkObject(const RefPtr<CCacheObjInner>& inner);

    // Lookups: true and `out` set when found. "An item read" below is one
    // call of the item object's own (its type, id, folder, parent); "a
    // probe" one lookup in a map's hash table (cache_index.h: a slot or two,
    // then the entry). The lookups by key, parent and path go through the
    // tables, so none grows with the number of cached objects.
    //
    // By key: the object's folder occurrence. One probe of the objects (a
    // second for a vault or item folder not found as the other kind), then
    // mbFindOccurrence: O(1).
    bool mbFindObject(const CacheObjKey& key, RefPtr<CCacheObj>& out);
    // The record's folder occurrence: the item reads of its folder key
    // (three or four), then the occurrence the record remembers from the
    // last time, while the item reads as the same key and the link map has
    // erased or replaced nothing since; else one probe of the links: O(1).
    // The item is read every time, so an item moved under the cache is
    // never answered from memory.
    bool mbFindOccurrence(const RefPtr<CCacheObjInner>& inner, RefPtr<CCacheObj>& out);
    // The occurrence of a child under `parent`: one probe, O(1).
    bool mbFindChild(const RefPtr<CCacheObj>& parent, LONG childType, LONG childId, LONG childConfigId,
                     RefPtr<CCacheObj>& out);
    // The occurrence of `child` under `parent`: the child's identity read,
    // one probe, O(1).
    bool mbFindLink(const RefPtr<CCacheObj>& parent, BellquistLib::IItmObject* child, RefPtr<CCacheObj>& out);
    // One probe, O(1).
    bool mbFindByLinkKey(const CacheLinkKey& key, RefPtr<CCacheObj>& out);
    // By parent: the folder of the occurrence's object (one item read, up
    // to two probes, then mbFindOccurrence): O(1).
    bool mbGetParentFolder(const RefPtr<CCacheObj>& occurrence, RefPtr<CCacheObj>& out);
    // The item the occurrence lies under (one probe of the objects, then
    // mbFindOccurrence), else its folder (mbGetParentFolder): O(1).
    bool mbGetParent(const RefPtr<CCacheObj>& occurrence, RefPtr<CCacheObj>& out);
    // mbFindObject for each object of the array: O(k) for k objects.
    void mvFindObjects(SAFEARRAY* items, std::vector<RefPtr<CCacheObj>>& out);
    // The occurrences the cache holds under `parent` (a vault root, item
    // folder or item): its item folders, items, files and BOMs, in the
    // links' order, those removed left out. A walk of that parent's links
    // alone: O(log n + k) for k children.
    void mvGetChildren(const CCacheObjInner& parent, std::vector<RefPtr<CCacheObj>>& out) const;
    // The occurrences of the items, files and item folders (not removed)
    // whose folder is `folderId`, read from their item objects. Costs a
    // scan of every cached object (two item reads each) plus a lookup per
    // hit: O(n + k). Only the tests call it; loading never does.
    void GetObjectsInFolder(LONG folderId, std::vector<RefPtr<CCacheObj>>& out);
    // A walk of every occurrence (the comparator asked of each) plus a
    // parent lookup per match: O(n log n) for the set of what was taken.
    void GetItems(GetItemsComparatorI& match, std::vector<RefPtr<CCacheObj>>& out);
    // mbGetParent for each occurrence: O(k).
    void mvGetParentItems(const std::vector<RefPtr<CCacheObj>>& occurrences, std::vector<RefPtr<CCacheObj>>& out,
                          const std::set<LONG>* excludedItemIds = nullptr);
    // By path: the names up the folders (GetFolderPath) or up the parents
    // (GetItemPath), one parent lookup a level: O(d log d) for depth d (the
    // set of levels passed, which ends cycles), plus the text's length
    // times d for putting the names together; nothing grows with the cache.
    CString GetFolderPath(const RefPtr<CCacheObj>& occurrence);
    CString GetItemPath(const RefPtr<CCacheObj>& occurrence);
    // Every path of the object through the items that link it, each
    // GetItemPath(parent item) + "\\" + tail, nearest parents first. An item
    // is not passed twice along one chain of parents (so cycles end), but
    // may be passed on several chains (an item reached through two items has
    // both paths). At most kMaxItemPaths paths are collected. `visited` holds
    // the item ids of the chain being walked; the caller passes it empty.
    // Cost: one probe of the parent index per object passed, plus a
    // GetItemPath per path collected.
    void GetAllPaths(const RefPtr<CCacheObj>& occurrence, ItemPathSink& sink, const CString& tail,
                     std::vector<LONG>& visited);
    static constexpr size_t kMaxItemPaths = 10000;
    HRESULT CheckNotAlreadyLinked(const RefPtr<CCacheObj>& item, const std::vector<RefPtr<CCacheObj>>& objects);

    // Changes.
    void mvMarkRemoved(const CacheObjKey& key);
    LONG mlUnlink(const CacheObjKey& parent, const CacheObjKey& child);
    void mvLinkUnder(const CacheObjKey& parent, const CacheObjKey& child);
    bool mbLinkChildUnderItem(LONG folderId, const RefPtr<CCacheObjInner>& item, const CacheObjKey& child);
    void mvAddParentItem(const CacheObjKey& parent, const CacheObjKey& child);
    HRESULT mhRekeyUnderFolder(const CacheObjKey& child, LONG oldFolderId, LONG newFolderId);
    void mvUpdateChildPaths(BellquistLib::IItmObject* folder);

    // Loading fetched objects and trees; one IItmObject per cached object.
    HRESULT mhAddObject(BellquistLib::IItmObject* item, bool replace, bool keepCached, RefPtr<CCacheObj>* out);
    HRESULT mhAddObjects(SAFEARRAY* items);
    HRESULT mhRefreshObjects(SAFEARRAY* items, std::vector<RefPtr<CCacheObj>>& out);
    HRESULT mhAddOrUpdateObjects(SAFEARRAY* items, std::vector<RefPtr<CCacheObj>>* out);
    HRESULT mhAddTree(int pass, SAFEARRAY* items, const CacheObjKey& parent);
    HRESULT mhAddTrees(SAFEARRAY* items, bool complete, const RefPtr<CCacheObj>* parent);
    void mvAfterMove(SAFEARRAY* movedItems);
    HRESULT mhUpdateChildren(const RefPtr<CCacheObjInner>& item, std::vector<CacheObjKey>& previousChildren);
    void VisitItemPaths(RefreshNs::RefreshItemI* visitor, const RefPtr<CCacheObj>& item,
                        const std::vector<RefPtr<CCacheObj>>& objects, int mode);
    // When `item` was fetched as the child of a cached item: its occurrence
    // under that item (true when it was made here) and that item among its
    // parents in the index. Failed item reads raise.
    bool mbLinkUnderParentItem(BellquistLib::IItmObject* item);
    void mvMoveBomChildren(const RefPtr<CCacheObjInner>& inner);

    // Link operations on cached items (add, remove, switch), at once or
    // deferred into `deferred` inside a local transaction.
    HRESULT mhApplyLinkOperation(RefPtr<CCacheObj>* target, std::vector<RefPtr<CCacheObj>>& objects,
                                 BellquistLib::ItmLinkOperation operation,
                                 BellquistLib::ILocalTransactionMgr* transaction,
                                 std::vector<std::shared_ptr<LinkOpRefresh>>* deferred);

    CVaultNode* Owner() const noexcept { return moOwner; }
    const LinkMap& Links() const noexcept { return moLinks; }
    const ObjectMap& Objects() const noexcept { return moObjects; }
    const ParentIndex& Parents() const noexcept { return moParents; }

    LONG mlHideFiles = 0;  // the main frame's Hide Files flag; the cache never reads it
    GUID moVaultID{};
    GUID moViewID{};

private:
    CVaultNode* moOwner = nullptr;  // Not owned.
    LinkMap moLinks;
    ObjectMap moObjects;
    ParentIndex moParents;
};

// The object keys of an item's links, in the link manager's order. S_FALSE
// for a file or BOM (no links), E_POINTER without an item.
HRESULT GetChildKeys(const RefPtr<CCacheObjInner>& inner, std::vector<CacheObjKey>& out);
// Whether an item's children are all loaded (and its version is the cached
// one, when one is given).
bool mbIsFullyLoaded(BellquistLib::IItmObject* item, LONG cachedVersion);
