// Telling that an open compound file still holds the content it held at an
// earlier point, perhaps in an earlier open of it: for a caller that read
// streams in one open and, in a later one, wants to rely on what it read
// rather than read it again. The mark is the one the library trusts when it
// takes a closed file's tree back for a new open (the same file, of the
// same size and times, no commit counted for it since by any process of
// the session), taken only while the open tree holds no change that the
// file does not.
#pragma once

#include "storage/storage.h"

#include <cstdint>

namespace storage {

// Opaque to callers: compared, never looked into.
struct ContentMark {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNanoseconds = 0;
    int64_t changedNanoseconds = 0;
    uint64_t commits = 0;

    bool operator==(const ContentMark&) const = default;
};

// The mark of the content that `root`, the root storage of a file this
// library opened, reads now. S_OK: `mark` is set, and `root` reads exactly
// the file's committed content. S_FALSE (`mark` not set): that cannot be
// told - the tree holds changes not committed yet (or a failed commit's),
// or the session's commit counts cannot be had. E_NOINTERFACE for a storage
// of another library or one below the root, STG_E_REVERTED for one no
// longer valid.
//
// Two marks of one file compare equal when nothing was committed to it in
// between (by this process or another of the session; a writer outside the
// library changes its times): what was read from `root` under the first is
// still what `root` reads under the second.
// Cost: an fstat and a read of a shared counter.
HRESULT MarkContent(IStorage* root, ContentMark* mark);

}  // namespace storage
