// A table of the committed file with a commit's changes laid over it (the
// in-place commit's FAT, mini FAT and directory).
#pragma once

#include "format/sector_table.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace storage::format::in_place {

// The two kinds of committed table: a vector (the FAT) and a table read
// by sector when asked for (the mini FAT, the directory's entries).
template <typename T>
void GrowTable(std::vector<T>& base, size_t count, const T& fill) {
    base.resize(std::max(base.size(), count), fill);
}
template <typename T>
void GrowTable(SectorTable<T>& base, size_t count, const T& fill) {
    base.Grow(count, fill);
}
template <typename T>
void SetSlot(std::vector<T>& base, size_t index, const T& value) {
    base[index] = value;
}
template <typename T>
void SetSlot(SectorTable<T>& base, size_t index, const T& value) {
    base.Set(index, value);
}

// A table of the committed file (FAT, mini FAT, directory) with the
// commit's changes laid over it: the committed table stays untouched until
// the commit has succeeded, so a failure leaves nothing to undo.
//
// The changes to slots from `denseFrom` on - past the committed table, where
// a new file puts nearly everything, or every slot but the first of a
// directory that holds only its root - are kept in a plain vector, written
// in one pass; those below it, a few among many, by their index.
template <typename T, typename Base = std::vector<T>>
class Overlay {
public:
    Overlay(const Base& base, T fill) : Overlay(base, fill, base.size()) {}
    Overlay(const Base& base, T fill, size_t denseFrom)
        : base_(base), fill_(fill), size_(base.size()), denseFrom_(denseFrom) {}

    size_t Size() const { return size_; }
    T Get(size_t index) const {
        if (index >= denseFrom_) {
            const size_t at = index - denseFrom_;
            if (at < denseSet_.size() && denseSet_[at]) {
                return dense_[at];
            }
        } else {
            const auto found = changes_.find(index);
            if (found != changes_.end()) {
                return found->second;
            }
        }
        return index < base_.size() ? base_[index] : fill_;
    }
    // Makes room for slots up to `count` to be set without the table's
    // storage growing step by step (a commit that adds thousands of them).
    void Reserve(size_t count) {
        if (count > denseFrom_) {
            dense_.reserve(count - denseFrom_);
            denseSet_.reserve(count - denseFrom_);
        }
    }
    // Grows the table to cover `index` when it does not yet.
    void Set(size_t index, const T& value) {
        if (index >= denseFrom_) {
            const size_t at = index - denseFrom_;
            if (at >= dense_.size()) {
                dense_.resize(at + 1, fill_);
                denseSet_.resize(at + 1, 0);
            }
            dense_[at] = value;
            denseSet_[at] = 1;
        } else {
            changes_[index] = value;
        }
        size_ = std::max(size_, index + 1);
    }
    // The sectors (of `perSector` slots each) holding a changed slot.
    std::vector<size_t> ChangedSectors(size_t perSector) const {
        std::vector<size_t> sectors;
        sectors.reserve(changes_.size());
        for (const auto& change : changes_) {
            sectors.push_back(change.first / perSector);
        }
        for (size_t at = 0; at < denseSet_.size(); ++at) {
            if (denseSet_[at]) {
                const size_t sector = (denseFrom_ + at) / perSector;
                if (sectors.empty() || sectors.back() != sector) {
                    sectors.push_back(sector);
                }
            }
        }
        std::sort(sectors.begin(), sectors.end());
        sectors.erase(std::unique(sectors.begin(), sectors.end()), sectors.end());
        return sectors;
    }
    // Writes the changes into `base`, padded with the fill to `paddedSize` slots.
    void ApplyTo(Base& base, size_t paddedSize) const {
        GrowTable(base, std::max(paddedSize, size_), fill_);
        for (const auto& [index, value] : changes_) {
            SetSlot(base, index, value);
        }
        for (size_t at = 0; at < denseSet_.size(); ++at) {
            if (denseSet_[at]) {
                SetSlot(base, denseFrom_ + at, dense_[at]);
            }
        }
    }

private:
    const Base& base_;
    T fill_;
    size_t size_;
    size_t denseFrom_;
    std::unordered_map<size_t, T> changes_;  // Below denseFrom_.
    std::vector<T> dense_;                   // From denseFrom_ on, where denseSet_ says.
    std::vector<uint8_t> denseSet_;  // Bytes, not bits: grown a slot at a time, thousands of times a commit.
};

}  // namespace storage::format::in_place
