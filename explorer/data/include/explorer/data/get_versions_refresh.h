// The refresh of the views after an item operation changed what they show.
//
// ghRunGetVersionsRefresh serves the item manager's gets of versions (the
// latest or a specific version of items' files), which hand the items back:
// it asks the application's refresh broadcast for a receiver for the vault's
// cache, lets the versions refresher (RefreshNs::RunGetVersionsRefresh) take
// the returned items into the cache and tell the receiver what changed, and
// finishes the receiver, at which each view showing the vault repopulates.
// The cache is refreshed when no frame takes part too. It is the one place
// the document reaches that refresher through, so the document's tests can
// record what it hands on. The returned array stays its caller's: the
// refresh reads it and never destroys it; the document that received it
// destroys it.
//
// ghRunObjectsRefresh and gvShowCacheChange do the same for operations that
// hand nothing back (a check-out) or that changed the cache themselves (a
// move).
#pragma once

#include "explorer/data/cache_obj.h"
#include "explorer/data/item_data_loading.h"

#include "common/ref_ptr.h"

#include "winapi/types.h"

#include <functional>
#include <vector>

class CCache;
struct SAFEARRAY;

HRESULT ghRunGetVersionsRefresh(CCache& cache, SAFEARRAY* returnedItems);

// The same for cached objects whose state an operation changed without
// handing items back (a check-out): their fresh trees are fetched from the
// item manager (RefreshNs::RunBatchListRefresh) into the cache and shown by
// the frames that take part in the application's refresh. No objects: S_FALSE.
HRESULT ghRunObjectsRefresh(CCache& cache, const std::vector<RefPtr<CCacheObj>>& objects);

// The same for links an operation entered into the cache itself (a move puts
// the moved items under their new folder): `change` is presented to the
// frames that show its object, so that their views gain the rows a later
// refresh no longer finds new. A failed presentation raises.
void gvShowCacheChange(CCache& cache, const ObjectChange& change);

// Replaces the refresh that ghRunGetVersionsRefresh runs (an empty one puts
// the application's back) and returns the one replaced. For tests.
using GetVersionsRefresh = std::function<HRESULT(CCache& cache, SAFEARRAY* returnedItems)>;
GetVersionsRefresh gvSetGetVersionsRefresh(GetVersionsRefresh refresh);
