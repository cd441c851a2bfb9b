// The run the batch producers share: collect, fetch and merge in batches,
// present the changes, remove the links that went.
#pragma once

#include "explorer/data/batch_refresh.h"
#include "explorer/data/cache_keys.h"

#include <set>

namespace RefreshNs {

// Runs `producer` over `objects` of `cache` (see batch_refresh.h).
// `upToDate` holds the keys whose cached objects already took their fresh
// data: a fetched instance of one of them is not taken again. Failures,
// raised or returned, come back as the HRESULT.
HRESULT ghRunBatchRefresh(BatchRefreshItemI& producer, CCache& cache, const std::vector<RefPtr<CCacheObj>>& objects,
                          RefreshItemI* receiver, const std::set<CacheObjKey, CacheKeyLess>& upToDate = {});

// Takes a fresh instance of the object `key` into `cache`: an incomplete or
// missing cached object takes the instance itself, a complete one takes its
// data (both instances keep their link managers). The object's occurrence,
// or null when none could be found. Raises on failure.
RefPtr<CCacheObj> TakeIntoCache(CCache& cache, BellquistLib::IItmObject* fresh, const CacheObjKey& key);

}  // namespace RefreshNs
