#include "file_errors.h"

#include "posix_paths.h"

#include "winapi/errors.h"

#include <cerrno>

namespace winapi::files {

namespace {

// The platform tells a missing file (its folder exists) from a missing path.
DWORD MissingPathError(const std::string& posix) {
    if (!posix.empty() && IsFolder(ParentOf(posix))) return ERROR_FILE_NOT_FOUND;
    return ERROR_PATH_NOT_FOUND;
}

}  // namespace

BOOL Fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

DWORD ErrorFor(int err, const std::string& posix) {
    if (err == ENOENT) return MissingPathError(posix);
    if (err == ENOTDIR) return ERROR_PATH_NOT_FOUND;
    return Win32ErrorFromErrno(err);
}

BOOL FailWithErrno(const std::string& posix) { return Fail(ErrorFor(errno, posix)); }

}  // namespace winapi::files
