// CachedRecordsSeen: what the item cache file held at a point, as far as a
// read or a store of cached trees came to know it: each item record, under
// the name it was read or written for, with its bytes as stored and its
// children list (or that it has none, or that the name is not cached), and
// the mark of the file's content it was known at (storage/content_mark.h).
//
// Noted by a read of cached trees (CItemCacheFile::mhVisitItemTree) and by a
// store into a new cache (mhWriteItemsWithChildrenInOwnScope), and used by
// the read and the store that follow, in the same lock scope or later ones:
// a read takes a level of names it knows whole from here instead of the
// file, a store leaves alone, without reading them, the items it would write
// with the bytes stored and that have no list to remove. Only while the file
// holds exactly that content: nothing committed to it since (by this process
// or another of the session) and no change pending in the scope; a read
// otherwise starts the notes afresh from the file, a store reads and
// compares what the file holds, and one that changed the file forgets them.
// The file ends the same either way.
//
// Costs the bytes of the records and lists noted (a few hundred bytes an
// item, in blocks kept from one read to the next), until it goes.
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

    // --- Noting -----------------------------------------------------------------------
    // Forgets everything (the mark too), keeping the memory for what comes.
    void mvClear();
    // Forgets everything and gives the memory back.
    void mvRelease();
    // The content the notes tell of; nothing counts without it.
    void mvSetMark(const storage::ContentMark& mark);
    // Room for `records` more entries (their bytes grow as they come).
    // Raises std::bad_alloc.
    void mvReserve(size_t records);
    // Notes the record of `name` with its bytes as stored (those past
    // kBlockBytes left out: no record is that long); its list is not known
    // yet. Raises std::bad_alloc.
    void mvAddRecord(std::u16string_view name, std::span<const uint8_t> stored);
    // Notes that nothing is cached under `name`. Raises std::bad_alloc.
    void mvAddMissing(std::u16string_view name);
    // The children list of the record noted last: none, or its bytes as
    // stored (a list too long for a block counts as one whose bytes are not
    // known). Raises std::bad_alloc.
    void mvSetLastWithoutList();
    void mvSetLastList(std::span<const uint8_t> list);
    // The same for the record noted under exactly `name`, noted before in
    // any order (nothing when none is). Raises std::bad_alloc.
    void mvSetListOf(std::u16string_view name, std::span<const uint8_t> list);

    // --- Asking -----------------------------------------------------------------------
    // The mark of the content the notes tell of; null when none.
    const storage::ContentMark* mpoMark() const { return hasMark_ ? &mark_ : nullptr; }
    bool mbEmpty() const { return entries_.empty(); }
    // What is noted of a name: whether it is cached, its record's bytes as
    // stored, whether it has a children list and, when known, the list's
    // bytes (the bytes valid until the next mvClear).
    struct Record {
        bool cached;
        std::span<const uint8_t> stored;
        bool hasList;
        bool listKnown;
        std::span<const uint8_t> list;
    };
    // What is noted under exactly `name`: a name differing in case may
    // address the same elements, but is not looked up. Cost: O(1) on
    // average; asked for the names in about the order they were noted (as
    // a rule), a compare or a few each. Raises std::bad_alloc.
    std::optional<Record> moFind(std::u16string_view name) const;

private:
    struct Entry {
        const char16_t* name;
        const uint8_t* bytes;
        const uint8_t* list;
        uint32_t nameUnits;
        uint32_t byteCount;
        uint32_t listCount;
        mutable uint32_t nextOfHash;  // the next entry of the same hash, or kNoEntry
        bool cached;
        bool hasList;
        bool listKnown;
    };
    static constexpr uint32_t kNoEntry = UINT32_MAX;
    static constexpr size_t kBlockBytes = size_t{256} << 10;

    // Room for `bytes` bytes (at most kBlockBytes) in the blocks, at an
    // even place (for a text).
    uint8_t* mpoRoom(size_t bytes);
    // Adds an entry (and to the index, once there is one).
    void mvAdd(const Entry& entry);
    // Gives `entry` the list `list`.
    void mvSetList(Entry& entry, std::span<const uint8_t> list);
    // The index of the entries by their names' hashes, made at the first
    // look-up that the order does not answer.
    void mvIndex() const;
    void mvIndexEntry(uint32_t at) const;
    const Entry* mpoFindEntry(std::u16string_view name) const;
    std::u16string_view Name(const Entry& entry) const { return {entry.name, entry.nameUnits}; }

    storage::ContentMark mark_;
    bool hasMark_ = false;
    std::vector<Entry> entries_;
    bool lastNoted_ = false;  // the last entry is the record noted last
    // The blocks of kBlockBytes holding the names and bytes, kept from one
    // read to the next: block `block_` is filled up to `blockUsed_`, those
    // before it are full, those after it free.
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
    size_t block_ = 0;
    size_t blockUsed_ = 0;
    // Where the look-ups stand: the entry after the one found last, and how
    // many entries from there a look-up tries before the index.
    mutable size_t next_ = 0;
    static constexpr size_t kLookAhead = 4;
    // The first entry of each hash of a name, made with the first look-up
    // that the order does not answer, kept up to date after.
    mutable FlatKeyIndex<2> firstOfHash_;
    mutable bool indexed_ = false;
};
