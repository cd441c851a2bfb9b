#include "explorer/data/get_versions_refresh.h"

#include "explorer/data/application_link.h"
#include "explorer/data/batch_refresh.h"
#include "explorer/data/refresh.h"

#include <utility>

namespace {

// The receiver of the frames that show the vault of `cache`; null when no
// frame takes part (0) or none could make a receiver (-1): nothing is shown
// then that could be stale, and the cache is refreshed all the same.
RefreshNs::RefreshItemPtr ApplicationReceiver(CCache& cache) {
    RefreshNs::RefreshItemPtr receiver;
    if (RefreshNs::RefreshIF* application = GetApplicationRefresh()) {
        RefreshNs::RefreshItemI* made = nullptr;
        if (application->Refresh(0, &cache, &made) == 1) receiver.reset(made);
    }
    return receiver;
}

HRESULT RefreshThroughApplication(CCache& cache, SAFEARRAY* returnedItems) {
    // The cache takes the new versions, locks and states whether or not a
    // frame shows the vault.
    RefreshNs::RefreshItemPtr receiver = ApplicationReceiver(cache);
    return RefreshNs::RunGetVersionsRefresh(returnedItems, &cache, receiver.get());
}

GetVersionsRefresh& InstalledRefresh() {
    static GetVersionsRefresh installed;
    return installed;
}

}  // namespace

HRESULT ghRunGetVersionsRefresh(CCache& cache, SAFEARRAY* returnedItems) {
    const GetVersionsRefresh& installed = InstalledRefresh();
    return installed ? installed(cache, returnedItems) : RefreshThroughApplication(cache, returnedItems);
}

HRESULT ghRunObjectsRefresh(CCache& cache, const std::vector<RefPtr<CCacheObj>>& objects) {
    if (objects.empty()) return S_FALSE;
    RefreshNs::RefreshItemPtr receiver = ApplicationReceiver(cache);
    return RefreshNs::RunBatchListRefresh(&cache, objects, receiver.get());
}

void gvShowCacheChange(CCache& cache, const ObjectChange& change) {
    if (change.moChildren.empty()) return;
    RefreshNs::RefreshItemPtr receiver = ApplicationReceiver(cache);
    if (receiver) PresentObjectChange(*receiver, &cache, change);
}

GetVersionsRefresh gvSetGetVersionsRefresh(GetVersionsRefresh refresh) {
    return std::exchange(InstalledRefresh(), std::move(refresh));
}
