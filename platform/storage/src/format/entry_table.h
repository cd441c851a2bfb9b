// Every directory entry of a committed compound file, either all in memory
// (a file read whole, a file just written) or read from the file a directory
// sector at a time, when an entry of that sector is first asked for (a file
// opened lazily: the entries a scope touches, not all of them).
#pragma once

#include "format/directory_entry.h"
#include "format/source_image.h"
#include "winapi/types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace storage::format {

// Thrown by EntryTable::operator[] when reading a sector fails: the
// in-place commit, which reads entries deep inside its steps, ends with the
// code (it catches it as it catches its own failures).
struct EntryReadFailure {
    HRESULT hr;
};

class EntryTable {
public:
    EntryTable() = default;
    EntryTable(const EntryTable&) = delete;
    EntryTable& operator=(const EntryTable&) = delete;
    EntryTable(EntryTable&&) = default;
    EntryTable& operator=(EntryTable&&) = default;

    // Every entry at once, `perSector` to a directory sector.
    void Assign(std::vector<DirectoryEntry> entries, uint32_t perSector);
    // The entries of the directory sectors `chain` of `image`, read when asked
    // for; `perSector` to a sector.
    void Attach(std::shared_ptr<const SourceImage> image, std::vector<uint32_t> chain, uint32_t perSector);
    // Where the directory now lies (after a commit moved some of its sectors;
    // the entries held keep their values).
    void SetChain(const std::vector<uint32_t>& chain) { chain_ = chain; }

    // The number of entry slots: the directory sectors times the entries of each.
    size_t size() const { return count_; }
    // Entry `id` (below size()), its sector read and parsed when first asked
    // for. STG_E_READFAULT when that read fails. Cost: O(1) once its sector
    // is in memory, else one read of a sector.
    HRESULT Read(uint32_t id, const DirectoryEntry** entry) const;
    // As Read; a failed read throws EntryReadFailure.
    const DirectoryEntry& operator[](size_t id) const;
    // Whether every sector is in memory (nothing left to read).
    bool AllRead() const { return unread_ == 0; }

    // Grows the table (never shrinks it) to `count` slots, the new ones
    // holding `fill`; the new sectors are in memory.
    void Grow(size_t count, const DirectoryEntry& fill);
    // Replaces entry `id` in memory, after a commit wrote its sector whole
    // (to the chain SetChain names).
    void Set(size_t id, const DirectoryEntry& entry);

private:
    HRESULT ReadSector(size_t sector) const;

    std::shared_ptr<const SourceImage> image_;
    std::vector<uint32_t> chain_;
    uint32_t perSector_ = 1;
    size_t count_ = 0;
    // By directory sector: its entries, or empty while not read.
    mutable std::vector<std::vector<DirectoryEntry>> sectors_;
    mutable size_t unread_ = 0;
};

}  // namespace storage::format
