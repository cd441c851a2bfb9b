#include "batch_refresh_run.h"

#include "explorer/data/cache.h"
#include "explorer/data/item_array_objects.h"
#include "explorer/data/item_data_loading.h"
#include "explorer/data/item_helpers.h"
#include "explorer/data/refresh.h"
#include "explorer/data/vault_node.h"

#include "common/com_errors.h"
#include "common/error_codes.h"
#include "common/record_array.h"

#include "com/method_boundary.h"
#include "com/owned_safearray.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

using namespace BellquistLib;

namespace RefreshNs {

namespace {

using KeySet = std::set<CacheObjKey, CacheKeyLess>;

constexpr LONG kNoConfig = -1;

bool IsFolder(LONG type) { return type == ItmObjectType_Vault || type == ItmObjectType_ItemFolder; }
bool IsFileOrBom(LONG type) { return type == ItmObjectType_File || type == ItmObjectType_BOM; }

struct ChildMark {
    CacheObjKey child;
    bool seen = false;
};

// A parent's cached children in the order they were recorded, each found by
// its key in O(log n): a folder may gain or hold thousands.
struct ChildMarks {
    std::vector<ChildMark> marks;
    std::map<CacheObjKey, size_t, CacheKeyLess> index;

    void Clear() {
        marks.clear();
        index.clear();
    }
    // Once: a child recorded already is not recorded again. An item's links
    // are recorded as its link manager lists them, the first of a key found.
    void Add(const CacheObjKey& child, bool once) {
        if (index.try_emplace(child, marks.size()).second || !once) marks.push_back({child});
    }
    ChildMark* Find(const CacheObjKey& child) {
        auto found = index.find(child);
        return found == index.end() ? nullptr : &marks[found->second];
    }
};

struct LinkRecord {
    CacheObjKey parent;
    CacheObjKey child;
    LONG linkType = LinkType_Undefined;
};

// The links already recorded, so that each is recorded once in O(log n).
struct LinkLess {
    bool operator()(const std::pair<CacheObjKey, CacheObjKey>& a,
                    const std::pair<CacheObjKey, CacheObjKey>& b) const noexcept {
        const CacheKeyLess less;
        if (less(a.first, b.first)) return true;
        if (less(b.first, a.first)) return false;
        return less(a.second, b.second);
    }
};
using LinkSet = std::set<std::pair<CacheObjKey, CacheObjKey>, LinkLess>;

// An object's place read from a fetched instance.
struct Placement {
    CacheObjKey key{};
    CacheObjKey parent{};
};

Placement ReadPlacement(IItmObject* item) {
    Placement place;
    gvCheckHResult(ReadObjectIdentity(item, place.key));
    ItmObjectType parentType = ItmObjectType_Undefined;
    gvCheckCall(item->get_ParentType(&parentType), item);
    LONG parentId = 0;
    gvCheckCall(item->get_ParentID(&parentId), item);
    place.parent = CacheObjKey{parentType, parentId, kNoConfig};
    return place;
}

// The link records of a link manager's [out] array.
template <class Record>
std::vector<Record> RecordsOf(SAFEARRAY* raw) {
    com::OwnedSafeArray owned(raw);
    std::vector<Record> records;
    if (!owned) return records;
    RecordArray<Record> array(owned.get());
    records.assign(array.mpoBegin(), array.mpoEnd());
    return records;
}

CComPtr<IItmLinkManager> LinkManagerOf(IItmObject* item) {
    CComPtr<IItmLinkManager> links;
    gvCheckCall(item->get_LinkManager(&links), item);
    if (!links) _com_issue_error(E_POINTER);
    return links;
}

// The keys of every link an item's link manager holds, cached or not.
std::vector<CacheObjKey> LinkedKeys(IItmObject* item) {
    const CComPtr<IItmLinkManager> links = LinkManagerOf(item);
    SAFEARRAY* raw = nullptr;
    gvCheckCall(links->GetLinksID(&raw), links);
    std::vector<CacheObjKey> keys;
    for (const ItmUniqueID& id : RecordsOf<ItmUniqueID>(raw))
        keys.push_back(CacheObjKey{id.meObjectType, id.mlObjectID, id.mlConfigID});
    return keys;
}

KeySet AsSet(const std::vector<CacheObjKey>& keys) { return KeySet(keys.begin(), keys.end()); }

class BatchRefreshRun {
public:
    BatchRefreshRun(BatchRefreshItemI& producer, CCache& cache, const KeySet& upToDate)
        : producer_(producer), cache_(cache), upToDate_(upToDate) {}

    void Merge(const std::vector<RefPtr<CCacheObj>>& objects);
    void Present(RefreshItemI& receiver);
    void RemoveLinks();

private:
    void GatherBatch(std::vector<RefPtr<CCacheObj>>& batch);
    void FetchIncompleteFolder(const RefPtr<CCacheObj>& folder, const CacheObjKey& key);
    void RecordCachedChildren(const RefPtr<CCacheObj>& object, const CacheObjKey& key);
    void FetchAndMerge(const std::vector<RefPtr<CCacheObj>>& batch);
    void MergeFetched(SAFEARRAY* fetched);
    void ReadDeleted(SAFEARRAY* deletedDestroyed);
    LONG FreshLinkType(const CacheObjKey& parent, const CacheObjKey& child);
    void FindRemovedChildren();
    void UpdateLinkManagers();
    // The cached parent whose live link manager may take a change: an item
    // only when it is complete (an incomplete one loads its links anew).
    RefPtr<CCacheObj> UsableParent(const CacheObjKey& parent);
    std::map<CacheObjKey, ChildMarks, CacheKeyLess>::iterator FindParent(const CacheObjKey& parent);
    bool LinkHeld(const CacheObjKey& parent, const CacheObjKey& child);
    void AddRemoved(const CacheObjKey& parent, const CacheObjKey& child);

    BatchRefreshItemI& producer_;
    CCache& cache_;
    KeySet upToDate_;

    KeySet known_;
    // The items asked for, with their folders' ids.
    std::vector<std::pair<CacheObjKey, LONG>> requestedItems_;
    std::map<CacheObjKey, ChildMarks, CacheKeyLess> parents_;
    std::set<LONG> deleted_;
    std::vector<LinkRecord> added_;
    LinkSet addedLinks_;  // those of added_
    KeySet changed_;
    std::vector<LinkRecord> removed_;
    LinkSet removedLinks_;                   // those of removed_
    std::vector<RefPtr<CCacheObj>> queued_;  // the children to fetch in the next batch
    // The fresh instances of the fetch being merged, and their links read
    // once, for the type of a new link.
    std::map<CacheObjKey, CComPtr<IItmObject>, CacheKeyLess> fresh_;
    std::map<CacheObjKey, std::vector<ItmLink>, CacheKeyLess> freshLinks_;
};

void BatchRefreshRun::Merge(const std::vector<RefPtr<CCacheObj>>& objects) {
    std::vector<RefPtr<CCacheObj>> batch;
    for (const RefPtr<CCacheObj>& object : objects) {
        if (!object || !object->moInner || !object->moInner->mpoItem) continue;
        CacheObjKey key{};
        gvCheckHResult(ReadObjectIdentity(object->moInner->mpoItem, key));
        if (!known_.insert(key).second) continue;
        batch.push_back(object);
        if (key.meObjectType == ItmObjectType_Item) requestedItems_.emplace_back(key, object->mlGetParentProjectID());
    }
    while (!batch.empty()) {
        GatherBatch(batch);
        FetchAndMerge(batch);
        batch = std::move(queued_);
        queued_.clear();
    }
    FindRemovedChildren();
    UpdateLinkManagers();
}

void BatchRefreshRun::GatherBatch(std::vector<RefPtr<CCacheObj>>& batch) {
    std::vector<RefPtr<CCacheObj>> fetched;
    // The batch grows while it is walked: an item's cached children join it.
    for (size_t i = 0; i < batch.size(); ++i) {
        const RefPtr<CCacheObj> object = batch[i];
        const RefPtr<CCacheObjInner> inner = object->moInner;
        CacheObjKey key{};
        gvCheckHResult(ReadObjectIdentity(inner->mpoItem, key));
        // A file or BOM is shown only under its items: it brings no
        // children of its own.
        if (IsFileOrBom(key.meObjectType)) {
            fetched.push_back(object);
            continue;
        }
        if (!inner->mbComplete && IsFolder(key.meObjectType)) {
            FetchIncompleteFolder(object, key);
            continue;
        }
        fetched.push_back(object);
        if (key.meObjectType != ItmObjectType_Item) continue;
        // The refreshed tree covers the children the views may show.
        for (const CacheObjKey& childKey : LinkedKeys(inner->mpoItem)) {
            RefPtr<CCacheObj> child;
            if (known_.count(childKey) || !cache_.mbFindObject(childKey, child) || !child->moInner ||
                child->moInner->mbRemoved || !child->moInner->mpoItem)
                continue;
            known_.insert(childKey);
            batch.push_back(child);
        }
    }
    batch = std::move(fetched);
}

void BatchRefreshRun::FetchIncompleteFolder(const RefPtr<CCacheObj>& folder, const CacheObjKey& key) {
    RecordCachedChildren(folder, key);
    CComPtr<IItmManager> manager;
    if (cache_.Owner()) manager = cache_.Owner()->mpoGetItmManager();
    if (!manager) _com_issue_error(E_POINTER);
    SAFEARRAY* raw = nullptr;
    const HRESULT hr = BatchGetObjectTree(manager, folder->moInner->mpoItem, &raw);
    const com::OwnedSafeArray trees(raw);
    gvCheckHResult(hr);
    MergeFetched(trees.get());
}

void BatchRefreshRun::RecordCachedChildren(const RefPtr<CCacheObj>& object, const CacheObjKey& key) {
    ChildMarks& marks = parents_[key];
    marks.Clear();
    if (key.meObjectType == ItmObjectType_Item) {
        for (const CacheObjKey& child : LinkedKeys(object->moInner->mpoItem)) marks.Add(child, false);
    } else if (IsFolder(key.meObjectType)) {
        // A folder's rows are its items and sub-folders: those that name it
        // their folder, and those still cached under it - an item moved away
        // names its new folder already, and its old row goes only when the
        // refresh finds it missing here.
        std::vector<RefPtr<CCacheObj>> children;
        cache_.GetObjectsInFolder(key.mlObjectID, children);
        cache_.mvGetChildren(*object->moInner, children);
        for (const RefPtr<CCacheObj>& child : children) {
            const LONG type = child->moInner->meType;
            const CacheObjKey childKey{type, child->moInner->mlID, kNoConfig};
            if (type == ItmObjectType_Item || type == ItmObjectType_ItemFolder) marks.Add(childKey, true);
        }
    }
}

void BatchRefreshRun::FetchAndMerge(const std::vector<RefPtr<CCacheObj>>& batch) {
    if (batch.empty()) return;
    for (const RefPtr<CCacheObj>& object : batch) {
        CacheObjKey key{};
        gvCheckHResult(ReadObjectIdentity(object->moInner->mpoItem, key));
        if (!IsFileOrBom(key.meObjectType)) RecordCachedChildren(object, key);
    }
    SAFEARRAY* made = nullptr;
    gvCheckHResult(CacheObjsToSafeArray(batch, &made));
    const com::OwnedSafeArray request(made);
    SAFEARRAY* rawFetched = nullptr;
    SAFEARRAY* rawDeleted = nullptr;
    const HRESULT hr = producer_.mhFetch(request.get(), &rawFetched, &rawDeleted);
    const com::OwnedSafeArray fetched(rawFetched);
    const com::OwnedSafeArray deletedDestroyed(rawDeleted);
    gvCheckHResult(hr);
    ReadDeleted(deletedDestroyed.get());
    MergeFetched(fetched.get());
}

void BatchRefreshRun::ReadDeleted(SAFEARRAY* deletedDestroyed) {
    if (!deletedDestroyed) return;
    LONG lower = 0, upper = -1;
    if (FAILED(SafeArrayGetLBound(deletedDestroyed, 1, &lower)))
        gvRaiseComError(E_FAIL, ComErrorText::kCouldNotGetLowerBound);
    if (FAILED(SafeArrayGetUBound(deletedDestroyed, 1, &upper)))
        gvRaiseComError(E_FAIL, ComErrorText::kCouldNotGetUpperBound);
    if (upper < lower) return;
    RecordArray<DelOrDestroyed> records(deletedDestroyed);
    for (const DelOrDestroyed* record = records.mpoBegin(); record != records.mpoEnd(); ++record)
        deleted_.insert(record->mlId);
}

void BatchRefreshRun::MergeFetched(SAFEARRAY* fetched) {
    fresh_.clear();
    freshLinks_.clear();
    if (!fetched) return;
    ItemArrayObjects elements(fetched);
    const LONG count = elements.Count();
    // Every fresh instance first, so a child finds its parent's links
    // wherever the parent stands in the array.
    std::vector<std::pair<CComPtr<IItmObject>, Placement>> read;
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IItmObject> fresh = elements.ObjectAt(i);
        if (!fresh) continue;
        const Placement place = ReadPlacement(fresh);
        fresh_.try_emplace(place.key, fresh);
        read.emplace_back(std::move(fresh), place);
    }
    for (const auto& [fresh, place] : read) {
        // The object's own children changed when its links name other
        // objects than the cached links do.
        RefPtr<CCacheObj> cached;
        if (place.key.meObjectType == ItmObjectType_Item && !upToDate_.count(place.key) &&
            cache_.mbFindObject(place.key, cached) && cached->moInner->mpoItem &&
            cached->moInner->mpoItem.GetInterfacePtr() != fresh.GetInterfacePtr() && cached->moInner->mbComplete &&
            AsSet(LinkedKeys(cached->moInner->mpoItem)) != AsSet(LinkedKeys(fresh)))
            changed_.insert(place.key);

        const RefPtr<CCacheObj> occurrence = upToDate_.insert(place.key).second
                                                 ? TakeIntoCache(cache_, fresh, place.key)
                                                 : (cache_.mbFindObject(place.key, cached) ? cached : nullptr);

        const auto parent = FindParent(place.parent);
        if (parent == parents_.end()) continue;
        if (ChildMark* mark = parent->second.Find(place.key)) {
            mark->seen = true;
            continue;
        }
        const CacheObjKey& parentKey = parent->first;
        if (!addedLinks_.emplace(parentKey, place.key).second) continue;
        added_.push_back({parentKey, place.key, FreshLinkType(parentKey, place.key)});
        // Its own children come in a later batch.
        if (occurrence && known_.insert(place.key).second) queued_.push_back(occurrence);
    }
}

LONG BatchRefreshRun::FreshLinkType(const CacheObjKey& parent, const CacheObjKey& child) {
    if (parent.meObjectType != ItmObjectType_Item) return LinkType_Undefined;
    auto fresh = fresh_.find(parent);
    if (fresh == fresh_.end()) return LinkType_Undefined;
    auto links = freshLinks_.find(parent);
    if (links == freshLinks_.end()) {
        const CComPtr<IItmLinkManager> manager = LinkManagerOf(fresh->second);
        SAFEARRAY* raw = nullptr;
        gvCheckCall(manager->GetLinks(LinkType_All, &raw), manager);
        links = freshLinks_.emplace(parent, RecordsOf<ItmLink>(raw)).first;
    }
    for (const ItmLink& link : links->second) {
        if (link.meObjectType == child.meObjectType && link.mlObjectID == child.mlObjectID &&
            link.mlConfigID == child.mlConfigID)
            return link.meLinkType;
    }
    return LinkType_Undefined;
}

std::map<CacheObjKey, ChildMarks, CacheKeyLess>::iterator BatchRefreshRun::FindParent(const CacheObjKey& parent) {
    auto found = parents_.find(parent);
    if (found != parents_.end() || !IsFolder(parent.meObjectType)) return found;
    // The vault root is cached as the vault; its children name it a folder.
    const LONG other = parent.meObjectType == ItmObjectType_Vault ? ItmObjectType_ItemFolder : ItmObjectType_Vault;
    return parents_.find(CacheObjKey{other, parent.mlObjectID, kNoConfig});
}

bool BatchRefreshRun::LinkHeld(const CacheObjKey& parent, const CacheObjKey& child) {
    RefPtr<CCacheObj> found;
    const CacheLinkKey key{NormalizeLinkKeyType(child.meObjectType), NormalizeLinkKeyType(parent.meObjectType),
                           parent.mlObjectID, child.mlObjectID, child.mlConfigID};
    return cache_.mbFindByLinkKey(key, found);
}

void BatchRefreshRun::AddRemoved(const CacheObjKey& parent, const CacheObjKey& child) {
    if (removedLinks_.emplace(parent, child).second) removed_.push_back({parent, child});
}

void BatchRefreshRun::FindRemovedChildren() {
    for (const auto& [parent, marks] : parents_) {
        for (const ChildMark& mark : marks.marks) {
            if (mark.seen || !producer_.mbLost(parent, mark.child)) continue;
            AddRemoved(parent, mark.child);
            // An item deleted in the vault leaves every item that linked it
            // too.
            if (mark.child.meObjectType != ItmObjectType_Item || !IsFolder(parent.meObjectType) ||
                !deleted_.count(mark.child.mlObjectID))
                continue;
            auto holders = cache_.Parents().find(mark.child);
            if (holders == cache_.Parents().end()) continue;
            for (const CacheObjKey& holder : holders->second) AddRemoved(holder, mark.child);
        }
    }
    // An item deleted in the vault that was asked for without its folder (a
    // vault event refreshes a folder's items) leaves its folder and every
    // item that linked it all the same.
    for (const auto& [item, folderId] : requestedItems_) {
        if (!deleted_.count(item.mlObjectID)) continue;
        RefPtr<CCacheObj> folder;
        if (cache_.mbFindObject(CacheObjKey{ItmObjectType_ItemFolder, folderId, kNoConfig}, folder) &&
            folder->moInner && !parents_.count(CacheObjKey{folder->moInner->meType, folderId, kNoConfig}))
            AddRemoved(CacheObjKey{folder->moInner->meType, folderId, kNoConfig}, item);
        auto holders = cache_.Parents().find(item);
        if (holders == cache_.Parents().end()) continue;
        for (const CacheObjKey& holder : holders->second) AddRemoved(holder, item);
    }
}

RefPtr<CCacheObj> BatchRefreshRun::UsableParent(const CacheObjKey& parent) {
    RefPtr<CCacheObj> found;
    if (!cache_.mbFindObject(parent, found) || !found->moInner || !found->moInner->mpoItem) return nullptr;
    if (parent.meObjectType == ItmObjectType_Item && !found->moInner->mbComplete) return nullptr;
    return found;
}

void BatchRefreshRun::UpdateLinkManagers() {
    // Folders hold no links of their rows: only items' link managers change.
    for (const LinkRecord& record : removed_) {
        if (record.parent.meObjectType != ItmObjectType_Item || !LinkHeld(record.parent, record.child)) continue;
        const RefPtr<CCacheObj> parent = UsableParent(record.parent);
        if (!parent) continue;
        const CComPtr<IItmLinkManager> links = LinkManagerOf(parent->moInner->mpoItem);
        ItmUniqueID id{static_cast<ItmObjectType>(record.child.meObjectType), record.child.mlObjectID, 0,
                       record.child.mlConfigID};
        gvCheckCall(links->RemoveLink(&id), links);
    }
    for (const LinkRecord& record : added_) {
        RefPtr<CCacheObj> child;
        if (record.parent.meObjectType != ItmObjectType_Item || !cache_.mbFindObject(record.child, child)) continue;
        const RefPtr<CCacheObj> parent = UsableParent(record.parent);
        if (!parent) continue;
        const CComPtr<IItmLinkManager> links = LinkManagerOf(parent->moInner->mpoItem);
        ItmLink link{static_cast<ItmObjectType>(record.child.meObjectType),
                     record.child.mlObjectID,
                     0,
                     record.child.mlConfigID,
                     static_cast<ItmLinkType>(record.linkType),
                     LinkOp_None};
        // A link the live manager holds already stays as it is: the fresh
        // instance of an item checked out in a view brings its links from
        // that view's item cache, so merging it may have put them there.
        // Its refusal leaves no error description behind.
        const HRESULT added = links->AddLink(&link);
        if (added == E_ITEM_LINK_DUPLICATED)
            SetErrorInfo(0, nullptr);
        else
            gvCheckCall(added, links);
        if (!LinkHeld(record.parent, record.child)) cache_.mvLinkUnder(record.parent, record.child);
        cache_.mvAddParentItem(record.parent, record.child);
    }
    for (const CacheObjKey& key : changed_) {
        const RefPtr<CCacheObj> object = UsableParent(key);
        if (!object) continue;
        const CComPtr<IItmLinkManager> links = LinkManagerOf(object->moInner->mpoItem);
        VARIANT_BOOL unloaded = VARIANT_FALSE;
        gvCheckCall(links->HasUnloadedChildren(&unloaded), links);
        if (unloaded == VARIANT_FALSE) gvCheckCall(links->SetHasUnloadedChildren(VARIANT_TRUE), links);
    }
}

void BatchRefreshRun::Present(RefreshItemI& receiver) {
    std::map<CacheObjKey, std::vector<ChildChange>, CacheKeyLess> changes;
    auto record = [&](const CacheObjKey& parent, ChildChange::Kind kind, const CacheObjKey& child) {
        changes[parent].push_back(ChildChange{kind, child, parent.meObjectType, parent.mlObjectID});
    };
    for (const LinkRecord& link : added_) record(link.parent, ChildChange::kAdded, link.child);
    for (const CacheObjKey& key : changed_) record(key, ChildChange::kChildrenChanged, key);
    for (const LinkRecord& link : removed_) record(link.parent, ChildChange::kRemoved, link.child);
    for (auto& [parent, children] : changes) PresentObjectChange(receiver, &cache_, ObjectChange{parent, children});
    receiver.mvMarkAllDirty();
}

void BatchRefreshRun::RemoveLinks() {
    for (const LinkRecord& link : removed_) {
        cache_.mlUnlink(link.parent, link.child);
        if (link.child.meObjectType == ItmObjectType_Item && deleted_.count(link.child.mlObjectID))
            cache_.mvMarkRemoved(link.child);
    }
}

}  // namespace

RefPtr<CCacheObj> TakeIntoCache(CCache& cache, IItmObject* fresh, const CacheObjKey& key) {
    RefPtr<CCacheObj> cached;
    if (cache.mbFindObject(key, cached) && cached->moInner && cached->moInner->mpoItem && cached->moInner->mbComplete) {
        if (cached->moInner->mpoItem.GetInterfacePtr() != fresh) {
            cached->moInner->mvUpdateFrom(fresh, false);
            cache.mvLinkObject(cached->moInner);
        }
        return cached;
    }
    // A cached object still incomplete takes the fresh instance; a new one
    // stays incomplete until its own children are loaded.
    const bool known = cached != nullptr;
    RefPtr<CCacheObj> occurrence;
    gvCheckHResult(cache.mhAddObject(fresh, known, false, &occurrence));
    return occurrence;
}

HRESULT ghRunBatchRefresh(BatchRefreshItemI& producer, CCache& cache, const std::vector<RefPtr<CCacheObj>>& objects,
                          RefreshItemI* receiver, const std::set<CacheObjKey, CacheKeyLess>& upToDate) {
    return com::Boundary([&]() -> HRESULT {
        BatchRefreshRun run(producer, cache, upToDate);
        run.Merge(objects);
        if (receiver) run.Present(*receiver);
        run.RemoveLinks();
        return S_OK;
    });
}

}  // namespace RefreshNs
