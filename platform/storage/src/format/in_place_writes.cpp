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

void Committer::Queue(uint64_t offset, const uint8_t* bytes, size_t count) {
    writes_.push_back(PendingWrite{offset, std::vector<uint8_t>(bytes, bytes + count)});
}

// Adjacent pieces (the mini sectors of a stream, consecutive table sectors)
// go out in one write.
void Committer::WriteQueued() {
    std::sort(writes_.begin(), writes_.end(),
              [](const PendingWrite& a, const PendingWrite& b) { return a.offset < b.offset; });
    std::vector<uint8_t> run;
    uint64_t runStart = 0;
    auto flush = [&]() {
        if (run.empty()) {
            return;
        }
        if (const HRESULT hr = WriteAllAt(descriptor_, runStart, run.data(), run.size()); FAILED(hr)) {
            throw CommitFailure{hr};
        }
        run.clear();
    };
    for (const PendingWrite& write : writes_) {
        if (run.empty() || write.offset != runStart + run.size()) {
            flush();
            runStart = write.offset;
        }
        run.insert(run.end(), write.bytes.begin(), write.bytes.end());
    }
    flush();
}

void Committer::Synchronise() {
    if (::fdatasync(descriptor_) != 0) {
        throw CommitFailure{errno == ENOSPC || errno == EDQUOT ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT};
    }
}

}  // namespace storage::format::in_place
