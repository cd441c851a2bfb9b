// A record of the item cache (an item's, or one entry of a children list) as
// a read decodes it in place: its words, and its two texts as views of the
// reader's buffer, valid as long as the reader says (for a tree's read, the
// visit of its item). For a reader that turns the records straight into
// records of its own, where a RefPtr<ItemObject> with its own copy of the
// texts would be made only to be copied again and freed. On disk:
// record_codec.h.
#pragma once

#include "com/variant.h"

#include <cstdint>
#include <string_view>

// The words of a record, as the file stores them, with the values a fresh
// record starts with. ItemObject keeps them beside its own copy of the texts.
struct ItemRecordWords {
    int32_t mlObjectID = -1;
    int32_t mlParentProjectID = -1;
    int32_t mlAttachedVersion = -1;
    int32_t mlConfigID = -1;  // -1: none
    int32_t meObjectType = -1;
    DATE mdModifiedDate = -1.0;
    int32_t mlDirty = 0;  // 1: changed locally, not checked in
    // Current link pair: how the entry is linked to its parent item (the
    // cache operations read and change only this pair).
    int32_t meLinkType = -1;
    int32_t meLinkOperation = -1;
    // Initial link pair: the link as the record was built; stored and read
    // back, never changed by the cache operations.
    int32_t meInitialLinkType = -1;
    int32_t meInitialLinkOperation = -1;
};

struct ItemRecordView : ItemRecordWords {
    // At most 259 and 519 code units, up to the first NUL the file holds,
    // as an ItemObject keeps them.
    std::u16string_view moFileName;
    std::u16string_view moPath;
};
