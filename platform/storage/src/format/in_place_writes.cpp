// The writes of an in-place commit: queued, sorted and joined where they
// are adjacent, then synchronised to disk before the header is written.
#include "format/in_place_committer.h"

#include "format/file.h"
#include "winapi/errors.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace storage::format::in_place {

void Committer::AddPendingWrite(uint64_t offset, const uint8_t* data, size_t count) {
    if (!writes_.empty()) {
        PendingWrite& last = writes_.back();
        if (last.offset + last.size == offset && last.data + last.size == data) {
            last.size += count;
            return;
        }
    }
    writes_.push_back(PendingWrite{offset, data, count});
}

uint8_t* Committer::QueueSpace(uint64_t offset, size_t count) {
    // Pieces queued one after another (the mini sectors of the streams of a
    // new file, laid out in turn) mostly lie one after another in a block
    // too, and join into one piece. Once kQueuedBlocks are full the queue is
    // written out and its blocks used again: the bytes go to the kernel
    // while the caches still hold them, and a commit of a large file takes
    // 1 MiB of fresh memory rather than the file's size. Every queued piece
    // lies in space the committed content does not use, so when it reaches
    // the file does not matter before the header names it.
    constexpr size_t kBlockSize = size_t{256} << 10;
    constexpr size_t kQueuedBlocks = 4;
    if (blocks_.empty() || blockUsed_ + count > blocks_[block_].size) {
        size_t next = blocks_.empty() ? 0 : block_ + 1;
        if (next == kQueuedBlocks) {
            WriteQueued();
            next = 0;
        }
        if (next == blocks_.size()) {
            blocks_.emplace_back();
        }
        QueueBlock& block = blocks_[next];
        if (block.size < count) {
            block.size = std::max(count, kBlockSize);
            block.bytes = std::make_unique_for_overwrite<uint8_t[]>(block.size);
        }
        block_ = next;
        blockUsed_ = 0;
    }
    uint8_t* space = blocks_[block_].bytes.get() + blockUsed_;
    blockUsed_ += count;
    AddPendingWrite(offset, space, count);
    return space;
}

// Pieces that follow one another in the file (the mini sectors of the
// streams, consecutive table sectors) go out in one gathered write, never
// copied together.
void Committer::WriteQueued() {
    std::sort(writes_.begin(), writes_.end(),
              [](const PendingWrite& a, const PendingWrite& b) { return a.offset < b.offset; });
    std::vector<WritePiece> run;
    for (size_t first = 0; first < writes_.size();) {
        run.clear();
        uint64_t end = writes_[first].offset;
        size_t at = first;
        for (; at < writes_.size() && writes_[at].offset == end; ++at) {
            run.push_back(WritePiece{writes_[at].data, writes_[at].size});
            end += writes_[at].size;
        }
        if (const HRESULT hr = WritePiecesAt(descriptor_, writes_[first].offset, run.data(), run.size()); FAILED(hr)) {
            throw CommitFailure{hr};
        }
        first = at;
    }
    writes_.clear();
}

void Committer::Synchronise() {
    if (::fdatasync(descriptor_) != 0) {
        throw CommitFailure{errno == ENOSPC || errno == EDQUOT ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT};
    }
}

}  // namespace storage::format::in_place
