// The last error the file functions set: the platform's codes for an errno,
// with a missing file told from a missing folder on its way.
#pragma once

#include "winapi/types.h"

#include <string>

namespace winapi::files {

// Sets `code` as the last error; FALSE.
BOOL Fail(DWORD code);
// The platform's code for `err` met on `posix`: ERROR_FILE_NOT_FOUND when
// only the last element is missing, ERROR_PATH_NOT_FOUND when a folder on
// the way is.
DWORD ErrorFor(int err, const std::string& posix);
// Fail(ErrorFor(errno, posix)).
BOOL FailWithErrno(const std::string& posix);

}  // namespace winapi::files
