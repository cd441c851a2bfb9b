#include "format/in_place_commit.h"

#include "format/file.h"
#include "format/in_place_committer.h"

#include "winapi/errors.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace storage::format {

namespace in_place {

void Committer::Apply(const Header& header) {
    fat_.ApplyTo(layout_.fat, fatSectors_.size() * slotsPerSector_);
    miniFat_.ApplyTo(layout_.miniFat, miniFatChain_.size() * slotsPerSector_);
    layout_.miniFat.SetChain(miniFatChain_);
    entries_.ApplyTo(layout_.entries, directoryChain_.size() * entriesPerSector_);
    layout_.entries.SetChain(directoryChain_);
    layout_.header = header;
    layout_.fatSectors = std::move(fatSectors_);
    layout_.difatSectors = std::move(difatSectors_);
    layout_.miniFatSectors = std::move(miniFatChain_);
    layout_.directorySectors = std::move(directoryChain_);
    layout_.miniStreamSectors = miniStream_;
    layout_.miniStreamSize = miniStreamSize_;

    auto mark = [](std::vector<bool>& used, const std::vector<uint32_t>& ids, bool value) {
        if (ids.empty()) {
            return;
        }
        const uint32_t highest = *std::max_element(ids.begin(), ids.end());
        if (highest >= used.size()) {
            used.resize(size_t{highest} + 1, false);
        }
        for (uint32_t id : ids) {
            used[id] = value;
        }
    };
    auto lowest = [](const std::vector<uint32_t>& ids, uint32_t bound) {
        for (uint32_t id : ids) {
            bound = std::min(bound, id);
        }
        return bound;
    };
    mark(layout_.sectorUsed, freedSectors_, false);
    mark(layout_.sectorUsed, allocatedSectors_, true);
    layout_.usedSectorCount += allocatedSectors_.size();
    layout_.usedSectorCount -= freedSectors_.size();
    layout_.firstFreeSector = lowest(freedSectors_, nextSector_);
    layout_.miniSectorCount = std::max(layout_.miniSectorCount, miniSectorCount_);
    if (layout_.lazy) {
        for (uint32_t miniSector : allocatedMiniSectors_) {
            layout_.freeMiniSectors.MarkUsed(miniSector);
        }
        for (uint32_t miniSector : freedMiniSectors_) {
            layout_.freeMiniSectors.MarkFree(miniSector);
        }
    } else {
        layout_.miniSectorUsed.resize(layout_.miniSectorCount, false);
        mark(layout_.miniSectorUsed, freedMiniSectors_, false);
        mark(layout_.miniSectorUsed, allocatedMiniSectors_, true);
        layout_.firstFreeMiniSector = lowest(freedMiniSectors_, nextMiniSector_);
    }
    if (layout_.entryUsedKnown) {
        mark(layout_.entryUsed, releasedEntries_, false);
        mark(layout_.entryUsed, allocatedEntries_, true);
        layout_.firstFreeEntry = lowest(reusableEntries_, nextEntry_);
    }
    if (layout_.lazy) {
        // What the reading of further elements checks against: the content
        // as this commit leaves it.
        mark(layout_.sectorTaken, freedSectors_, false);
        mark(layout_.sectorTaken, allocatedSectors_, true);
        mark(layout_.miniSectorTaken, freedMiniSectors_, false);
        mark(layout_.miniSectorTaken, allocatedMiniSectors_, true);
        mark(layout_.entryTaken, releasedEntries_, false);
        mark(layout_.entryTaken, allocatedEntries_, true);
        layout_.entryTaken.resize(std::max(layout_.entryTaken.size(), layout_.entries.size()), false);
    }

    for (Element* element : maintainedStorages_) {
        element->SetSiblingTreeMaintained(true);
    }
    // Rewritten streams read from where they now lie, which frees the bytes
    // they held in memory; every changed element matches its entry. One pass
    // over the elements, from the last: a stream's new content marks it
    // changed while the storages above it still carry their marks, so the
    // mark goes no further than the stream, whose marks are then cleared.
    layout_.image->SetMiniStreamSectors(layout_.miniStreamSectors);
    size_t stream = rewritten_.size();
    for (size_t at = changed_.size(); at-- > 0;) {
        Element* element = changed_[at];
        if (stream > 0 && rewritten_[stream - 1].element == element) {
            const RewrittenStream& rewritten = rewritten_[--stream];
            const uint64_t size = element->Content().Size();
            const uint32_t index = layout_.image->AddStream(
                rewritten.mini,
                std::span<const uint32_t>(rewrittenChains_).subspan(rewritten.chainStart, rewritten.chainLength));
            element->MutableContent() = StreamContent(layout_.image, index, size);
        }
        element->MarkWritten(changedIds_[at]);
    }
}

HRESULT Committer::Run() {
    CollectChangedElements();
    if (changed_.empty()) {
        return S_OK;
    }
    PlanChanged();
    DescribeChanged();
    UpdateRootEntry();
    PlaceChainedTables();
    PlaceFatAndDifat();
    const Header header = NewHeader();
    WriteQueued();
    Synchronise();

    uint8_t headerBytes[kHeaderSize];
    SerializeHeader(header, headerBytes);
    if (const HRESULT hr = WriteAllAt(descriptor_, 0, headerBytes, kHeaderSize); FAILED(hr)) {
        return hr;
    }
    // The header names the new content: it is the file's now, whatever follows.
    Apply(header);
    if (::fdatasync(descriptor_) != 0) {
        return errno == ENOSPC || errno == EDQUOT ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
    }
    return S_OK;
}

}  // namespace in_place

HRESULT CommitInPlace(int descriptor, Tree& tree) {
    if (tree.Layout() == nullptr) {
        return E_UNEXPECTED;
    }
    try {
        in_place::Committer committer(descriptor, tree);
        return committer.Run();
    } catch (const in_place::CommitFailure& failure) {
        return failure.hr;
    } catch (const TableReadFailure& failure) {
        return failure.hr;
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
}

bool ShouldCompact(const FileLayout& layout) {
    // Amortised: a file is written anew only once it is more than half free
    // space, so the cost of rewriting it is spread over the commits that
    // freed that space.
    const uint64_t unused = layout.UnusedSectorCount();
    return unused > 256 && unused > layout.usedSectorCount;
}

}  // namespace storage::format
