#include "ui/copy_data.h"

#include "copy_data_internal.h"
#include "handle_table.h"
#include "text_conversion.h"
#include "ui/message_queue.h"
#include "ui/window.h"
#include "ui/window_messages.h"
#include "winapi/errors.h"
#include "winapi/log.h"
#include "winapi/private_folder.h"
#include "winapi/state_root.h"
#include "winapi/unique_fd.h"

#include <QSocketNotifier>

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <vector>

namespace ui {
namespace {

using Clock = std::chrono::steady_clock;

// A receiver that stalls mid-message is dropped after this long; the
// sender waits this long for the receiver's WindowProc to answer.
constexpr auto kReadTimeout = std::chrono::seconds(5);
std::atomic<std::chrono::milliseconds::rep> gReplyTimeoutMs{kDefaultCopyDataReplyTimeout.count()};

constexpr uint32_t kMagic = 0x31444355;  // "UCD1"

// What a sender writes before the bytes; the receiver answers with one
// int64_t, its WindowProc's result.
struct WireHeader {
    uint32_t magic;
    uint32_t cbData;
    uint64_t dwData;
};
static_assert(sizeof(WireHeader) == 16);

constexpr char kFolderName[] = "windows";

// The folder of published windows in the user's kernel object folder
// `userFolder` (KernelObjectDir(), or what it was when a window was found),
// opened from the namespace root down and refused (with a line in the log)
// when another user made it or may reach it: every socket in it is then
// reached through this descriptor, never again by path, and the folder's
// mode alone keeps other users out.
winapi::UniqueFd OpenWindowsFolder(const std::filesystem::path& userFolder) {
    winapi::UniqueFd user = winapi::OpenKernelObjectDir(userFolder);
    if (!user) return user;
    return winapi::OpenPrivateFolderAt(user.Get(), kFolderName, userFolder / kFolderName);
}

// <class>-<hash>.sock: the class name made safe for a file name, and a hash
// of the case-folded name so that names differing only in dropped
// characters do not meet.
std::string SocketNameFor(const std::u16string& className) {
    std::u16string folded = detail::FromQString(detail::ToQString(className).toCaseFolded());
    uint64_t hash = 1469598103934665603ull;  // FNV-1a
    std::string safe;
    for (char16_t unit : folded) {
        hash = (hash ^ unit) * 1099511628211ull;
        bool plain = (unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9') || unit == u'-' || unit == u'_';
        if (plain && safe.size() < 32) safe.push_back(static_cast<char>(unit));
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return safe + "-" + hex + ".sock";
}

// A connected socket to the window published as `name` in the folder open
// as `folderFd`, or -1 with the reason in *error (ECONNREFUSED or ENOENT: no
// process listens there). A listener that takes no connections (its
// process hangs) fills its backlog, where a connect would wait for ever: it
// gives up after kReadTimeout.
int ConnectTo(int folderFd, const std::string& name, int* error = nullptr) {
    int ignored = 0;
    int& reason = error ? *error : ignored;
    reason = EINVAL;
    sockaddr_un address;
    if (!winapi::SocketAddressInFolder(folderFd, name, address)) return -1;
    winapi::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.Get() < 0) return -1;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(kReadTimeout).count();
    timeval limit{static_cast<time_t>(seconds), 0};
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        reason = errno;
        return -1;
    }
    if (!winapi::PeerIsThisUser(fd.Get())) {
        reason = EACCES;
        return -1;
    }
    return fd.Release();
}

bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd entry{fd, events, 0};
        int ready = ::poll(&entry, 1, static_cast<int>(left));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

bool ReadAll(int fd, void* data, size_t size, Clock::time_point deadline) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        if (!WaitFor(fd, POLLIN, deadline)) return false;
        ssize_t got = ::recv(fd, bytes, size, MSG_DONTWAIT);
        if (got == 0) return false;
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const void* data, size_t size, Clock::time_point deadline) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        if (!WaitFor(fd, POLLOUT, deadline)) return false;
        ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// The stand-in handle for a window of another process: it has no widget,
// and its WindowProc carries WM_COPYDATA over the socket.
class RemoteWindow : public Window {
public:
    RemoteWindow(std::filesystem::path userFolder, std::string name)
        : userFolder_(std::move(userFolder)), name_(std::move(name)) {}

    HWND Open(const std::u16string& className) {
        return Exists() ? Handle() : Attach(nullptr, nullptr, false, className);
    }

    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override {
        if (message != WM_COPYDATA) return 0;  // nothing else crosses
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!data || data->cbData > kMaxCopyDataBytes || (data->cbData && !data->lpData)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        winapi::UniqueFd folder = OpenWindowsFolder(userFolder_);
        winapi::UniqueFd fd(folder ? ConnectTo(folder.Get(), name_) : -1);
        if (fd.Get() < 0) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        WireHeader header{kMagic, data->cbData, data->dwData};
        auto deadline = Clock::now() + kReadTimeout;
        int64_t result = 0;
        if (!WriteAll(fd.Get(), &header, sizeof header, deadline) ||
            !WriteAll(fd.Get(), data->lpData, data->cbData, deadline) ||
            !ReadAll(fd.Get(), &result, sizeof result,
                     Clock::now() + std::chrono::milliseconds(gReplyTimeoutMs.load()))) {
            SetLastError(ERROR_TIMEOUT);
            return 0;
        }
        return static_cast<LRESULT>(result);
    }

private:
    std::filesystem::path userFolder_;  // the kernel object folder it was found in
    std::string name_;                  // in that folder's folder of published windows
};

}  // namespace

std::chrono::milliseconds SetCopyDataReplyTimeout(std::chrono::milliseconds timeout) {
    return std::chrono::milliseconds(gReplyTimeoutMs.exchange(timeout.count()));
}

CopyDataListener::CopyDataListener(HWND hwnd, winapi::UniqueFd folderFd, int fd, std::string name)
    : hwnd_(hwnd),
      folderFd_(std::move(folderFd)),
      fd_(fd),
      name_(std::move(name)),
      notifier_(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read)) {
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { AcceptOne(); });
}

CopyDataListener::~CopyDataListener() {
    // The window may go from inside the notifier's own signal (its
    // WM_COPYDATA handler destroyed it), so the notifier goes later.
    notifier_->setEnabled(false);
    notifier_.release()->deleteLater();
    ::close(fd_);
    ::unlinkat(folderFd_.Get(), name_.c_str(), 0);
}

namespace {

// A name in the folder, private to this listener, where its socket is bound
// before it is published under the class's name.
std::string UnpublishedName() {
    static std::atomic<unsigned> made{0};
    return std::to_string(::getpid()) + "-" + std::to_string(++made) + ".unpublished";
}

}  // namespace

// The socket is bound to a private name, listens, and only then is linked
// under the class's name, so that the name exists only while a window
// listens there. Bound at the name itself, a window was found refusing
// between its bind and its listen: a start in that moment ran as a first
// instance, or took the name over as a dead window's. linkat() fails on a
// name that is taken; only a refused connect there means a file left over
// from a process that died. Nothing is changed by path: the private folder,
// held open, is what keeps other users away from the socket.
std::unique_ptr<CopyDataListener> CopyDataListener::Listen(HWND hwnd, const std::u16string& className) {
    const std::filesystem::path userFolder = winapi::KernelObjectDir();
    winapi::UniqueFd folder = OpenWindowsFolder(userFolder);
    if (!folder) {
        const DWORD error = GetLastError();
        winapi::Log("a window was not published to other processes: the folder " + (userFolder / kFolderName).string() +
                    " cannot be used");
        SetLastError(error);
        return nullptr;
    }
    const std::string name = SocketNameFor(className);
    const std::string unpublished = UnpublishedName();
    sockaddr_un address;
    if (!winapi::SocketAddressInFolder(folder.Get(), unpublished, address)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    winapi::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.Get() < 0 || ::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        winapi::SetLastErrorFromErrno(errno);
        return nullptr;
    }
    // The private name goes whatever happens next; a published socket lives
    // on under its class's name.
    struct RemovedAtEnd {
        int folder;
        const std::string& name;
        ~RemovedAtEnd() { ::unlinkat(folder, name.c_str(), 0); }
    } removed{folder.Get(), unpublished};
    if (::listen(fd.Get(), 16) != 0) return nullptr;
    if (::linkat(folder.Get(), unpublished.c_str(), folder.Get(), name.c_str(), 0) != 0) {
        if (errno != EEXIST) return nullptr;
        // A live window answers at the name, or at least keeps it (a hung
        // one lets the connect time out): the name is taken.
        int error = 0;
        winapi::UniqueFd probe(ConnectTo(folder.Get(), name, &error));
        if (probe.Get() >= 0 || (error != ECONNREFUSED && error != ENOENT)) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return nullptr;
        }
        ::unlinkat(folder.Get(), name.c_str(), 0);
        if (::linkat(folder.Get(), unpublished.c_str(), folder.Get(), name.c_str(), 0) != 0) {
            // Another start published its window meanwhile.
            if (errno == EEXIST) SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return nullptr;
        }
    }
    const int listening = fd.Release();
    return std::unique_ptr<CopyDataListener>(new CopyDataListener(hwnd, std::move(folder), listening, name));
}

void CopyDataListener::AcceptOne() {
    winapi::UniqueFd client(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC));
    if (client.Get() < 0 || !winapi::PeerIsThisUser(client.Get())) return;
    auto deadline = Clock::now() + kReadTimeout;
    WireHeader header{};
    // A connection that only looked whether the window is there sends
    // nothing; a malformed or oversized message is dropped unread.
    if (!ReadAll(client.Get(), &header, sizeof header, deadline) || header.magic != kMagic ||
        header.cbData > kMaxCopyDataBytes)
        return;
    std::vector<char> bytes(header.cbData);
    if (!ReadAll(client.Get(), bytes.data(), bytes.size(), deadline)) return;
    COPYDATASTRUCT data{static_cast<ULONG_PTR>(header.dwData), header.cbData, bytes.empty() ? nullptr : bytes.data()};
    // The sender's window handle means nothing in this process: wParam is 0.
    HWND target = hwnd_;  // the handler may destroy the window, and this listener with it
    int64_t result = SendMessageW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    WriteAll(client.Get(), &result, sizeof result, Clock::now() + kReadTimeout);
}

bool Window::PublishToOtherProcesses() {
    if (!handle_ || !widget_) return false;
    if (listener_) return true;
    listener_ = CopyDataListener::Listen(handle_, className_);
    return listener_ != nullptr;
}

namespace detail {

HWND FindWindowOfOtherProcess(const std::u16string& className) {
    const std::filesystem::path userFolder = winapi::KernelObjectDir();
    winapi::UniqueFd folder = OpenWindowsFolder(userFolder);
    if (!folder) return nullptr;
    const std::string name = SocketNameFor(className);
    winapi::UniqueFd probe(ConnectTo(folder.Get(), name));
    if (probe.Get() < 0) return nullptr;
    // By folder and name: a process whose state root changes (tests do)
    // finds that root's windows as handles of their own.
    static std::map<std::filesystem::path, std::unique_ptr<RemoteWindow>> remotes;
    auto& remote = remotes[userFolder / kFolderName / name];
    if (!remote) remote = std::make_unique<RemoteWindow>(userFolder, name);
    return remote->Open(className);
}

}  // namespace detail
}  // namespace ui
