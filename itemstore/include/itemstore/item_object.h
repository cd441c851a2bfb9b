// The two records of the item cache: ItemObject (one item) and
// ChildWithLink (one entry of an item's children list). Plain data but for
// the two texts, which share one buffer sized to them: a fetch makes a
// record for every item, and records of a fixed 1.6 KB each (the longest
// texts the file allows) made its heap grow with every round. On disk:
// record_codec.h.
#pragma once

#include "itemstore/item_record_view.h"

#include "common/ref_obj.h"

#include "com/variant.h"
#include "winapi/types.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Capacities of the text fields in UTF-16 code units, terminator included:
// a record holds at most 259 and 519 code units, as the file's fields do.
inline constexpr int kItemFileNameCapacity = 260;
inline constexpr int kItemPathCapacity = 520;

// The type library's values that the item store tests (ItmObjectType,
// ItmLinkOperation).
inline constexpr int32_t kObjectTypeRootItemFolder = 1;
inline constexpr int32_t kObjectTypeVault = 2;
inline constexpr int32_t kObjectTypeItemFolder = 3;
inline constexpr int32_t kObjectTypeItem = 4;
inline constexpr int32_t kObjectTypeFile = 6;
inline constexpr int32_t kObjectTypeBom = 7;
inline constexpr int32_t kLinkOpRemove = 3;
inline constexpr int32_t kLinkOpDelete = 4;

struct ItemObject : RefObj, ItemRecordWords {
    // Ids, config id and type -1, date -1.0, texts empty, dirty 0; link
    // words -1 and the lock-view GUID null.
    ItemObject();

    // Copies `name` when it is shorter than 260 code units; otherwise the
    // file name becomes empty. A NUL ends the text, as it would in the file.
    void mvSetFileName(std::u16string_view name);
    // Copies `path` when it is shorter than 520 code units; otherwise keeps
    // its first 519 code units. A NUL ends the text.
    void mvSetPath(std::u16string_view path);
    // Both at once, as the two calls would set them, with one allocation.
    void mvSetTexts(std::u16string_view name, std::u16string_view path);
    // The same with the path given as pieces laid end to end, copied
    // straight into the record's texts.
    void mvSetTexts(std::u16string_view name, std::span<const std::u16string_view> pathPieces);

    // Every stored field from a record read in place (the lock-view GUID
    // stays), as its decode into a fresh record sets them. May throw
    // std::bad_alloc (the texts).
    void mvSetFromView(const ItemRecordView& view);

    // The texts; at most 259 and 519 code units, without a NUL. Valid until
    // the next change of either text.
    std::u16string_view moFileName() const { return std::u16string_view(moTexts).substr(0, mlFileNameLength); }
    std::u16string_view moPath() const { return std::u16string_view(moTexts).substr(mlFileNameLength); }

    // The view the item is checked out to; memory only, never stored.
    GUID moLockViewID = {};

protected:
    ~ItemObject() override = default;

private:
    // The file name followed by the path, with no separator: one allocation
    // for both, or none while they are short.
    std::u16string moTexts;
    uint32_t mlFileNameLength = 0;
};

// The same record as an entry of a children list.
struct ChildWithLink : ItemObject {
    // As ItemObject, with all four link words -1 (a live child).
    ChildWithLink();

protected:
    ~ChildWithLink() override = default;
};

// True for an item folder (3); with `includeRoots` also for the root item
// folder (1) and the vault (2).
bool gbIsFolderType(int32_t objectType, bool includeRoots);
