// The free mini sectors of a file opened lazily that this process knows of,
// found without reading the whole mini FAT (8 MB in an item cache of
// 100,000 items): the free slots of the mini FAT sectors read so far, kept
// up to date by the commits.
//
// Where a commit looks (in_place_space.cpp): first the sectors in memory
// (those the chains of the streams read so far passed, so the space a
// rewritten stream frees is found by the next commit of any process that
// reads that stream again), then a window of the mini FAT and its last
// sector; only when these hold no free slot does the mini stream grow at its
// end. The window is chosen by the mini stream's size: it stays where it is
// while commits find space in it, and moves on each time the mini stream
// grows (the mini stream's size modulo a prime, at least 67, more than the
// mini sectors of any one chain, folded onto the windows), so that it comes
// to every part of the mini FAT, whether one process commits many times or
// many processes once each. So the mini stream grows only while the parts
// looked at are full, and space freed anywhere is found again once the
// window comes to it: the share of free mini sectors stays small (about one
// freed chain per window looked at), without a record of free space outside
// the format or a read of the whole mini FAT.
#pragma once

#include "format/sector_table.h"
#include "winapi/types.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace storage::format {

class FreeMiniSectors {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    // Mini FAT sectors in one window: 8,192 slots of 4096-byte sectors.
    static constexpr size_t kWindowSectors = 8;

    // Gathers the free slots of mini FAT sector `sector` that stand for mini
    // sectors that exist (below `miniSectorCount`), once per sector.
    // STG_E_READFAULT when reading the sector fails. Cost: one sector read
    // when it is not in memory, and its slots.
    HRESULT Learn(const SlotTable& miniFat, size_t sector, uint32_t miniSectorCount);
    // Learns every sector of `miniFat` that is in memory. Cost: a look at
    // each sector, the slots of those not learned yet.
    HRESULT LearnInMemory(const SlotTable& miniFat, uint32_t miniSectorCount);
    // Learns the window for a mini stream of `miniSectorCount` mini sectors,
    // and the sector of the last mini sector. Cost: at most kWindowSectors + 1
    // sector reads.
    HRESULT LearnWindow(const SlotTable& miniFat, uint32_t miniSectorCount);
    // The first sector of the window for a mini stream of `miniSectorCount`
    // mini sectors, whose slots fill `sectors` mini FAT sectors (at least one).
    static size_t WindowStart(size_t sectors, uint32_t miniSectorCount);

    // The lowest known free mini sector at or after `from`; kNone when none.
    uint32_t First(uint32_t from) const;
    // A commit's changes to the committed content.
    void MarkFree(uint32_t miniSector) { free_.insert(miniSector); }
    void MarkUsed(uint32_t miniSector) { free_.erase(miniSector); }
    size_t KnownCount() const { return free_.size(); }

private:
    std::vector<bool> learned_;  // By mini FAT sector.
    std::set<uint32_t> free_;
};

}  // namespace storage::format
