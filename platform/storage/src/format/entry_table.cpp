#include "format/entry_table.h"

#include "format/constants.h"
#include "winapi/errors.h"

#include <algorithm>
#include <utility>

namespace storage::format {

void EntryTable::Assign(std::vector<DirectoryEntry> entries, uint32_t perSector) {
    image_.reset();
    chain_.clear();
    perSector_ = perSector;
    count_ = entries.size();
    sectors_.assign((count_ + perSector - 1) / perSector, {});
    for (size_t sector = 0; sector < sectors_.size(); ++sector) {
        const auto first = entries.begin() + static_cast<ptrdiff_t>(sector * perSector);
        const auto last = entries.begin() + static_cast<ptrdiff_t>(std::min(count_, (sector + 1) * perSector));
        sectors_[sector].assign(std::make_move_iterator(first), std::make_move_iterator(last));
        sectors_[sector].resize(perSector);
    }
    unread_ = 0;
}

void EntryTable::Attach(std::shared_ptr<const SourceImage> image, std::vector<uint32_t> chain, uint32_t perSector) {
    image_ = std::move(image);
    chain_ = std::move(chain);
    perSector_ = perSector;
    count_ = chain_.size() * perSector;
    sectors_.assign(chain_.size(), {});
    unread_ = chain_.size();
}

HRESULT EntryTable::ReadSector(size_t sector) const {
    std::vector<uint8_t> bytes(size_t{perSector_} * kDirectoryEntrySize);
    if (const HRESULT hr = image_->ReadSectors({chain_[sector]}, bytes.data()); FAILED(hr)) {
        return hr;
    }
    std::vector<DirectoryEntry> parsed(perSector_);
    for (uint32_t i = 0; i < perSector_; ++i) {
        ParseDirectoryEntry(bytes.data() + size_t{i} * kDirectoryEntrySize, &parsed[i]);
    }
    sectors_[sector] = std::move(parsed);
    --unread_;
    return S_OK;
}

HRESULT EntryTable::Read(uint32_t id, const DirectoryEntry** entry) const {
    const size_t sector = id / perSector_;
    if (sectors_[sector].empty()) {
        if (const HRESULT hr = ReadSector(sector); FAILED(hr)) {
            return hr;
        }
    }
    *entry = &sectors_[sector][id % perSector_];
    return S_OK;
}

const DirectoryEntry& EntryTable::operator[](size_t id) const {
    const DirectoryEntry* entry = nullptr;
    if (const HRESULT hr = Read(static_cast<uint32_t>(id), &entry); FAILED(hr)) {
        throw EntryReadFailure{hr};
    }
    return *entry;
}

void EntryTable::Grow(size_t count, const DirectoryEntry& fill) {
    if (count <= count_) {
        return;
    }
    const size_t sectors = (count + perSector_ - 1) / perSector_;
    // A sector the table ends inside holds the fill past the end already.
    sectors_.resize(std::max(sectors_.size(), sectors));
    for (size_t sector = count_ / perSector_; sector < sectors_.size(); ++sector) {
        if (sectors_[sector].empty() && sector * perSector_ >= count_) {
            sectors_[sector].assign(perSector_, fill);
        }
    }
    count_ = sectors_.size() * perSector_;
}

void EntryTable::Set(size_t id, const DirectoryEntry& entry) {
    std::vector<DirectoryEntry>& sector = sectors_[id / perSector_];
    // A sector not in memory is read from the file when asked for, where
    // the commit that changed it wrote it whole.
    if (!sector.empty()) {
        sector[id % perSector_] = entry;
    }
}

}  // namespace storage::format
