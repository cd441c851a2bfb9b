// The batch list refresher: each batch's fresh trees come from the item
// manager's BatchRefreshTrees, one level down.
#include "explorer/data/batch_refresh.h"

#include "explorer/data/cache.h"
#include "explorer/data/vault_node.h"

#include "batch_refresh_run.h"

#include "com/ccom_ptr.h"

namespace RefreshNs {

namespace {

class BatchListRefresher final : public BatchRefreshItemI {
public:
    explicit BatchListRefresher(BellquistLib::IItmManager* manager) : manager_(manager) {}

    HRESULT mhFetch(SAFEARRAY* items, SAFEARRAY** fetched, SAFEARRAY** deletedDestroyed) override {
        return manager_->BatchRefreshTrees(items, 1, fetched, deletedDestroyed);
    }

private:
    CComPtr<BellquistLib::IItmManager> manager_;  // the call's own reference
};

}  // namespace

HRESULT RunBatchListRefresh(CCache* cache, const std::vector<RefPtr<CCacheObj>>& objects, RefreshItemI* receiver) {
    if (!cache || !cache->Owner() || !cache->Owner()->mpoGetItmManager()) return E_POINTER;
    BatchListRefresher refresher(cache->Owner()->mpoGetItmManager());
    return ghRunBatchRefresh(refresher, *cache, objects, receiver);
}

}  // namespace RefreshNs
