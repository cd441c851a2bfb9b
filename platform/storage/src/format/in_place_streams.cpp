// A changed stream's content written by an in-place commit into fresh
// sectors or mini sectors, the chain it held before freed.
#include "format/in_place_committer.h"

#include "format/file.h"
#include "format/stream_content.h"
#include "winapi/errors.h"

#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace storage::format::in_place {

void Committer::RewriteStream(Element& element, DirectoryEntry* entry) {
    if (element.EntryId() != kNoEntry) {
        const DirectoryEntry& old = layout_.entries[element.EntryId()];
        const uint64_t oldSize = layout_.StreamSize(old);
        if (static_cast<ElementType>(old.type) == ElementType::Stream && oldSize > 0) {
            FreeChain(old.startSector, oldSize < kMiniStreamCutoff);
        }
    }
    const StreamContent& content = element.Content();
    const uint64_t size = content.Size();
    if (layout_.header.majorVersion == kVersion3 && size > 0xFFFFFFFFu) {
        throw CommitFailure{STG_E_MEDIUMFULL};
    }
    entry->size = size;
    if (size == 0) {
        entry->startSector = kEndOfChain;
        return;
    }
    auto read = [&content](uint64_t offset, uint8_t* out, size_t count) {
        size_t got = 0;
        if (const HRESULT hr = content.Read(offset, out, count, &got); FAILED(hr)) {
            throw CommitFailure{hr};
        }
        std::memset(out + got, 0, count - got);
    };
    const bool mini = size < kMiniStreamCutoff;
    const size_t count = static_cast<size_t>(mini ? CeilDiv(size, kMiniSectorSize) : CeilDiv(size, sectorSize_));
    // The chain goes after the others this commit rewrote, in one vector.
    const size_t chainStart = rewrittenChains_.size();
    for (size_t i = 0; i < count; ++i) {
        rewrittenChains_.push_back(mini ? AllocateMiniSector() : AllocateSector());
    }
    const std::span<const uint32_t> chain(rewrittenChains_.data() + chainStart, count);
    if (mini) {
        for (size_t i = 0; i < count; ++i) {
            miniFat_.Set(chain[i], i + 1 < count ? chain[i + 1] : kEndOfChain);
        }
        // Runs of mini sectors that lie one after another in the file are
        // read straight into the queue, a run at a time.
        for (size_t first = 0; first < count;) {
            size_t end = first + 1;
            while (end < count && MiniSectorOffset(chain[end]) == MiniSectorOffset(chain[end - 1]) + kMiniSectorSize) {
                ++end;
            }
            const size_t bytes = (end - first) * kMiniSectorSize;
            read(uint64_t{first} * kMiniSectorSize, QueueSpace(MiniSectorOffset(chain[first]), bytes), bytes);
            first = end;
        }
    } else {
        for (size_t i = 0; i < count; ++i) {
            fat_.Set(chain[i], i + 1 < count ? chain[i + 1] : kEndOfChain);
        }
        // Runs of adjacent sectors go out in one write each, at most 1 MiB.
        constexpr size_t kMaxRun = size_t{1} << 20;
        std::vector<uint8_t> buffer;
        size_t first = 0;
        while (first < chain.size()) {
            size_t end = first + 1;
            while (end < chain.size() && chain[end] == chain[end - 1] + 1 &&
                   (end - first + 1) * sectorSize_ <= kMaxRun) {
                ++end;
            }
            buffer.resize((end - first) * sectorSize_);
            read(uint64_t{first} * sectorSize_, buffer.data(), buffer.size());
            if (const HRESULT hr = WriteAllAt(descriptor_, SectorOffset(chain[first]), buffer.data(), buffer.size());
                FAILED(hr)) {
                throw CommitFailure{hr};
            }
            first = end;
        }
    }
    entry->startSector = chain.front();
    rewritten_.push_back(RewrittenStream{&element, mini, chainStart, count});
}

}  // namespace storage::format::in_place
