#include "winapi/private_folder.h"

#include "winapi/errors.h"
#include "winapi/log.h"
#include "winapi/state_root.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace winapi {
namespace {

UniqueFd Refuse(const std::filesystem::path& folder, const std::string& why) {
    Log("refused the folder " + folder.string() + ": " + why);
    SetLastError(ERROR_ACCESS_DENIED);
    return UniqueFd();
}

UniqueFd FailWith(int err) {
    SetLastErrorFromErrno(err);
    return UniqueFd();
}

std::string Octal(unsigned mode) {
    char text[16];
    std::snprintf(text, sizeof text, "0%03o", mode & 07777);
    return text;
}

// A folder that another user can write to, or that is not a folder at all,
// could be another user's trap: `error` is the errno of an open with
// O_NOFOLLOW | O_DIRECTORY.
UniqueFd RefuseOpenError(const std::filesystem::path& folder, int error) {
    if (error == ELOOP) return Refuse(folder, "it is a symbolic link");
    if (error == ENOTDIR) return Refuse(folder, "it is not a folder");
    return FailWith(error);
}

}  // namespace

UniqueFd OpenKernelObjectDir(const std::filesystem::path& folder) {
    const std::filesystem::path root = folder.parent_path();
    errno = 0;
    if (!EnsureDirectory(root, 0700, 0700)) {
        SetLastError(errno == EACCES || errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
        return UniqueFd();
    }
    UniqueFd rootFd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!rootFd) return RefuseOpenError(root, errno);
    struct stat info {};
    if (::fstat(rootFd.Get(), &info) != 0) return FailWith(errno);
    // Whoever may write into the root may rename the user's folder away and
    // put one of theirs in its place.
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return Refuse(root, "it belongs to user id " + std::to_string(info.st_uid));
    if ((info.st_mode & 0022) != 0) return Refuse(root, "others may write to it (mode " + Octal(info.st_mode) + ")");
    const std::string user = folder.filename().string();
    if (user.empty() || user == "." || user == "..") {
        SetLastError(ERROR_INVALID_NAME);
        return UniqueFd();
    }
    return OpenPrivateFolderAt(rootFd.Get(), user, folder);
}

UniqueFd OpenPrivateFolderAt(int parentFd, const std::string& name, const std::filesystem::path& shown) {
    if (::mkdirat(parentFd, name.c_str(), 0700) != 0 && errno != EEXIST) return FailWith(errno);
    UniqueFd fd(::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return RefuseOpenError(shown, errno);
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) return FailWith(errno);
    if (info.st_uid != ::geteuid()) return Refuse(shown, "it belongs to user id " + std::to_string(info.st_uid));
    // A folder that others could write to may hold what they put there.
    if ((info.st_mode & 0022) != 0) return Refuse(shown, "others may write to it (mode " + Octal(info.st_mode) + ")");
    // Ours, and nobody else's files in it: what is still open to reading
    // (or what the umask left of a folder made just now) is set right.
    if ((info.st_mode & 07777) != 0700 && ::fchmod(fd.Get(), 0700) != 0) return FailWith(errno);
    return fd;
}

bool SocketAddressInFolder(int folderFd, const std::string& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::string text = "/proc/self/fd/" + std::to_string(folderFd) + "/" + name;
    if (text.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

bool PeerIsThisUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == ::geteuid();
}

}  // namespace winapi
