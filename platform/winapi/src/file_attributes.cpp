// The attributes of files and folders (GetFileAttributesW,
// SetFileAttributesW).
#include "file_attributes.h"

#include "file_errors.h"
#include "posix_paths.h"

#include "winapi/files.h"
#include "winapi/path_mapping.h"

#include <cerrno>

namespace winapi::files {

bool IsReadOnly(const struct stat& st) { return !S_ISDIR(st.st_mode) && (st.st_mode & 0222) == 0; }

DWORD AttributesOf(const struct stat& st, const std::string& name) {
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (IsReadOnly(st)) attributes |= FILE_ATTRIBUTE_READONLY;
    if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes;
}

}  // namespace winapi::files

using namespace winapi;
using namespace winapi::files;

DWORD WINAPI GetFileAttributesW(LPCWSTR path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string posix = ToPosixPath(path);
    struct stat st;
    if (::stat(posix.c_str(), &st) != 0) {
        SetLastError(ErrorFor(errno, posix));
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st, LastElement(posix));
}

BOOL WINAPI SetFileAttributesW(LPCWSTR path, DWORD attributes) {
    if (!path) return Fail(ERROR_INVALID_PARAMETER);
    std::string posix = ToPosixPath(path);
    struct stat st;
    if (::stat(posix.c_str(), &st) != 0) return FailWithErrno(posix);
    if (S_ISDIR(st.st_mode)) return TRUE;  // read-only means nothing on a folder
    mode_t mode = st.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(0222);
    else if ((mode & 0222) == 0)
        mode |= S_IWUSR;
    if (mode != (st.st_mode & 07777) && ::chmod(posix.c_str(), mode) != 0) return FailWithErrno(posix);
    return TRUE;
}
