#include "winapi/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace winapi {

int OpenRegularFile(const std::string& path, int flags, UniqueFd& fd, FinalLink link, mode_t mode) {
    fd.Reset();
    // O_TRUNC waits for the check: truncating a device would be a write.
    const bool truncate = (flags & O_TRUNC) != 0;
    int openFlags = (flags & ~O_TRUNC) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (link == FinalLink::kRefuse) openFlags |= O_NOFOLLOW;
    UniqueFd opened;
    do {
        opened.Reset(::open(path.c_str(), openFlags, mode));
    } while (!opened && errno == EINTR);
    // ENXIO: a FIFO without a reader opened for writing, or a device
    // without its hardware - no regular file either way.
    if (!opened) return errno == ENXIO ? kNotARegularFile : errno;
    struct stat status {};
    if (::fstat(opened.Get(), &status) != 0) return errno;
    if (S_ISDIR(status.st_mode)) return EISDIR;
    if (!S_ISREG(status.st_mode)) return kNotARegularFile;
    // Reads and writes of the file block as on any other descriptor.
    const int statusFlags = ::fcntl(opened.Get(), F_GETFL);
    if (statusFlags < 0 || ::fcntl(opened.Get(), F_SETFL, statusFlags & ~O_NONBLOCK) != 0) return errno;
    if (truncate && ::ftruncate(opened.Get(), 0) != 0) return errno;
    fd = std::move(opened);
    return 0;
}

int ReadRegularFile(const std::string& path, std::string& bytes, size_t limit, FinalLink link) {
    bytes.clear();
    UniqueFd fd;
    if (const int error = OpenRegularFile(path, O_RDONLY, fd, link)) return error;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) return 0;
        if (static_cast<size_t>(got) > limit - bytes.size()) {
            bytes.clear();
            return EFBIG;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

}  // namespace winapi
