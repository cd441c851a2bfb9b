// A table of the committed file with a commit's changes laid over it (the
// in-place commit's FAT, mini FAT and directory).
#pragma once

#include "format/sector_table.h"

#include <algorithm>
#include <cstddef>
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
template <typename T, typename Base = std::vector<T>>
class Overlay {
public:
    Overlay(const Base& base, T fill) : base_(base), fill_(fill), size_(base.size()) {}

    size_t Size() const { return size_; }
    T Get(size_t index) const {
        const auto found = changes_.find(index);
        if (found != changes_.end()) {
            return found->second;
        }
        return index < base_.size() ? base_[index] : fill_;
    }
    // Grows the table to cover `index` when it does not yet.
    void Set(size_t index, const T& value) {
        changes_[index] = value;
        size_ = std::max(size_, index + 1);
    }
    // The sectors (of `perSector` slots each) holding a changed slot.
    std::vector<size_t> ChangedSectors(size_t perSector) const {
        std::vector<size_t> sectors;
        sectors.reserve(changes_.size());
        for (const auto& change : changes_) {
            sectors.push_back(change.first / perSector);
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
    }

private:
    const Base& base_;
    T fill_;
    size_t size_;
    std::unordered_map<size_t, T> changes_;
};

}  // namespace storage::format::in_place
