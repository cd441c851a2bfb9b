// The producers of the refresh framework: they take fresh trees of a list of
// cached objects into a vault's cache, work out which links appeared,
// disappeared or changed, and present each change to a refresh receiver.
//
// RunBatchListRefresh asks the item manager (one BatchRefreshTrees call per
// batch) and serves the Refresh command, vault events and the refresh after
// item commands. RunGetVersionsRefresh makes no server call: it starts from
// the items a get of versions just returned.
//
// Both run in three steps: merge (the batches fetched and taken into the
// cache, the live link managers brought up to date), present (each parent
// with its changes, in key order, then mvMarkAllDirty) and last the removed
// links taken out of the cache, after the receiver was told. A failure ends
// the run with its HRESULT: the receiver then gets no call at all, and the
// cache keeps what was merged so far. The receiver's mvFinish is left to the
// caller. GUI thread only.
#pragma once

#include "explorer/data/cache_obj.h"

#include "common/ref_ptr.h"

#include "winapi/types.h"

#include <vector>

class CCache;
struct SAFEARRAY;

namespace RefreshNs {

class RefreshItemI;

// Where a run's batches come from.
class BatchRefreshItemI {
public:
    virtual ~BatchRefreshItemI() = default;
    // The fresh trees of the batch `items` (an item array the run owns): a
    // new item array in `*fetched` and, when any were reported, a new array
    // of DelOrDestroyed records in `*deletedDestroyed`, both for the run to
    // destroy; either may be null.
    virtual HRESULT mhFetch(SAFEARRAY* items, SAFEARRAY** fetched, SAFEARRAY** deletedDestroyed) = 0;
    // Whether `child`, a cached child of `parent` that no fetched tree listed
    // under it, is gone from it. Whole trees list every child a parent still
    // has; a producer whose trees are partial answers from what it knows.
    virtual bool mbLost(const CacheObjKey& /*parent*/, const CacheObjKey& /*child*/) const { return true; }
};

// Refreshes `objects` of `cache` from the item manager of the cache's vault
// node (E_POINTER without one) and tells `receiver` (may be null) what
// changed.
HRESULT RunBatchListRefresh(CCache* cache, const std::vector<RefPtr<CCacheObj>>& objects, RefreshItemI* receiver);

// Takes the items a get of versions returned (`returnedItems`, which stays
// its caller's: read, never destroyed) into `cache` and tells `receiver`
// (may be null) what changed under them.
HRESULT RunGetVersionsRefresh(SAFEARRAY* returnedItems, CCache* cache, RefreshItemI* receiver);

}  // namespace RefreshNs
