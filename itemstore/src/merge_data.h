// The merge's helpers shared by its source files: the identity config id and
// the cache records made from fetched records.
#pragma once

#include "itemstore/children_codec.h"
#include "itemstore/item_object.h"
#include "itemstore/merge.h"

#include "bellquist/records.h"

namespace MergeNs {

// The config id that identifies an object: the record's for files and BOMs,
// -1 for everything else.
int32_t glIdentityConfigID(const BellquistLib::ItmObjectData& record);

// The cache records built from a fetched record (the path through
// gvBuildItemPath with `viewPath`). No record for a vault or item folder.
RefPtr<ItemObject> goMakeCacheItem(const BellquistLib::ItmObjectData& record, std::u16string_view viewPath);
RefPtr<ChildWithLink> goMakeCacheChild(const BellquistLib::ItmObjectData& record, std::u16string_view viewPath);

}  // namespace MergeNs
