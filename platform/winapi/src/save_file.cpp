#include "winapi/save_file.h"

#include "owner_process.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace winapi {

namespace {

std::atomic<SaveFaultHook> gFaultHook{nullptr};

int Injected(SaveStep step) {
    SaveFaultHook hook = gFaultHook.load(std::memory_order_acquire);
    return hook ? hook(step) : 0;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string UniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    char text[64];
    std::snprintf(text, sizeof text, "%x-%x-%lx", static_cast<unsigned>(::getpid()), counter.fetch_add(1),
                  static_cast<unsigned long>(now.tv_nsec));
    return text;
}

// The names of a folder's entries (".", ".." left out); none when it cannot
// be listed. The folder's descriptor stays open and unmoved.
std::vector<std::string> NamesIn(int folderFd) {
    std::vector<std::string> names;
    const int listingFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listingFd < 0) return names;
    DIR* listing = ::fdopendir(listingFd);
    if (listing == nullptr) {
        ::close(listingFd);
        return names;
    }
    while (dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(listing);
    return names;
}

// Whether `name` is "<target><marker><unique>" with the unique suffix that
// UniqueSuffix makes (three hexadecimal numbers joined by '-').
bool IsTemporaryName(std::string_view name, std::string_view marker) {
    const size_t at = name.rfind(marker);
    if (at == std::string_view::npos || at == 0 || marker.empty()) return false;
    std::string_view suffix = name.substr(at + marker.size());
    int numbers = 0;
    while (!suffix.empty()) {
        size_t digits = 0;
        while (digits < suffix.size() && std::isxdigit(static_cast<unsigned char>(suffix[digits]))) ++digits;
        if (digits == 0) return false;
        ++numbers;
        suffix.remove_prefix(digits);
        if (suffix.empty()) break;
        if (suffix.front() != '-') return false;
        suffix.remove_prefix(1);
        if (suffix.empty()) return false;
    }
    return numbers == 3;
}

bool Earlier(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

int Flush(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

}  // namespace

SaveFile::~SaveFile() { Rollback(); }

void SaveFile::Rollback() {
    if (!placed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    if (!placed_) file_.Reset();
}

int SaveFile::Create(const std::string& target, const Options& options) {
    Rollback();
    target_ = target;
    flushFolder_ = options.flushFolder;
    flushContent_ = options.flushContent;
    placed_ = false;
    if (int injected = Injected(SaveStep::kCreate)) return injected;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = target + options.marker + UniqueSuffix();
        // A new file gets `mode` less the umask from the kernel; otherwise
        // exactly `mode`, set below.
        int fd =
            ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, options.applyUmask ? options.mode : 0600);
        if (fd < 0) {
            if (errno == EEXIST || errno == EINTR) continue;
            return errno;
        }
        temporary_ = std::move(candidate);
        file_.Reset(fd);
        // Locked before anyone can find the name worth sweeping: a sweeper
        // only removes files it can lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno;
        if (!options.applyUmask && ::fchmod(fd, options.mode & 07777) != 0) return errno;
        return 0;
    }
    return EEXIST;
}

int SaveFile::Write(const void* data, size_t size) {
    if (!file_ || placed_) return EBADF;
    if (int injected = Injected(SaveStep::kWrite)) return injected;
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(file_.Get(), bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

int SaveFile::Commit(Placement placement) {
    if (!file_ || placed_) return EBADF;
    int error = Injected(SaveStep::kFlushData);
    if (error == 0 && flushContent_) error = Flush(file_.Get());
    if (error == 0) error = Injected(SaveStep::kRename);
    if (error == 0) {
        if (placement == Placement::kReplace)
            error = ::rename(temporary_.c_str(), target_.c_str()) == 0 ? 0 : errno;
        else
            error = RenameNoReplace(temporary_, target_);
    }
    if (error != 0) return error;  // the caller may try again, or abandon the save
    placed_ = true;
    temporary_.clear();
    // Without this the rename itself may be lost in a power failure; a
    // caller that saves many files into one folder flushes it once instead.
    return flushFolder_ ? FlushFolder(FolderOf(target_)) : 0;
}

int RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // The file system cannot do it in one step: a hard link fails on an
    // existing name just as atomically, for files.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno != EPERM && errno != EXDEV) return errno;
    // Last resort (folders, or no hard links): check, then rename.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void RemoveStaleSaves(const std::string& target, std::string_view marker) {
    const size_t slash = target.rfind('/');
    const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + std::string(marker);
    const std::string folder = FolderOf(target);
    UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd) return;
    for (const std::string& name : NamesIn(folderFd.Get()))
        if (name.compare(0, prefix.size(), prefix) == 0) RemoveDeadSave(folderFd.Get(), name);
}

bool RemoveDeadSave(int folderFd, const std::string& name, const timespec* changedBefore) {
    UniqueFd fd(::openat(folderFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd) return false;
    // Unlocked, and still the file at that name: a dead writer's.
    struct stat opened {
    }, named{};
    if (::fstat(fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return false;
    if (changedBefore && !Earlier(opened.st_ctim, *changedBefore)) return false;
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return false;
    if (::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != opened.st_dev ||
        named.st_ino != opened.st_ino)
        return false;
    return ::unlinkat(folderFd, name.c_str(), 0) == 0;
}

size_t SweepDeadSaves(int folderFd, std::string_view marker, const timespec& changedBefore) {
    size_t removed = 0;
    for (const std::string& name : NamesIn(folderFd))
        if (IsTemporaryName(name, marker) && RemoveDeadSave(folderFd, name, &changedBefore)) ++removed;
    return removed;
}

timespec ProcessStartTime() {
    static const timespec start = [] {
        // The kernel gives the start in ticks since boot; the boot clock
        // against the wall clock now turns it into a file time.
        const uint64_t ticks = kernel::CurrentProcessIdentity().startTicks;
        const long perSecond = ::sysconf(_SC_CLK_TCK);
        timespec boot{}, wall{};
        ::clock_gettime(CLOCK_BOOTTIME, &boot);
        ::clock_gettime(CLOCK_REALTIME, &wall);
        const long long nowBootNs = boot.tv_sec * 1000000000LL + boot.tv_nsec;
        // The tick after the one counted: never before the true start, so
        // that what a writer left before this process began counts as older.
        const long long startBootNs =
            perSecond > 0 ? static_cast<long long>(ticks + 1) * (1000000000LL / perSecond) : 0;
        long long startWallNs = wall.tv_sec * 1000000000LL + wall.tv_nsec - (nowBootNs - startBootNs);
        if (ticks == 0 || startWallNs < 0) startWallNs = wall.tv_sec * 1000000000LL + wall.tv_nsec;  // unreadable: now
        return timespec{static_cast<time_t>(startWallNs / 1000000000LL), static_cast<long>(startWallNs % 1000000000LL)};
    }();
    return start;
}

int FlushFolder(const std::string& folder) {
    if (int injected = Injected(SaveStep::kFlushFolder)) return injected;
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return errno;
    return Flush(fd.Get());
}

int FlushFileSystem(int fd) {
    if (int injected = Injected(SaveStep::kFlushData)) return injected;
    return ::syncfs(fd) == 0 ? 0 : errno;
}

void SetSaveFaultHook(SaveFaultHook hook) { gFaultHook.store(hook, std::memory_order_release); }

}  // namespace winapi
