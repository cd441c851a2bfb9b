// Where everything of a committed compound file lies: its tables, its
// directory, its chains, and which sectors, mini sectors and directory
// entries the committed content uses. The reader fills it; CommitInPlace
// (in_place_commit.h) writes a tree's changes into the space the committed
// content does not use and updates it.
#pragma once

#include "format/constants.h"
#include "format/directory_entry.h"
#include "format/free_mini_sectors.h"
#include "format/sector_table.h"
#include "format/header.h"
#include "format/source_image.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace storage::format {

// The first index at or after `from` that `used` does not mark (its size when
// all do): where the search for a free sector, mini sector or entry goes on.
inline uint32_t FirstUnused(const std::vector<bool>& used, uint32_t from) {
    while (from < used.size() && used[from]) {
        ++from;
    }
    return from;
}

struct FileLayout {
    Header header;
    std::vector<uint32_t> fat;                // Every FAT slot, whole sectors of them.
    std::vector<uint32_t> fatSectors;         // The FAT's own sectors, in order.
    std::vector<uint32_t> difatSectors;       // The DIFAT's sectors, in order.
    SlotTable miniFat;                        // Every mini FAT slot.
    std::vector<uint32_t> miniFatSectors;     // The mini FAT's chain.
    std::vector<uint32_t> directorySectors;   // The directory's chain.
    EntryTable entries;                       // Every slot of the directory's sectors.
    std::vector<uint32_t> miniStreamSectors;  // The chain of the mini stream (the root's stream).
    uint64_t miniStreamSize = 0;              // As the root entry records it.

    // What the committed content uses. A sector past the end of a bitmap is
    // unused. Only unused sectors and mini sectors are written by a commit,
    // so the committed content stays whole until the header names the new
    // one. Entries are rewritten with their whole directory sector, so their
    // slots may be reused at once.
    //
    // A file read whole knows these from every chain it walked. A file
    // opened lazily takes the tables' word for sectors and mini sectors: a
    // slot marked free belongs to no chain a reader can follow (a chain
    // through it would end in the free mark), so writing there never touches
    // readable content; a slot marked taken that no chain reaches stays
    // taken until the file is next written whole. Its entries are known only
    // once a commit needs a new one and the whole directory is walked
    // (entryUsedKnown).
    std::vector<bool> sectorUsed;
    // A file read whole: the mini sectors that exist (start within the mini
    // stream's size) and are used. A file opened lazily leaves it empty: its
    // mini FAT is the record (a slot not marked free is used), read by sector
    // as its chains are walked, so that opening reads no mini FAT and builds
    // no bitmap of millions of mini sectors; its commits take the free mini
    // sectors they know of (freeMiniSectors).
    std::vector<bool> miniSectorUsed;
    FreeMiniSectors freeMiniSectors;
    uint32_t miniSectorCount = 0;  // The mini sectors that exist (and that the mini FAT covers).
    std::vector<bool> entryUsed;   // Entries reached from the root, allocated or not.
    bool entryUsedKnown = true;

    // A file opened lazily: what the reading of its elements so far has
    // taken, for the checks that no sector, mini sector or entry belongs to
    // two of them (walked chains and the tables' own sectors; entries made
    // into elements). Kept up to date by commits. Empty for a file read whole.
    bool lazy = false;
    std::vector<bool> sectorTaken;
    std::vector<bool> miniSectorTaken;
    std::vector<bool> entryTaken;
    uint64_t usedSectorCount = 0;
    // Nothing below these is unused; where the next search for a free one starts.
    uint32_t firstFreeSector = 0;
    uint32_t firstFreeMiniSector = 0;
    uint32_t firstFreeEntry = 1;

    // The file's reading side, through which unchanged streams read their bytes.
    std::shared_ptr<SourceImage> image;

    uint32_t SectorSize() const { return header.SectorSize(); }
    // The stream size an entry records: version 3 writers may leave garbage in the high half.
    uint64_t StreamSize(const DirectoryEntry& entry) const {
        return header.majorVersion == kVersion3 ? (entry.size & 0xFFFFFFFFu) : entry.size;
    }
    // A file read whole: the first mini sector at or after `from` that is
    // not used (miniSectorCount when all are).
    uint32_t FirstUnusedMiniSector(uint32_t from) const {
        while (from < miniSectorCount && from < miniSectorUsed.size() && miniSectorUsed[from]) {
            ++from;
        }
        return from;
    }
    // Sectors holding nothing the content uses, for deciding when a commit
    // should rather write a compact new file.
    uint64_t UnusedSectorCount() const { return sectorUsed.size() - usedSectorCount; }
};

}  // namespace storage::format
