// A table of a committed compound file kept in a chain of sectors - the
// directory's entries, the mini FAT's slots - either all in memory (a file
// read whole, a file just written) or read from the file a sector at a time,
// when a slot of that sector is first asked for (a file opened lazily: the
// parts a scope touches, not all of them).
#pragma once

#include "format/directory_entry.h"
#include "format/endian.h"
#include "format/source_image.h"
#include "winapi/errors.h"
#include "winapi/types.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace storage::format {

// Thrown by SectorTable::operator[] when reading a sector fails: the
// in-place commit, which reads slots deep inside its steps, ends with the
// code (it catches it as it catches its own failures).
struct TableReadFailure {
    HRESULT hr;
};

// How a slot is stored: its size on disk and its decoding.
template <typename T>
struct SlotFormat;
template <>
struct SlotFormat<DirectoryEntry> {
    static constexpr size_t kBytes = kDirectoryEntrySize;
    static void Parse(const uint8_t* bytes, DirectoryEntry* slot) { ParseDirectoryEntry(bytes, slot); }
};
template <>
struct SlotFormat<uint32_t> {
    static constexpr size_t kBytes = 4;
    static void Parse(const uint8_t* bytes, uint32_t* slot) { *slot = Load32(bytes); }
};

template <typename T>
class SectorTable {
public:
    SectorTable() = default;
    SectorTable(const SectorTable&) = delete;
    SectorTable& operator=(const SectorTable&) = delete;
    SectorTable(SectorTable&&) = default;
    SectorTable& operator=(SectorTable&&) = default;

    // Every slot at once, `perSector` to a sector.
    void Assign(std::vector<T> slots, uint32_t perSector) {
        image_.reset();
        chain_.clear();
        perSector_ = perSector;
        count_ = slots.size();
        sectors_.assign((count_ + perSector - 1) / perSector, {});
        for (size_t sector = 0; sector < sectors_.size(); ++sector) {
            const auto first = slots.begin() + static_cast<ptrdiff_t>(sector * perSector);
            const auto last = slots.begin() + static_cast<ptrdiff_t>(std::min(count_, (sector + 1) * perSector));
            sectors_[sector].assign(std::make_move_iterator(first), std::make_move_iterator(last));
            sectors_[sector].resize(perSector);
        }
        unread_ = 0;
    }
    // The slots of the sectors `chain` of `image`, read when asked for;
    // `perSector` to a sector.
    void Attach(std::shared_ptr<const SourceImage> image, std::vector<uint32_t> chain, uint32_t perSector) {
        image_ = std::move(image);
        chain_ = std::move(chain);
        perSector_ = perSector;
        count_ = chain_.size() * perSector;
        sectors_.assign(chain_.size(), {});
        unread_ = chain_.size();
    }
    // Where the table now lies (after a commit moved some of its sectors;
    // the slots held keep their values).
    void SetChain(const std::vector<uint32_t>& chain) { chain_ = chain; }

    // The number of slots: the sectors times the slots of each.
    size_t size() const { return count_; }
    // Slot `index` (below size()), its sector read and decoded when first
    // asked for. STG_E_READFAULT when that read fails. Cost: O(1) once its
    // sector is in memory, else one read of a sector.
    HRESULT Read(size_t index, const T** slot) const {
        const size_t sector = index / perSector_;
        if (sectors_[sector].empty()) {
            if (const HRESULT hr = ReadSector(sector); FAILED(hr)) {
                return hr;
            }
        }
        *slot = &sectors_[sector][index % perSector_];
        return S_OK;
    }
    // As Read; a failed read throws TableReadFailure.
    const T& operator[](size_t index) const {
        const T* slot = nullptr;
        if (const HRESULT hr = Read(index, &slot); FAILED(hr)) {
            throw TableReadFailure{hr};
        }
        return *slot;
    }
    // Whether every sector is in memory (nothing left to read).
    bool AllRead() const { return unread_ == 0; }
    // The sectors and the slots of each.
    size_t SectorCount() const { return sectors_.size(); }
    uint32_t PerSector() const { return perSector_; }
    // Whether sector `sector` (below SectorCount()) is in memory.
    bool InMemory(size_t sector) const { return !sectors_[sector].empty(); }

    // Grows the table (never shrinks it) to `count` slots, the new ones
    // holding `fill`; the new sectors are in memory.
    void Grow(size_t count, const T& fill) {
        if (count <= count_) {
            return;
        }
        sectors_.resize(std::max(sectors_.size(), (count + perSector_ - 1) / perSector_));
        for (size_t sector = count_ / perSector_; sector < sectors_.size(); ++sector) {
            if (sectors_[sector].empty() && sector * perSector_ >= count_) {
                sectors_[sector].assign(perSector_, fill);
            }
        }
        count_ = sectors_.size() * perSector_;
    }
    // Replaces slot `index` in memory, after a commit wrote its sector whole
    // (to the chain SetChain names). A sector not in memory is read from the
    // file when asked for, where that commit wrote it.
    void Set(size_t index, const T& value) {
        std::vector<T>& sector = sectors_[index / perSector_];
        if (!sector.empty()) {
            sector[index % perSector_] = value;
        }
    }

private:
    HRESULT ReadSector(size_t sector) const {
        std::vector<uint8_t> bytes(size_t{perSector_} * SlotFormat<T>::kBytes);
        if (const HRESULT hr = image_->ReadSectors({chain_[sector]}, bytes.data()); FAILED(hr)) {
            return hr;
        }
        std::vector<T> parsed(perSector_);
        for (uint32_t i = 0; i < perSector_; ++i) {
            SlotFormat<T>::Parse(bytes.data() + size_t{i} * SlotFormat<T>::kBytes, &parsed[i]);
        }
        sectors_[sector] = std::move(parsed);
        --unread_;
        return S_OK;
    }

    std::shared_ptr<const SourceImage> image_;
    std::vector<uint32_t> chain_;
    uint32_t perSector_ = 1;
    size_t count_ = 0;
    // By sector: its slots, or empty while not read.
    mutable std::vector<std::vector<T>> sectors_;
    mutable size_t unread_ = 0;
};

// Every directory entry of the file.
using EntryTable = SectorTable<DirectoryEntry>;
// Every mini FAT slot of the file.
using SlotTable = SectorTable<uint32_t>;

}  // namespace storage::format
