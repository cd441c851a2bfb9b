// RefreshNs::GetVersionsRefresher: the producer over the items a get of
// versions (GetLatestVersion, GetSpecificVersion) returned. It makes no
// server call: each batch is answered from the returned items.
#pragma once

#include "explorer/data/batch_refresh.h"
#include "explorer/data/item_array_objects.h"

#include "bellquist/item_interfaces.h"
#include "com/ccom_ptr.h"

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

private:
    ItemArrayObjects returned_;
    std::vector<CComPtr<BellquistLib::IItmObject>> listed_;
};

}  // namespace RefreshNs
