// Whether a cached object's children are in its cache already: a vault's or
// an item folder's listed by the item server, an item's tree loaded. A view
// that opens or chooses the object's row asks the vault only when they are
// not.
#pragma once

#include "explorer/data/cache_obj.h"

#include "bellquist/enums.h"

inline bool gbChildrenLoaded(const CCacheObjInner& inner) {
    const bool folder =
        inner.meType == BellquistLib::ItmObjectType_Vault || inner.meType == BellquistLib::ItmObjectType_ItemFolder;
    return folder ? inner.mbEnumerated != 0 : inner.mbComplete != 0;
}
