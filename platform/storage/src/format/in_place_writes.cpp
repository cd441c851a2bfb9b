// The writes of an in-place commit: queued, sorted and joined where they
// are adjacent, then synchronised to disk before the header is written.
#include "format/in_place_committer.h"

#include "format/file.h"
#include "winapi/errors.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace storage::format::in_place {

uint8_t* Committer::QueueSpace(uint64_t offset, size_t count) {
    // A piece right after the one before (the mini sectors of the streams of
    // a new file, laid out one after another) joins it: one buffer, not one
    // for each 64 bytes.
    if (writes_.empty() || writes_.back().offset + writes_.back().bytes.size() != offset) {
        writes_.push_back(PendingWrite{offset, {}});
    }
    std::vector<uint8_t>& bytes = writes_.back().bytes;
    bytes.resize(bytes.size() + count);
    return bytes.data() + bytes.size() - count;
}

void Committer::Queue(uint64_t offset, const uint8_t* bytes, size_t count) {
    std::memcpy(QueueSpace(offset, count), bytes, count);
}

// Adjacent pieces (the mini sectors of a stream, consecutive table sectors)
// go out in one write; a piece alone, as Queue joined it, goes out from its
// own buffer, not copied once more.
void Committer::WriteQueued() {
    std::sort(writes_.begin(), writes_.end(),
              [](const PendingWrite& a, const PendingWrite& b) { return a.offset < b.offset; });
    auto write = [this](uint64_t offset, const std::vector<uint8_t>& bytes) {
        if (const HRESULT hr = WriteAllAt(descriptor_, offset, bytes.data(), bytes.size()); FAILED(hr)) {
            throw CommitFailure{hr};
        }
    };
    std::vector<uint8_t> run;
    for (size_t first = 0; first < writes_.size();) {
        size_t end = first + 1;
        size_t size = writes_[first].bytes.size();
        while (end < writes_.size() && writes_[end].offset == writes_[first].offset + size) {
            size += writes_[end++].bytes.size();
        }
        if (end == first + 1) {
            write(writes_[first].offset, writes_[first].bytes);
        } else {
            run.clear();
            run.reserve(size);
            for (size_t at = first; at < end; ++at) {
                run.insert(run.end(), writes_[at].bytes.begin(), writes_[at].bytes.end());
            }
            write(writes_[first].offset, run);
        }
        first = end;
    }
}

void Committer::Synchronise() {
    if (::fdatasync(descriptor_) != 0) {
        throw CommitFailure{errno == ENOSPC || errno == EDQUOT ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT};
    }
}

}  // namespace storage::format::in_place
