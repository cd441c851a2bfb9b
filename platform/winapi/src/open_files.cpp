// Open files as kernel handles: creating and opening, reading and writing,
// the file pointer, size, end, flush and times.
#include "file_attributes.h"
#include "file_errors.h"
#include "file_times.h"

#include "winapi/errors.h"
#include "winapi/files.h"
#include "winapi/handles.h"
#include "winapi/path_mapping.h"
#include "winapi/regular_file.h"
#include "winapi/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

namespace winapi::files {

namespace {

class OpenFile : public KernelObject {
public:
    OpenFile(int fd, bool canRead, bool canWrite) : fd_(fd), canRead_(canRead), canWrite_(canWrite) {}
    ~OpenFile() override { ::close(fd_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return fd_; }
    bool canRead() const { return canRead_; }
    bool canWrite() const { return canWrite_; }

private:
    int fd_;  // Owned.
    bool canRead_;
    bool canWrite_;
};

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Moves the file pointer; false with the last error set.
bool MoveFilePointer(const OpenFile& file, int64_t distance, DWORD method, bool fitIn32Bits, int64_t* position) {
    int64_t base = 0;
    if (method == FILE_CURRENT) {
        base = ::lseek(file.fd(), 0, SEEK_CUR);
    } else if (method == FILE_END) {
        struct stat st;
        base = ::fstat(file.fd(), &st) == 0 ? st.st_size : -1;
    } else if (method != FILE_BEGIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (base < 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    int64_t target = 0;
    if (__builtin_add_overflow(base, distance, &target) || (fitIn32Bits && target >= 0xFFFFFFFFLL)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return false;
    }
    if (::lseek(file.fd(), target, SEEK_SET) < 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    *position = target;
    return true;
}

}  // namespace

}  // namespace winapi::files

using namespace winapi;
using namespace winapi::files;

HANDLE WINAPI CreateFileW(LPCWSTR path, DWORD desiredAccess, DWORD, LPSECURITY_ATTRIBUTES, DWORD creationDisposition,
                          DWORD flagsAndAttributes, HANDLE) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const bool canRead = desiredAccess & (GENERIC_READ | GENERIC_ALL);
    const bool canWrite = desiredAccess & (GENERIC_WRITE | GENERIC_ALL);
    const DWORD disposition = creationDisposition;
    const bool knownDisposition = disposition >= CREATE_NEW && disposition <= TRUNCATE_EXISTING;
    if (!knownDisposition || (disposition == TRUNCATE_EXISTING && !canWrite)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const bool mayCreate = disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    const bool mayOpen = disposition != CREATE_NEW;
    const bool truncate = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;

    std::string posix = ToPosixPath(path);
    struct stat st;
    if (::stat(posix.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        if (mayOpen && (canWrite || truncate) && IsReadOnly(st)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
    }

    const int access = canWrite ? (canRead ? O_RDWR : O_WRONLY) : O_RDONLY;
    const int base = access | O_CLOEXEC | O_NOCTTY;  // for a new file
    const mode_t newMode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    int fd = -1;
    bool existed = false;
    // Create-or-open races with other processes: retry until one of the two
    // opens decides.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        if (mayCreate) {
            fd = ::open(posix.c_str(), base | O_CREAT | O_EXCL, newMode);
            if (fd >= 0) break;
            if (errno != EEXIST) break;
            if (!mayOpen) {
                SetLastError(ERROR_FILE_EXISTS);
                return INVALID_HANDLE_VALUE;
            }
        }
        // A FIFO or device at the name is no file: the open must not wait
        // for a writer, nor truncate what is refused.
        UniqueFd existing;
        if (const int error = OpenRegularFile(posix, access | (truncate ? O_TRUNC : 0), existing)) {
            errno = error;
        } else {
            fd = existing.Release();
            existed = true;
            break;
        }
        if (errno != ENOENT || !mayCreate) break;
    }
    if (fd < 0) {
        SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : ErrorFor(errno, posix));
        return INVALID_HANDLE_VALUE;
    }
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = RegisterHandle(std::make_shared<OpenFile>(fd, canRead, canWrite));
    SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                         : ERROR_SUCCESS);
    return handle;
}

BOOL WINAPI ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, LPDWORD bytesRead, LPOVERLAPPED overlapped) {
    if (bytesRead) *bytesRead = 0;
    auto file = LookupHandleAs<OpenFile>(handle);
    if (!file) return FALSE;
    if (!buffer && toRead > 0) return Fail(ERROR_INVALID_PARAMETER);
    if (!file->canRead()) return Fail(ERROR_ACCESS_DENIED);
    if (overlapped) {
        off_t offset = static_cast<off_t>((static_cast<uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset);
        if (::lseek(file->fd(), offset, SEEK_SET) < 0) return Fail(Win32ErrorFromErrno(errno));
    }
    char* out = static_cast<char*>(buffer);
    DWORD total = 0;
    while (total < toRead) {
        ssize_t got = ::read(file->fd(), out + total, toRead - total);
        if (got < 0) {
            if (errno == EINTR) continue;
            if (bytesRead) *bytesRead = total;
            return Fail(Win32ErrorFromErrno(errno));
        }
        if (got == 0) break;
        total += static_cast<DWORD>(got);
    }
    if (bytesRead) *bytesRead = total;
    return TRUE;
}

BOOL WINAPI WriteFile(HANDLE handle, LPCVOID buffer, DWORD toWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped) {
    if (bytesWritten) *bytesWritten = 0;
    auto file = LookupHandleAs<OpenFile>(handle);
    if (!file) return FALSE;
    if (!buffer && toWrite > 0) return Fail(ERROR_INVALID_PARAMETER);
    if (!file->canWrite()) return Fail(ERROR_ACCESS_DENIED);
    if (overlapped) {
        off_t offset = static_cast<off_t>((static_cast<uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset);
        if (::lseek(file->fd(), offset, SEEK_SET) < 0) return Fail(Win32ErrorFromErrno(errno));
    }
    if (!WriteAll(file->fd(), static_cast<const char*>(buffer), toWrite)) return Fail(Win32ErrorFromErrno(errno));
    if (bytesWritten) *bytesWritten = toWrite;
    return TRUE;
}

DWORD WINAPI SetFilePointer(HANDLE handle, LONG distance, PLONG distanceHigh, DWORD moveMethod) {
    auto file = LookupHandleAs<OpenFile>(handle);
    if (!file) return INVALID_SET_FILE_POINTER;
    int64_t move = distance;
    if (distanceHigh)
        move = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                    static_cast<uint32_t>(distance));
    int64_t position = 0;
    if (!MoveFilePointer(*file, move, moveMethod, !distanceHigh, &position)) return INVALID_SET_FILE_POINTER;
    if (distanceHigh) *distanceHigh = static_cast<LONG>(position >> 32);
    DWORD low = static_cast<DWORD>(position);
    if (low == INVALID_SET_FILE_POINTER) SetLastError(NO_ERROR);
    return low;
}

BOOL WINAPI SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD moveMethod) {
    auto file = LookupHandleAs<OpenFile>(handle);
    if (!file) return FALSE;
    int64_t position = 0;
    if (!MoveFilePointer(*file, distance.QuadPart, moveMethod, false, &position)) return FALSE;
    if (newPosition) newPosition->QuadPart = position;
    return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
    auto file = LookupHandleAs<OpenFile>(handle);
    if (!file) return INVALID_FILE_SIZE;
    struct stat st;
    if (::fstat(file->fd(), &st) != 0) {
        SetLastErrorFromErrno(errno);
        return INVALID_FILE_SIZE;
    }
    uint64_t size = static_cast<uint64_t>(st.st_size);
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
    DWORD low = static_cast<DWORD>(size);
    if (low == INVALID_FILE_SIZE) SetLastError(NO_ERROR);
    return low;
}

BOOL WINAPI GetFileSizeEx(HANDLE handle, LARGE_INTEGER* size) {
    auto file = LookupHandleAs<OpenFile>(handle);
    if (!file) return FALSE;
    if (!size) return Fail(ERROR_INVALID_PARAMETER);
    struct stat st;
    if (::fstat(file->fd(), &st) != 0) return Fail(Win32ErrorFromErrno(errno));
    size->QuadPart = st.st_size;
    return TRUE;
}

BOOL WINAPI SetEndOfFile(HANDLE handle) {
    auto file = LookupHandleAs<OpenFile>(handle);
    if (!file) return FALSE;
    if (!file->canWrite()) return Fail(ERROR_ACCESS_DENIED);
    off_t position = ::lseek(file->fd(), 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(file->fd(), position) != 0) return Fail(Win32ErrorFromErrno(errno));
    return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE handle) {
    auto file = LookupHandleAs<OpenFile>(handle);
    if (!file) return FALSE;
    if (!file->canWrite()) return Fail(ERROR_ACCESS_DENIED);
    if (::fsync(file->fd()) != 0) return Fail(Win32ErrorFromErrno(errno));
    return TRUE;
}

BOOL WINAPI GetFileTime(HANDLE handle, LPFILETIME creationTime, LPFILETIME lastAccessTime, LPFILETIME lastWriteTime) {
    auto file = LookupHandleAs<OpenFile>(handle);
    if (!file) return FALSE;
    struct statx stx;
    if (::statx(file->fd(), "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &stx) != 0)
        return Fail(Win32ErrorFromErrno(errno));
    auto convert = [](const statx_timestamp& t) { return ToFileTime(t.tv_sec, t.tv_nsec); };
    if (creationTime) *creationTime = CreationTimeOf(stx);
    if (lastAccessTime) *lastAccessTime = convert(stx.stx_atime);
    if (lastWriteTime) *lastWriteTime = convert(stx.stx_mtime);
    return TRUE;
}

BOOL WINAPI SetFileTime(HANDLE handle, const FILETIME*, const FILETIME* lastAccessTime, const FILETIME* lastWriteTime) {
    auto file = LookupHandleAs<OpenFile>(handle);
    if (!file) return FALSE;
    if (!file->canWrite()) return Fail(ERROR_ACCESS_DENIED);
    timespec times[2];
    times[0] = lastAccessTime ? ToTimespec(*lastAccessTime) : timespec{0, UTIME_OMIT};
    times[1] = lastWriteTime ? ToTimespec(*lastWriteTime) : timespec{0, UTIME_OMIT};
    if (::futimens(file->fd(), times) != 0) return Fail(Win32ErrorFromErrno(errno));
    return TRUE;
}
