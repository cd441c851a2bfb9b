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

uint32_t Committer::KnownFreeMiniSector() {
    FreeMiniSectors& known = layout_.freeMiniSectors;
    // What is learned is a fact of the committed file, whatever becomes of this commit.
    auto check = [](HRESULT hr) {
        if (FAILED(hr)) {
            throw CommitFailure{hr};
        }
    };
    if (!miniFatInMemoryLearned_) {
        check(known.LearnInMemory(layout_.miniFat, layout_.miniSectorCount));
        miniFatInMemoryLearned_ = true;
    }
    for (;;) {
        for (uint32_t at = known.First(nextMiniSector_); at != FreeMiniSectors::kNone; at = known.First(at + 1)) {
            if (knownFreeTaken_.insert(at).second) {
                nextMiniSector_ = at + 1;
                return at;
            }
        }
        if (miniFatWindowLearned_) {
            return miniSectorCount_;
        }
        check(known.LearnWindow(layout_.miniFat, layout_.miniSectorCount));
        miniFatWindowLearned_ = true;
        nextMiniSector_ = 0;  // The window may hold free ones below those taken.
    }
}

uint32_t Committer::AllocateMiniSector() {
    uint32_t miniSector = 0;
    if (layout_.lazy) {
        miniSector = KnownFreeMiniSector();
    } else {
        nextMiniSector_ = layout_.FirstUnusedMiniSector(nextMiniSector_);
        miniSector = nextMiniSector_++;
    }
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
    std::vector<uint32_t>& freed = mini ? freedMiniSectors_ : freedSectors_;
    const size_t size = mini ? layout_.miniFat.size() : layout_.fat.size();
    for (uint32_t unit = start, steps = 0; unit < size && steps < size; ++steps) {
        if (mini) {
            miniFat_.Set(unit, kFreeSector);
        } else {
            fat_.Set(unit, kFreeSector);
        }
        freed.push_back(unit);
        unit = mini ? layout_.miniFat[unit] : layout_.fat[unit];
    }
}

}  // namespace storage::format::in_place
