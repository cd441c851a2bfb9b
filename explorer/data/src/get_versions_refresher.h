// RefreshNs::GetVersionsRefresher: the producer over the items a get of
// versions (GetLatestVersion, GetSpecificVersion) returned. It makes no
// server call: each batch is answered from the returned items.
#pragma once

#include "explorer/data/batch_refresh.h"
#include "explorer/data/cache_keys.h"
#include "explorer/data/item_array_objects.h"

#include "bellquist/item_interfaces.h"
#include "com/ccom_ptr.h"

#include <map>
#include <set>
#include <vector>

namespace RefreshNs {

class GetVersionsRefresher final : public BatchRefreshItemI {
public:
    // Locks `returned` (it raises "Could not lock safe array." when it
    // cannot) for the refresher's life and lists its objects parent-first.
    // The array stays its caller's: unlocked here, never destroyed.
    explicit GetVersionsRefresher(SAFEARRAY* returned);

    // The returned objects in parent-first order: an item the array holds
    // comes before the objects fetched under it, ancestors before
    // descendants; each object once.
    const std::vector<CComPtr<BellquistLib::IItmObject>>& Objects() const noexcept { return listed_; }

    // The listed objects that `items` asks for: each that is itself
    // requested or whose parent is (by type and id), in listed order. No
    // deleted list.
    HRESULT mhFetch(SAFEARRAY* items, SAFEARRAY** fetched, SAFEARRAY** deletedDestroyed) override;

    // A get hands back its items with their direct children, an item it got
    // as a child of another under its own folder, and child items without
    // their children: a child is gone only from a returned item whose links
    // came with it and no longer name the child.
    bool mbLost(const CacheObjKey& parent, const CacheObjKey& child) const override;

    // The cached item `cached` took the data of the listed `fresh` (and gave
    // it its own): the data is handed out through `cached` from now on.
    void mvTakenInto(BellquistLib::IItmObject* fresh, BellquistLib::IItmObject* cached);

private:
    ItemArrayObjects returned_;
    std::vector<CComPtr<BellquistLib::IItmObject>> listed_;
    // The links of each returned item whose links came with it, read before
    // the cache takes anything.
    std::map<CacheObjKey, std::set<CacheObjKey, CacheKeyLess>, CacheKeyLess> freshLinks_;
};

}  // namespace RefreshNs
