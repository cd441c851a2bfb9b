// Folders and files by name: creation, removal, deletion, moves, copies
// and the access check.
#include "file_attributes.h"
#include "file_errors.h"
#include "posix_paths.h"

#include "winapi/errors.h"
#include "winapi/files.h"
#include "winapi/path_mapping.h"
#include "winapi/save_file.h"
#include "winapi/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace winapi::files {

namespace {

// Copies the file `source` (already checked) to `target` as one save, so
// the target appears whole or not at all. Returns ERROR_SUCCESS or the Win32
// error; ERROR_FILE_EXISTS when `replace` is false and the target exists.
DWORD CopyWhole(const std::string& source, const std::string& target, bool replace) {
    UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!in) return ErrorFor(errno, source);
    struct stat st;
    if (::fstat(in.Get(), &st) != 0 || S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
    // The copy keeps the source's permissions (its read-only attribute) and
    // times, as the platform's copy does.
    SaveFile out;
    SaveFile::Options options;
    options.mode = st.st_mode & 07777;
    options.marker = ".copy-";
    if (int err = out.Create(target, options)) return err == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFor(err, target);
    std::vector<char> chunk(1 << 16);
    for (;;) {
        ssize_t got = ::read(in.Get(), chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Win32ErrorFromErrno(errno);
        if (got == 0) break;
        if (int err = out.Write(chunk.data(), static_cast<size_t>(got))) return Win32ErrorFromErrno(err);
    }
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.fd(), times);
    int err = out.Commit(replace ? SaveFile::Placement::kReplace : SaveFile::Placement::kMustNotExist);
    if (err == EEXIST && !out.IsPlaced()) return ERROR_FILE_EXISTS;
    return err == 0 ? ERROR_SUCCESS : ErrorFor(err, target);
}

}  // namespace

}  // namespace winapi::files

using namespace winapi;
using namespace winapi::files;

BOOL WINAPI CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
    if (!path) return Fail(ERROR_INVALID_PARAMETER);
    std::string posix = ToPosixPath(path);
    if (::mkdir(posix.c_str(), 0777) == 0) return TRUE;
    if (errno == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);
    return FailWithErrno(posix);
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR path) {
    if (!path) return Fail(ERROR_INVALID_PARAMETER);
    std::string posix = ToPosixPath(path);
    if (::rmdir(posix.c_str()) == 0) return TRUE;
    if (errno == ENOTDIR) {
        struct stat st;
        if (::stat(posix.c_str(), &st) == 0) return Fail(ERROR_DIRECTORY);
    }
    if (errno == EEXIST) return Fail(ERROR_DIR_NOT_EMPTY);
    return FailWithErrno(posix);
}

BOOL WINAPI DeleteFileW(LPCWSTR path) {
    if (!path) return Fail(ERROR_INVALID_PARAMETER);
    std::string posix = ToPosixPath(path);
    struct stat st;
    if (::lstat(posix.c_str(), &st) != 0) return FailWithErrno(posix);
    if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && IsReadOnly(st))) return Fail(ERROR_ACCESS_DENIED);
    if (::unlink(posix.c_str()) != 0) return FailWithErrno(posix);
    return TRUE;
}

BOOL WINAPI MoveFileExW(LPCWSTR existingName, LPCWSTR newName, DWORD flags) {
    if (!existingName || !newName) return Fail(ERROR_INVALID_PARAMETER);
    const bool replace = flags & MOVEFILE_REPLACE_EXISTING;
    std::string source = ToPosixPath(existingName);
    std::string target = ToPosixPath(newName);
    struct stat sourceStat, targetStat;
    if (::lstat(source.c_str(), &sourceStat) != 0) return FailWithErrno(source);
    const bool sourceIsFolder = S_ISDIR(sourceStat.st_mode);
    // Renaming a file onto itself (another spelling of the same name) is not
    // a clash.
    bool sameFile = false;
    if (::lstat(target.c_str(), &targetStat) == 0) {
        sameFile = sourceStat.st_dev == targetStat.st_dev && sourceStat.st_ino == targetStat.st_ino;
        if (!sameFile) {
            if (!replace) return Fail(ERROR_ALREADY_EXISTS);
            if (sourceIsFolder || S_ISDIR(targetStat.st_mode) || IsReadOnly(targetStat))
                return Fail(ERROR_ACCESS_DENIED);
        }
    }
    int err = replace || sameFile ? (::rename(source.c_str(), target.c_str()) == 0 ? 0 : errno)
                                  : winapi::RenameNoReplace(source, target);
    if (err == EXDEV) {
        if (sourceIsFolder || !(flags & MOVEFILE_COPY_ALLOWED)) return Fail(ERROR_NOT_SAME_DEVICE);
        DWORD copied = CopyWhole(source, target, replace);
        if (copied == ERROR_FILE_EXISTS) return Fail(ERROR_ALREADY_EXISTS);
        if (copied != ERROR_SUCCESS) return Fail(copied);
        if (::unlink(source.c_str()) != 0) return FailWithErrno(source);
        err = 0;
    }
    if (err == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    if (err == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);  // the source exists: the target's folder is missing
    if (err != 0) return Fail(ErrorFor(err, target));
    if (flags & MOVEFILE_WRITE_THROUGH) {
        winapi::FlushFolder(ParentOf(target));
        winapi::FlushFolder(ParentOf(source));
    }
    return TRUE;
}

BOOL WINAPI MoveFileW(LPCWSTR existingName, LPCWSTR newName) {
    return MoveFileExW(existingName, newName, MOVEFILE_COPY_ALLOWED);
}

BOOL WINAPI CopyFileW(LPCWSTR existingName, LPCWSTR newName, BOOL failIfExists) {
    if (!existingName || !newName) return Fail(ERROR_INVALID_PARAMETER);
    std::string source = ToPosixPath(existingName);
    std::string target = ToPosixPath(newName);
    struct stat sourceStat, targetStat;
    if (::stat(source.c_str(), &sourceStat) != 0) return FailWithErrno(source);
    if (S_ISDIR(sourceStat.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (::stat(target.c_str(), &targetStat) == 0) {
        if (failIfExists) return Fail(ERROR_FILE_EXISTS);
        if (S_ISDIR(targetStat.st_mode) || IsReadOnly(targetStat)) return Fail(ERROR_ACCESS_DENIED);
        if (sourceStat.st_dev == targetStat.st_dev && sourceStat.st_ino == targetStat.st_ino)
            return Fail(ERROR_SHARING_VIOLATION);  // a file cannot be copied onto itself
    }
    DWORD result = CopyWhole(source, target, !failIfExists);
    return result == ERROR_SUCCESS ? TRUE : Fail(result);
}

int _waccess(LPCWSTR path, int mode) {
    if (!path || (mode & ~6) != 0) {
        errno = EINVAL;
        return -1;
    }
    std::string posix = ToPosixPath(path);
    struct stat st;
    if (::stat(posix.c_str(), &st) != 0) return -1;  // errno from stat: ENOENT, ENOTDIR, ...
    if ((mode & 2) && IsReadOnly(st)) {
        errno = EACCES;
        return -1;
    }
    // Beyond the attribute, the account's real rights count too.
    int wanted = ((mode & 2) ? W_OK : 0) | ((mode & 4) ? R_OK : 0);
    if (wanted != 0 && ::access(posix.c_str(), wanted) != 0) return -1;
    return 0;
}
