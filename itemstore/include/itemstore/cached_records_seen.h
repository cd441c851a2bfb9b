// CachedRecordsSeen: what a read of cached trees took from the item cache
// file (CItemCacheFile::mhVisitItemTree), kept for a store of the same items
// that follows it (mhWriteItemsWithChildren), in the same lock scope or a
// later one: each item record read, under the name it was read for, with its
// bytes as stored and whether the item had a children list; and the mark of
// the file's content the read saw (storage/content_mark.h).
//
// A store given it leaves alone, without reading them again, the items it
// would write with the bytes the read found and that have no list to remove
// - only while the file holds exactly the content the read saw: nothing
// committed to it since (by this process or another of the session) and no
// change pending in the store's scope. Otherwise the store reads and
// compares what the file holds, as it does without. Either way the file ends
// the same.
//
// Costs the bytes of the records read (a few hundred each, in blocks that
// grow with the read, no copy of what is held), kept until it goes.
#pragma once

#include "common/flat_key_index.h"

#include "storage/content_mark.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

class CachedRecordsSeen {
public:
    CachedRecordsSeen() = default;
    CachedRecordsSeen(const CachedRecordsSeen&) = delete;
    CachedRecordsSeen& operator=(const CachedRecordsSeen&) = delete;

    // --- The read ---------------------------------------------------------------------
    // Forgets everything (the mark too), keeping the memory for the next read.
    void mvClear();
    // The content the records are read from; no record counts without it.
    void mvSetMark(const storage::ContentMark& mark);
    // Room for `records` records' entries (their bytes grow as they come).
    // Raises std::bad_alloc.
    void mvReserve(size_t records);
    // Adds the record read under `name` with its bytes as stored (those past
    // kBlockBytes left out: no record is that long, and a store compares no
    // more than its record's bytes); its list is not known yet. Raises
    // std::bad_alloc.
    void mvAddRecord(std::u16string_view name, std::span<const uint8_t> stored);
    // Whether the record added last has a children list (unknown: true).
    void mvSetLastHasList(bool hasList);

    // --- The store --------------------------------------------------------------------
    // The mark of the content the records were read from; null when none.
    const storage::ContentMark* mpoMark() const { return hasMark_ ? &mark_ : nullptr; }
    bool mbEmpty() const { return entries_.empty(); }
    // A record read: its bytes as stored (valid until the next mvClear) and
    // whether its item had a children list (or one that could not be read).
    struct Record {
        std::span<const uint8_t> stored;
        bool hasList;
    };
    // The record read under exactly `name`: a name differing in case may
    // address the same elements, but is not looked up. Cost: O(1) on
    // average; a store that asks for the names in the order they were read
    // (as a rule) costs a compare or a few each. Raises std::bad_alloc.
    std::optional<Record> moFind(std::u16string_view name) const;

private:
    struct Entry {
        const char16_t* name;
        const uint8_t* bytes;
        uint32_t nameUnits;
        uint32_t byteCount;
        mutable uint32_t nextOfHash;  // the next entry of the same hash, or kNoEntry
        bool hasList;
    };
    static constexpr uint32_t kNoEntry = UINT32_MAX;

    static constexpr size_t kBlockBytes = size_t{256} << 10;
    // Room for `bytes` bytes (at most kBlockBytes) in the blocks, at an
    // even place (for a text).
    uint8_t* mpoRoom(size_t bytes);
    // The index of the entries by their names' hashes, made at the first
    // look-up that the order does not answer.
    void mvIndex() const;
    std::u16string_view Name(const Entry& entry) const { return {entry.name, entry.nameUnits}; }

    storage::ContentMark mark_;
    bool hasMark_ = false;
    std::vector<Entry> entries_;
    // The blocks of kBlockBytes holding the names and bytes, kept from one
    // read to the next: block `block_` is filled up to `blockUsed_`, those
    // before it are full, those after it free.
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
    size_t block_ = 0;
    size_t blockUsed_ = 0;
    // Where the store's look-ups stand: the entry after the one found last,
    // and how many entries from there a look-up tries before the index.
    mutable size_t next_ = 0;
    static constexpr size_t kLookAhead = 4;
    // The first entry of each hash of a name, made with the first look-up
    // that the order does not answer.
    mutable FlatKeyIndex<2> firstOfHash_;
    mutable bool indexed_ = false;
};
