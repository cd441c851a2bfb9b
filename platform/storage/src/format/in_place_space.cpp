// The space of an in-place commit: sectors, mini sectors and directory
// entries taken from what the committed content leaves free, chains grown
// and moved copy-on-write, and the chains the commit frees.
#include "format/in_place_committer.h"

#include "format/directory_tree.h"
#include "format/file_layout.h"
#include "winapi/errors.h"

#include <algorithm>

namespace storage::format::in_place {

uint32_t Committer::AllocateSector() {
    nextSector_ = FirstUnused(layout_.sectorUsed, nextSector_);
    if (nextSector_ > kMaxRegularSector) {
        throw CommitFailure{STG_E_MEDIUMFULL};
    }
    const uint32_t sector = nextSector_++;
    allocatedSectors_.push_back(sector);
    return sector;
}

uint32_t Committer::AllocateMiniSector() {
    nextMiniSector_ = layout_.FirstUnusedMiniSector(nextMiniSector_);
    const uint32_t miniSector = nextMiniSector_++;
    if (miniSector > kMaxRegularSector) {
        throw CommitFailure{STG_E_MEDIUMFULL};
    }
    if (miniSector >= miniSectorCount_) {
        // The mini stream grows to hold it, by whole sectors.
        miniSectorCount_ = miniSector + 1;
        miniStreamSize_ = std::max<uint64_t>(miniStreamSize_, uint64_t{miniSectorCount_} * kMiniSectorSize);
        if (layout_.header.majorVersion == kVersion3 && miniStreamSize_ > 0xFFFFFFFFu) {
            throw CommitFailure{STG_E_MEDIUMFULL};  // The root entry records the mini stream's size in 32 bits.
        }
        while (uint64_t{miniStream_.size()} * sectorSize_ < miniStreamSize_) {
            AppendToChain(miniStream_);
        }
    }
    allocatedMiniSectors_.push_back(miniSector);
    return miniSector;
}

void Committer::LearnUsedEntries() {
    std::vector<bool> used(layout_.entries.size(), false);
    const HRESULT hr = WalkDirectory(layout_.entries, [&used](uint32_t id, uint32_t) {
        used[id] = true;
        return S_OK;
    });
    if (FAILED(hr)) {
        throw CommitFailure{hr};
    }
    used[0] = true;
    // A fact of the committed file, whatever becomes of this commit.
    layout_.entryUsed = std::move(used);
    layout_.firstFreeEntry = FirstUnused(layout_.entryUsed, 1);
    layout_.entryUsedKnown = true;
    nextEntry_ = layout_.firstFreeEntry;
}

uint32_t Committer::AllocateEntry() {
    uint32_t id = 0;
    if (!reusableEntries_.empty()) {
        id = reusableEntries_.back();
        reusableEntries_.pop_back();
    } else {
        if (!layout_.entryUsedKnown) {
            LearnUsedEntries();
        }
        nextEntry_ = FirstUnused(layout_.entryUsed, nextEntry_);
        id = nextEntry_++;
    }
    if (id > kMaxRegularEntry) {
        throw CommitFailure{STG_E_MEDIUMFULL};
    }
    allocatedEntries_.push_back(id);
    return id;
}

void Committer::AppendToChain(std::vector<uint32_t>& chain) {
    const uint32_t sector = AllocateSector();
    fat_.Set(sector, kEndOfChain);
    if (!chain.empty()) {
        fat_.Set(chain.back(), sector);
    }
    chain.push_back(sector);
}

uint32_t Committer::MoveTableSector(uint32_t old, uint32_t mark) {
    const uint32_t sector = AllocateSector();
    fat_.Set(sector, mark);
    fat_.Set(old, kFreeSector);
    freedSectors_.push_back(old);
    return sector;
}

void Committer::CopyOnWrite(std::vector<uint32_t>& chain, size_t position) {
    const uint32_t old = chain[position];
    if (IsFresh(old)) {
        return;  // Written by this commit already: the committed content does not use it.
    }
    const uint32_t sector = AllocateSector();
    fat_.Set(sector, fat_.Get(old));
    fat_.Set(old, kFreeSector);
    freedSectors_.push_back(old);
    if (position > 0) {
        fat_.Set(chain[position - 1], sector);
    }
    chain[position] = sector;
}

void Committer::FreeChain(uint32_t start, bool mini) {
    // The committed chains were checked when the file was read, and a chain
    // is freed once: the committed tables lead the way, bounded all the same.
    const std::vector<uint32_t>& table = mini ? layout_.miniFat : layout_.fat;
    Overlay<uint32_t>& overlay = mini ? miniFat_ : fat_;
    std::vector<uint32_t>& freed = mini ? freedMiniSectors_ : freedSectors_;
    for (uint32_t unit = start, steps = 0; unit < table.size() && steps < table.size(); unit = table[unit], ++steps) {
        overlay.Set(unit, kFreeSector);
        freed.push_back(unit);
    }
}

}  // namespace storage::format::in_place
