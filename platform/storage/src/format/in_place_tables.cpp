// The tables of an in-place commit: the mini FAT and the directory in their
// chains, the FAT and the DIFAT that describe every sector, each changed
// table sector written to a fresh one; and the header that names them.
#include "format/in_place_committer.h"

#include "format/difat.h"
#include "format/endian.h"

#include <algorithm>
#include <vector>

namespace storage::format::in_place {

void Committer::SerializeMiniFatSector(size_t sector, uint8_t* out) const {
    for (size_t i = 0; i < slotsPerSector_; ++i) {
        Store32(out + 4 * i, miniFat_.Get(sector * slotsPerSector_ + i));
    }
}

void Committer::SerializeDirectorySector(size_t sector, uint8_t* out) const {
    for (size_t i = 0; i < entriesPerSector_; ++i) {
        SerializeDirectoryEntry(entries_.Get(sector * entriesPerSector_ + i), out + i * kDirectoryEntrySize);
    }
}

void Committer::PlaceChainedTables() {
    PlaceTable(miniFat_, slotsPerSector_, layout_.miniFatSectors.size(), miniFatChain_,
               &Committer::SerializeMiniFatSector);
    PlaceTable(entries_, entriesPerSector_, layout_.directorySectors.size(), directoryChain_,
               &Committer::SerializeDirectorySector);
}

// A table kept in a chain of sectors (the mini FAT, the directory): the
// chain grows to hold the table, and every sector with a changed slot moves
// to a fresh sector, written whole.
template <typename T, typename Base>
void Committer::PlaceTable(Overlay<T, Base>& table, size_t perSector, size_t baseChainLength,
                           std::vector<uint32_t>& chain,
                           void (Committer::*serialize)(size_t sector, uint8_t* out) const) {
    while (chain.size() < CeilDiv(table.Size(), perSector)) {
        AppendToChain(chain);
    }
    std::vector<size_t> changed = table.ChangedSectors(perSector);
    for (size_t position = baseChainLength; position < chain.size(); ++position) {
        changed.push_back(position);  // Appended: written even where all its slots are empty.
    }
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    for (size_t position : changed) {
        CopyOnWrite(chain, position);
        (this->*serialize)(position, QueueSpace(SectorOffset(chain[position]), sectorSize_));
    }
}

void Committer::SerializeDifatSector(size_t index, uint8_t* out) const {
    const uint32_t perSector = DifatIdsPerSector(sectorSize_);
    for (uint32_t k = 0; k < perSector; ++k) {
        const size_t fatIndex = kHeaderDifatEntries + index * perSector + k;
        Store32(out + 4 * k, fatIndex < fatSectors_.size() ? fatSectors_[fatIndex] : kFreeSector);
    }
    Store32(out + 4 * perSector, index + 1 < difatSectors_.size() ? difatSectors_[index + 1] : kEndOfChain);
}

void Committer::SerializeCommittedDifatSector(size_t index, uint8_t* out) const {
    const uint32_t perSector = DifatIdsPerSector(sectorSize_);
    const std::vector<uint32_t>& fatSectors = layout_.fatSectors;
    for (uint32_t k = 0; k < perSector; ++k) {
        const size_t fatIndex = kHeaderDifatEntries + index * perSector + k;
        Store32(out + 4 * k, fatIndex < fatSectors.size() ? fatSectors[fatIndex] : kFreeSector);
    }
    const std::vector<uint32_t>& difat = layout_.difatSectors;
    Store32(out + 4 * perSector, index + 1 < difat.size() ? difat[index + 1] : kEndOfChain);
}

// The FAT describes every sector, its own and the DIFAT's included, so
// moving one of its sectors changes it again: repeated until every changed
// FAT and DIFAT sector stands in a fresh sector and the FAT covers every
// sector in use. Ends, as each sector moves at most once.
void Committer::PlaceFatAndDifat() {
    std::vector<uint8_t> fresh(sectorSize_);
    std::vector<uint8_t> committed(sectorSize_);
    for (bool moved = true; moved;) {
        moved = false;
        while (uint64_t{fatSectors_.size()} * slotsPerSector_ < fat_.Size()) {
            const uint32_t sector = AllocateSector();
            fat_.Set(sector, kFatSector);
            fatSectors_.push_back(sector);
            moved = true;
        }
        for (size_t position : fat_.ChangedSectors(slotsPerSector_)) {
            const uint32_t old = fatSectors_[position];
            if (IsFresh(old)) {
                continue;
            }
            fatSectors_[position] = MoveTableSector(old, kFatSector);
            moved = true;
        }
        const uint32_t difatCount = DifatSectorsFor(static_cast<uint32_t>(fatSectors_.size()), sectorSize_);
        while (difatSectors_.size() < difatCount) {
            const uint32_t sector = AllocateSector();
            fat_.Set(sector, kDifatSector);
            difatSectors_.push_back(sector);
            moved = true;
        }
        // From the last, so that moving one is seen at once in the link of the one before.
        for (size_t index = difatSectors_.size(); index-- > 0;) {
            const uint32_t old = difatSectors_[index];
            if (IsFresh(old)) {
                continue;
            }
            SerializeDifatSector(index, fresh.data());
            SerializeCommittedDifatSector(index, committed.data());
            if (fresh == committed) {
                continue;
            }
            difatSectors_[index] = MoveTableSector(old, kDifatSector);
            moved = true;
        }
    }
    for (size_t position = 0; position < fatSectors_.size(); ++position) {
        if (!IsFresh(fatSectors_[position])) {
            continue;
        }
        uint8_t* bytes = QueueSpace(SectorOffset(fatSectors_[position]), sectorSize_);
        for (size_t i = 0; i < slotsPerSector_; ++i) {
            Store32(bytes + 4 * i, fat_.Get(position * slotsPerSector_ + i));
        }
    }
    for (size_t index = 0; index < difatSectors_.size(); ++index) {
        if (IsFresh(difatSectors_[index])) {
            SerializeDifatSector(index, QueueSpace(SectorOffset(difatSectors_[index]), sectorSize_));
        }
    }
}

Header Committer::NewHeader() const {
    Header header = layout_.header;
    header.fatSectorCount = static_cast<uint32_t>(fatSectors_.size());
    for (size_t i = 0; i < kHeaderDifatEntries; ++i) {
        header.difat[i] = i < fatSectors_.size() ? fatSectors_[i] : kFreeSector;
    }
    header.difatSectorCount = static_cast<uint32_t>(difatSectors_.size());
    header.firstDifatSector = difatSectors_.empty() ? kEndOfChain : difatSectors_.front();
    header.firstDirectorySector = directoryChain_.front();
    header.directorySectorCount = header.majorVersion == kVersion3 ? 0 : static_cast<uint32_t>(directoryChain_.size());
    header.firstMiniFatSector = miniFatChain_.empty() ? kEndOfChain : miniFatChain_.front();
    header.miniFatSectorCount = static_cast<uint32_t>(miniFatChain_.size());
    return header;
}

}  // namespace storage::format::in_place
