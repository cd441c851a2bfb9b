// What becomes of the rows item generation returns (ItemDbData: the new
// items and their links) for the caller: ItmObjectData records. Their
// records of the item cache are the tree handler's (MakeCacheRecord,
// GroupGeneratedItems).
#pragma once

#include "bellquist/records.h"

struct ItemDbData;

namespace coravent {

// Fills the zeroed `record` from `row` (new BSTRs, the record's). Raises
// E_OUTOFMEMORY.
void gvMakeObjectData(const ItemDbData& row, BellquistLib::ItmObjectData& record);

}  // namespace coravent
