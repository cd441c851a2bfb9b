#include "explorer/data/get_versions_refresh.h"

#include "explorer/data/application_link.h"
#include "explorer/data/batch_refresh.h"
#include "explorer/data/refresh.h"

#include <utility>

namespace {

HRESULT RefreshThroughApplication(CCache& cache, SAFEARRAY* returnedItems) {
    // The cache takes the new versions, locks and states whether or not a
    // frame shows the vault.
    RefreshNs::RefreshItemPtr receiver;
    if (RefreshNs::RefreshIF* application = GetApplicationRefresh()) {
        RefreshNs::RefreshItemI* made = nullptr;
        // No frame taking part (0), or none that could make a receiver
        // (-1): nothing is shown that could be stale.
        if (application->Refresh(0, &cache, &made) == 1) receiver.reset(made);
    }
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

GetVersionsRefresh gvSetGetVersionsRefresh(GetVersionsRefresh refresh) {
    return std::exchange(InstalledRefresh(), std::move(refresh));
}
