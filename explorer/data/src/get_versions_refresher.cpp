#include "get_versions_refresher.h"

#include "explorer/data/cache.h"
#include "explorer/data/item_helpers.h"

#include "batch_refresh_run.h"

#include "common/com_errors.h"
#include "common/record_array.h"

#include "com/method_boundary.h"
#include "com/owned_safearray.h"

#include <algorithm>
#include <set>
#include <utility>

using namespace BellquistLib;

namespace RefreshNs {

namespace {

struct Identity {
    LONG type = 0;
    LONG id = 0;
    LONG parentType = 0;
    LONG parentId = 0;
};

Identity ReadIdentity(IItmObject* item) {
    Identity identity;
    ItmObjectType type{}, parentType{};
    gvCheckCall(item->get_Type(&type), item);
    gvCheckCall(item->get_ID(&identity.id), item);
    gvCheckCall(item->get_ParentType(&parentType), item);
    gvCheckCall(item->get_ParentID(&identity.parentId), item);
    identity.type = type;
    identity.parentType = parentType;
    return identity;
}

}  // namespace

GetVersionsRefresher::GetVersionsRefresher(SAFEARRAY* returned) : returned_(returned) {
    std::vector<std::pair<CComPtr<IItmObject>, Identity>> elements;
    for (LONG i = 0, count = returned_.Count(); i < count; ++i) {
        CComPtr<IItmObject> object = returned_.ObjectAt(i);
        if (!object) continue;
        const Identity identity = ReadIdentity(object);
        elements.emplace_back(std::move(object), identity);
    }
    std::vector<bool> listed(elements.size(), false);
    std::vector<bool> visiting(elements.size(), false);
    auto itemIndex = [&](LONG id) -> size_t {
        for (size_t i = 0; i < elements.size(); ++i)
            if (elements[i].second.type == ItmObjectType_Item && elements[i].second.id == id) return i;
        return elements.size();
    };
    // Lists the element's item ancestors that the array holds, then the
    // element; a cycle of parents ends at the element met again.
    auto list = [&](auto& self, size_t index) -> void {
        if (listed[index] || visiting[index]) return;
        visiting[index] = true;
        const Identity& identity = elements[index].second;
        if (identity.parentType == ItmObjectType_Item && identity.parentId != 0) {
            const size_t parent = itemIndex(identity.parentId);
            if (parent < elements.size()) self(self, parent);
        }
        listed[index] = true;
        listed_.push_back(elements[index].first);
    };
    for (size_t i = 0; i < elements.size(); ++i) list(list, i);

    for (const auto& [object, identity] : elements) {
        if (identity.type != ItmObjectType_Item) continue;
        CComPtr<IItmLinkManager> links;
        gvCheckCall(object->get_LinkManager(&links), object);
        if (!links) continue;
        VARIANT_BOOL unloaded = VARIANT_TRUE;
        gvCheckCall(links->HasUnloadedChildren(&unloaded), links);
        if (unloaded != VARIANT_FALSE) continue;
        SAFEARRAY* raw = nullptr;
        gvCheckCall(links->GetLinksID(&raw), links);
        const com::OwnedSafeArray ids(raw);
        std::set<CacheObjKey, CacheKeyLess>& keys = freshLinks_[CacheObjKey{identity.type, identity.id, -1}];
        if (!ids) continue;
        RecordArray<ItmUniqueID> records(ids.get());
        for (const ItmUniqueID* id = records.mpoBegin(); id != records.mpoEnd(); ++id)
            keys.insert(CacheObjKey{id->meObjectType, id->mlObjectID, id->mlConfigID});
    }
}

bool GetVersionsRefresher::mbLost(const CacheObjKey& parent, const CacheObjKey& child) const {
    const auto links = freshLinks_.find(parent);
    return links != freshLinks_.end() && !links->second.count(child);
}

void GetVersionsRefresher::mvTakenInto(IItmObject* fresh, IItmObject* cached) {
    if (!fresh || !cached || fresh == cached) return;
    for (CComPtr<IItmObject>& object : listed_)
        if (object.GetInterfacePtr() == fresh) object = cached;
}

HRESULT GetVersionsRefresher::mhFetch(SAFEARRAY* items, SAFEARRAY** fetched, SAFEARRAY** deletedDestroyed) {
    if (!fetched) return E_POINTER;
    *fetched = nullptr;
    if (deletedDestroyed) *deletedDestroyed = nullptr;
    if (!items) return E_POINTER;
    return com::Boundary([&]() -> HRESULT {
        std::set<std::pair<LONG, LONG>> requested;
        ItemArrayObjects request(items);
        for (LONG i = 0, count = request.Count(); i < count; ++i) {
            const CComPtr<IItmObject> object = request.ObjectAt(i);
            if (!object) continue;
            const Identity identity = ReadIdentity(object);
            requested.emplace(identity.type, identity.id);
        }
        std::vector<IItmObject*> taken;
        for (const CComPtr<IItmObject>& object : listed_) {
            const Identity identity = ReadIdentity(object);
            if (requested.count({identity.type, identity.id}) ||
                requested.count({identity.parentType, identity.parentId}))
                taken.push_back(object.GetInterfacePtr());
        }
        if (taken.empty()) return S_OK;
        return ItemsToSafeArray(taken, fetched);
    });
}

HRESULT RunGetVersionsRefresh(SAFEARRAY* returnedItems, CCache* cache, RefreshItemI* receiver) {
    if (!returnedItems || !cache) return E_POINTER;
    return com::Boundary([&]() -> HRESULT {
        GetVersionsRefresher refresher(returnedItems);
        // The cached copies take the returned data first; the run does not
        // take it again.
        std::vector<RefPtr<CCacheObj>> objects;
        std::set<CacheObjKey, CacheKeyLess> upToDate;
        for (const CComPtr<IItmObject>& object : refresher.Objects()) {
            CacheObjKey key{};
            gvCheckHResult(ReadObjectIdentity(object, key));
            if (!upToDate.insert(key).second) continue;
            RefPtr<CCacheObj> occurrence = TakeIntoCache(*cache, object, key);
            if (!occurrence) continue;
            // A cached item swaps its data with the fresh instance: the
            // returned data (its place among them) is read from the cached
            // one from now on.
            if (occurrence->moInner) refresher.mvTakenInto(object, occurrence->moInner->mpoItem);
            objects.push_back(occurrence);
        }
        return ghRunBatchRefresh(refresher, *cache, objects, receiver, upToDate);
    });
}

}  // namespace RefreshNs
