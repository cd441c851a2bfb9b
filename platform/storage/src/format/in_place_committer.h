// The parts of one in-place commit (CommitInPlace, format/in_place_commit.h)
// that its files share: the committer's state and the failure that ends a
// commit early.
#pragma once

#include "format/constants.h"
#include "format/directory_entry.h"
#include "format/header.h"
#include "format/in_place_overlay.h"
#include "format/tree.h"
#include "winapi/types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace storage::format::in_place {

inline uint64_t CeilDiv(uint64_t value, uint64_t divisor) { return (value + divisor - 1) / divisor; }

// Ends a commit early with a failure code; caught by CommitInPlace.
struct CommitFailure {
    HRESULT hr;
};

// The slot the writer leaves in a free directory entry: zeros but for the links.
inline DirectoryEntry UnusedEntry() {
    DirectoryEntry unused;
    unused.colour = EntryColour::Red;
    return unused;
}

// One commit in progress: the committed layout with the changes laid over
// it, the space taken and freed, and the writes queued. Its parts live in
// files of their own: the space (in_place_space.cpp), the changed elements
// and their entries (in_place_directory.cpp), the sibling trees
// (in_place_sibling_trees.cpp), stream content (in_place_streams.cpp), the
// tables (in_place_tables.cpp), the writes (in_place_writes.cpp) and the run
// with its final update of the layout (in_place_commit.cpp).
class Committer {
public:
    Committer(int descriptor, Tree& tree)
        : descriptor_(descriptor),
          tree_(tree),
          layout_(*tree.Layout()),
          sectorSize_(layout_.SectorSize()),
          slotsPerSector_(sectorSize_ / 4),
          entriesPerSector_(sectorSize_ / kDirectoryEntrySize),
          fat_(layout_.fat, kFreeSector),
          miniFat_(layout_.miniFat, kFreeSector),
          // A directory that holds only its root (a new file, or one whose
          // elements were all destroyed) is written anew in one pass.
          entries_(layout_.entries, UnusedEntry(), layout_.entries[0].child == kNoEntry ? 1 : layout_.entries.size()),
          fatSectors_(layout_.fatSectors),
          difatSectors_(layout_.difatSectors),
          miniFatChain_(layout_.miniFatSectors),
          directoryChain_(layout_.directorySectors),
          miniStream_(layout_.miniStreamSectors),
          miniStreamSize_(layout_.miniStreamSize),
          miniSectorCount_(layout_.miniSectorCount),
          nextSector_(layout_.firstFreeSector),
          nextMiniSector_(layout_.firstFreeMiniSector),
          nextEntry_(layout_.firstFreeEntry) {}

    HRESULT Run();

private:
    struct RewrittenStream {
        Element* element;
        bool mini;
        size_t chainStart;  // The stream's chain in rewrittenChains_.
        size_t chainLength;
    };
    // Bytes to write at `offset`, in one of blocks_.
    struct PendingWrite {
        uint64_t offset;
        const uint8_t* data;
        size_t size;
    };

    // --- Space ---
    bool IsFresh(uint32_t sector) const { return sector >= layout_.sectorUsed.size() || !layout_.sectorUsed[sector]; }
    uint64_t SectorOffset(uint32_t sector) const { return (uint64_t{sector} + 1) * sectorSize_; }
    uint64_t MiniSectorOffset(uint32_t miniSector) const {
        const uint64_t inMiniStream = uint64_t{miniSector} * kMiniSectorSize;
        return SectorOffset(miniStream_[inMiniStream / sectorSize_]) + inMiniStream % sectorSize_;
    }
    uint32_t AllocateSector();
    uint32_t AllocateMiniSector();
    // A file opened lazily: a mini sector the committed content leaves free
    // that this commit has not taken yet, from those known
    // (free_mini_sectors.h); miniSectorCount_ (the end) when none is known.
    uint32_t KnownFreeMiniSector();
    uint32_t AllocateEntry();
    // A file opened lazily: which entries the committed directory uses,
    // from a walk of all of it, the first time a commit needs a new entry.
    void LearnUsedEntries();
    void AppendToChain(std::vector<uint32_t>& chain);
    void CopyOnWrite(std::vector<uint32_t>& chain, size_t position);
    // Moves a FAT or DIFAT sector (`mark` says which) to a fresh sector; returns it.
    uint32_t MoveTableSector(uint32_t old, uint32_t mark);
    void FreeChain(uint32_t start, bool mini);

    // --- The directory ---
    void CollectChangedElements();
    // Plans the sibling trees of the storages whose children changed
    // (PlanChildren) and counts the mini sectors the changed streams take.
    void PlanChanged();
    void PlanChildren(const Element& storage);
    // The ancestors of entry `id` in the storage's sibling tree, found by its name.
    std::vector<uint32_t> PathTo(uint32_t storageId, uint32_t id);
    void DeleteSibling(uint32_t storageId, uint32_t id);
    void ReleaseRemovedChildren(const Element& storage);
    void ReleaseSubtree(uint32_t top);
    uint32_t IdOf(const Element* element) const {
        return element->EntryId() != kNoEntry ? element->EntryId() : newIds_.at(element);
    }
    void DescribeChanged();
    void LinkChildren(const Element& storage);
    void InsertSibling(uint32_t storageId, uint32_t id, const std::u16string& name);
    // Turns the subtree at `node` (whose parent is `parent`, kNoEntry for the
    // tree's root) to the left or the right.
    void Rotate(uint32_t storageId, uint32_t node, uint32_t parent, bool toLeft);
    // Makes the link from `parent` (or the storage, for the root) that led to `old` lead to `replacement`.
    void SetChildLink(uint32_t storageId, uint32_t parent, uint32_t old, uint32_t replacement);
    template <typename Change>
    void Update(uint32_t id, Change change) {
        DirectoryEntry entry = entries_.Get(id);
        change(entry);
        entries_.Set(id, entry);
    }
    void RewriteStream(Element& element, DirectoryEntry* entry);
    void UpdateRootEntry();

    // --- Tables ---
    // The mini FAT and the directory, each in its chain of sectors.
    void PlaceChainedTables();
    template <typename T, typename Base>
    void PlaceTable(Overlay<T, Base>& table, size_t perSector, size_t baseChainLength, std::vector<uint32_t>& chain,
                    void (Committer::*serialize)(size_t sector, uint8_t* out) const);
    void SerializeMiniFatSector(size_t sector, uint8_t* out) const;
    void SerializeDirectorySector(size_t sector, uint8_t* out) const;
    void PlaceFatAndDifat();
    void SerializeDifatSector(size_t index, uint8_t* out) const;
    void SerializeCommittedDifatSector(size_t index, uint8_t* out) const;
    Header NewHeader() const;

    // --- Output ---
    // Room for `count` bytes to be written at `offset` (the caller fills it),
    // queued until WriteQueued; valid until the next call (which may write
    // the queue out and use its space again).
    uint8_t* QueueSpace(uint64_t offset, size_t count);
    // Adds a piece to the queue, joined to the last one when it continues it
    // both in the file and in memory.
    void AddPendingWrite(uint64_t offset, const uint8_t* data, size_t count);
    void WriteQueued();
    void Synchronise();
    void Apply(const Header& header);

    int descriptor_;
    Tree& tree_;
    FileLayout& layout_;
    const uint32_t sectorSize_;
    const uint32_t slotsPerSector_;
    const uint32_t entriesPerSector_;

    Overlay<uint32_t> fat_;
    Overlay<uint32_t, SlotTable> miniFat_;
    Overlay<DirectoryEntry, EntryTable> entries_;
    std::vector<uint32_t> fatSectors_;
    std::vector<uint32_t> difatSectors_;
    std::vector<uint32_t> miniFatChain_;
    std::vector<uint32_t> directoryChain_;
    std::vector<uint32_t> miniStream_;
    uint64_t miniStreamSize_;
    uint32_t miniSectorCount_;

    uint32_t nextSector_;
    uint32_t nextMiniSector_;
    uint32_t nextEntry_;
    std::vector<uint32_t> allocatedSectors_;
    std::vector<uint32_t> freedSectors_;
    std::vector<uint32_t> allocatedMiniSectors_;
    std::unordered_set<uint32_t> knownFreeTaken_;  // A file opened lazily: the known free ones taken.
    bool miniFatInMemoryLearned_ = false;
    bool miniFatWindowLearned_ = false;
    std::vector<uint32_t> freedMiniSectors_;
    std::vector<uint32_t> allocatedEntries_;
    std::vector<uint32_t> releasedEntries_;
    std::vector<uint32_t> reusableEntries_;

    std::vector<Element*> changed_;  // Every element with a mark, each storage before its children.
    std::vector<uint32_t> changedIds_;  // The entry of each of changed_ once this commit is written.
    std::vector<Element*> plannedStorages_;  // Those of changed_ whose children changed, in its order.
    uint64_t plannedMiniSectors_ = 0;        // At most what the changed streams take.
    std::unordered_map<const Element*, uint32_t> newIds_;
    std::vector<RewrittenStream> rewritten_;  // In the order of changed_.
    std::vector<uint32_t> rewrittenChains_;   // Their chains, one after another.
    std::vector<Element*> maintainedStorages_;  // Whose sibling trees this commit wrote.
    std::unordered_map<const Element*, bool> rebuildsTree_;
    std::unordered_set<const Element*> replacing_;  // New elements in a destroyed one's entry.
    std::unordered_set<const Element*> moved_;      // Renamed elements, out of their tree until inserted again.
    std::vector<PendingWrite> writes_;
    // The bytes QueueSpace hands out, in blocks that never move: the mini
    // sectors of thousands of streams are queued without a buffer that
    // grows and copies them again. Written out and used again once all are
    // full (QueueSpace).
    struct QueueBlock {
        std::unique_ptr<uint8_t[]> bytes;
        size_t size = 0;
    };
    std::vector<QueueBlock> blocks_;
    size_t block_ = 0;  // The one being filled.
    size_t blockUsed_ = 0;
};

}  // namespace storage::format::in_place
