#include "event_channel.h"

#include "vault_event.h"

#include "ui/descriptor_watch.h"
#include "winapi/errors.h"
#include "winapi/log.h"
#include "winapi/private_folder.h"
#include "winapi/state_root.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>

namespace viewserver {
namespace {

constexpr char kFolderName[] = "viewserver";
constexpr char kSocketSuffix[] = ".sock";
// A listener's socket is bound and listening under this suffix before it
// is renamed to its ".sock" name: a sender never meets a socket that does
// not listen yet.
constexpr char kBindingSuffix[] = ".binding";
constexpr char kCounterFile[] = "last-id";
constexpr LONG kLastId = 0x7FFFFFFF;

// The longest message a listener reads; longer ones are dropped.
constexpr size_t kMaxMessageBytes = 64 + kMaxEventText * sizeof(char16_t);
// Connections whose message has not ended yet; beyond these the oldest is
// let go. A sender writes its message right after it connects and closes,
// so only a peer that says nothing stays long.
constexpr size_t kMaxWaitingConnections = 64;

bool FailWithErrno(int error) {
    winapi::SetLastErrorFromErrno(error);
    return false;
}

// The counter file of the folder open as `folderFd`, for reading and
// writing; never through a symbolic link.
winapi::UniqueFd OpenCounter(int folderFd) {
    winapi::UniqueFd fd(::openat(folderFd, kCounterFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    struct stat info {};
    if (fd && ::fstat(fd.Get(), &info) != 0) fd.Reset();
    if (!fd && errno != ELOOP) {
        winapi::SetLastErrorFromErrno(errno);
        return fd;
    }
    std::string why;
    if (!fd)
        why = "it is a symbolic link";
    else if (!S_ISREG(info.st_mode))
        why = "it is not a plain file";
    else if (info.st_uid != ::geteuid())
        why = "it belongs to user id " + std::to_string(info.st_uid);
    else
        return fd;
    winapi::Log("refused the counter file " + (ChannelFolder() / kCounterFile).string() + ": " + why);
    SetLastError(ERROR_ACCESS_DENIED);
    return winapi::UniqueFd();
}

LONG NewSessionIdIn(int folderFd) {
    winapi::UniqueFd fd = OpenCounter(folderFd);
    if (!fd) return 0;
    // The lock goes with the descriptor.
    while (::flock(fd.Get(), LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        winapi::SetLastErrorFromErrno(errno);
        return 0;
    }
    int32_t last = 0;
    if (::pread(fd.Get(), &last, sizeof last, 0) != static_cast<ssize_t>(sizeof last)) last = 0;
    const int32_t next = last >= 1 && last < kLastId ? last + 1 : 1;
    errno = 0;
    if (::pwrite(fd.Get(), &next, sizeof next, 0) != static_cast<ssize_t>(sizeof next)) {
        winapi::SetLastErrorFromErrno(errno ? errno : EIO);
        return 0;
    }
    return next;
}

enum class Sent { kTaken, kNobodyListens, kMissed };

// Sends `message` whole on a new connection to `address`, never waiting;
// `error` the errno of a miss.
Sent SendTo(const sockaddr_un& address, std::string_view message, int& error) {
    winapi::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) {
        error = errno;
        return Sent::kMissed;
    }
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = errno;
        // EAGAIN: the listener's queue of connections is full.
        return error == ECONNREFUSED || error == ENOENT ? Sent::kNobodyListens : Sent::kMissed;
    }
    // A message is far smaller than a socket's buffer: it goes at once or
    // not at all.
    const ssize_t sent = ::send(fd.Get(), message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent == static_cast<ssize_t>(message.size())) return Sent::kTaken;
    error = sent < 0 ? errno : EMSGSIZE;
    return Sent::kMissed;
}

}  // namespace

std::filesystem::path ChannelFolder() { return winapi::KernelObjectDir() / kFolderName; }

winapi::UniqueFd OpenChannelFolder() {
    winapi::UniqueFd user = winapi::OpenKernelObjectDir(winapi::KernelObjectDir());
    if (!user) return user;
    return winapi::OpenPrivateFolderAt(user.Get(), kFolderName, ChannelFolder());
}

LONG NewSessionId() {
    winapi::UniqueFd folderFd = OpenChannelFolder();
    return folderFd ? NewSessionIdIn(folderFd.Get()) : 0;
}

bool SendToListeners(std::string_view message) {
    winapi::UniqueFd folderFd = OpenChannelFolder();
    if (!folderFd) {
        const DWORD error = GetLastError();
        winapi::Log("a vault event was not sent: the folder " + ChannelFolder().string() + " cannot be used");
        SetLastError(error);
        return false;
    }
    const int listingFd = ::dup(folderFd.Get());
    DIR* listing = listingFd >= 0 ? ::fdopendir(listingFd) : nullptr;
    if (!listing) {
        const int error = errno;
        if (listingFd >= 0) ::close(listingFd);
        winapi::Log("a vault event was not sent: the folder " + ChannelFolder().string() +
                    " cannot be listed: " + std::strerror(error));
        return FailWithErrno(error);
    }
    int firstLoss = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() <= sizeof kSocketSuffix - 1 || !name.ends_with(kSocketSuffix)) continue;
        sockaddr_un address;
        if (!winapi::SocketAddressInFolder(folderFd.Get(), name, address)) continue;
        int error = 0;
        switch (SendTo(address, message, error)) {
        case Sent::kTaken:
            break;
        case Sent::kNobodyListens:
            // A socket is renamed into place only once it listens: one that
            // refuses is left over from a process that ended without
            // removing it.
            ::unlinkat(folderFd.Get(), name.c_str(), 0);
            break;
        case Sent::kMissed:
            winapi::Log("a vault event did not reach the listener " + name + ": " + std::strerror(error));
            if (firstLoss == 0) firstLoss = error;
            break;
        }
    }
    ::closedir(listing);
    return firstLoss == 0 || FailWithErrno(firstLoss);
}

EventListener::EventListener(winapi::UniqueFd folderFd, winapi::UniqueFd fd, std::string name,
                             std::function<void(std::string_view)> onMessage)
    : folderFd_(std::move(folderFd)),
      fd_(std::move(fd)),
      name_(std::move(name)),
      path_(ChannelFolder() / name_),
      onMessage_(std::move(onMessage)) {
    watch_ = std::make_unique<ui::DescriptorWatch>(fd_.Get(), [this] { AcceptWaiting(); });
}

EventListener::~EventListener() {
    // Gone from the folder first: a sender that still finds the name finds
    // a socket that listens.
    ::unlinkat(folderFd_.Get(), name_.c_str(), 0);
    watch_.reset();
    connections_.clear();
    fd_.Reset();
}

std::unique_ptr<EventListener> EventListener::Open(std::function<void(std::string_view)> onMessage) {
    winapi::UniqueFd folderFd = OpenChannelFolder();
    if (!folderFd) return nullptr;
    const LONG id = NewSessionIdIn(folderFd.Get());
    if (id == 0) return nullptr;
    winapi::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) {
        winapi::SetLastErrorFromErrno(errno);
        return nullptr;
    }
    const std::string name = std::to_string(id) + kSocketSuffix;
    const std::string binding = std::to_string(id) + kBindingSuffix;
    sockaddr_un address;
    if (!winapi::SocketAddressInFolder(folderFd.Get(), binding, address)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The id is new in the session: a file of either name is left over from
    // a counter that went round, and is nobody's (the rename replaces one
    // of the final name).
    ::unlinkat(folderFd.Get(), binding.c_str(), 0);
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.Get(), SOMAXCONN) != 0 ||
        ::renameat(folderFd.Get(), binding.c_str(), folderFd.Get(), name.c_str()) != 0) {
        winapi::SetLastErrorFromErrno(errno);
        ::unlinkat(folderFd.Get(), binding.c_str(), 0);
        return nullptr;
    }
    return std::unique_ptr<EventListener>(
        new EventListener(std::move(folderFd), std::move(fd), name, std::move(onMessage)));
}

void EventListener::AcceptWaiting() {
    for (;;) {
        winapi::UniqueFd connection(::accept4(fd_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!connection) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // EAGAIN: nothing more waits
        }
        if (!winapi::PeerIsThisUser(connection.Get())) continue;
        if (connections_.size() >= kMaxWaitingConnections) connections_.erase(connections_.begin());
        const uint64_t key = ++lastKey_;
        Connection& added = connections_[key];
        added.fd = std::move(connection);
        added.watch = std::make_unique<ui::DescriptorWatch>(added.fd.Get(), [this, key] { ReadWaiting(key); });
        // What came with the connection is taken now, not a loop later.
        ReadWaiting(key);
    }
}

void EventListener::ReadWaiting(uint64_t key) {
    auto found = connections_.find(key);
    if (found == connections_.end()) return;
    Connection& connection = found->second;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::recv(connection.fd.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            connection.bytes.append(buffer, static_cast<size_t>(got));
            if (connection.bytes.size() <= kMaxMessageBytes) continue;
        } else if (got == 0) {
            // The sender closed: its message is whole.
            const std::string message = std::move(connection.bytes);
            connections_.erase(found);
            onMessage_(message);
            return;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return;  // the rest comes later
        }
        // Too long, or the connection failed.
        connections_.erase(found);
        return;
    }
}

}  // namespace viewserver
