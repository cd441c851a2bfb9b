// The local copy of a file as a check-in finds it in the view folder.
//
// The copy is opened below the view folder one name at a time, none of them
// followed when it is a symbolic link (O_NOFOLLOW): a copy replaced by a
// link, or a folder of the view replaced by one, is refused, so a check-in
// never stores what lies outside the view. Whether the copy changed is told
// by its size and then by a digest of its contents against the stored
// version's, both read as streams: a file of any size costs a fixed amount
// of memory.
#pragma once

#include "unlock_plan.h"

#include "winapi/errors.h"
#include "winapi/types.h"
#include "winapi/unique_fd.h"

#include <cstdint>
#include <string>

namespace vaultdb {
class Database;
}

namespace brevanne {

struct LocalCopy {
    enum class State {
        kMissing,     // no file there
        kRefused,     // a symbolic link on the way, or no regular file
        kUnreadable,  // it cannot be opened or read
        kEmpty,       // empty, where the vault holds contents
        kSame,        // as the latest version holds it
        kChanged,
    };
    State state = State::kMissing;
    HRESULT failure = S_OK;  // kUnreadable: why, the system's error (HRESULT_FROM_WIN32)
    winapi::UniqueFd fd;     // open while it may be stored
    double modifiedUtc = 0;  // its last-write time, the new version's stored time
    int64_t size = 0;
};

// The copy of `document` in the view folder `viewPath` (the system's path
// form), compared with the latest version the plan read.
LocalCopy ExamineLocalCopy(vaultdb::Database& database, const std::u16string& viewPath,
                           const PlannedDocument& document);

// Whether the copy holds what version `version` of the document holds now:
// the same size and digest. False when either cannot be read. Leaves the
// copy's offset anywhere.
bool SameAsStored(vaultdb::Database& database, const LocalCopy& copy, LONG documentId, LONG version);

}  // namespace brevanne
