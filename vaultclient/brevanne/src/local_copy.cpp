#include "local_copy.h"

#include "oxnvault/vault_time.h"
#include "vaultdb/archive.h"
#include "vaultdb/content_digest.h"
#include "winapi/errors.h"
#include "winapi/path_mapping.h"
#include "winapi/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

namespace brevanne {

namespace {

// The names of `path` between its separators ('\' or '/'); false for a
// name that would leave the folder it is in ("." or "..") or that holds a
// character no file name holds.
bool SplitNames(std::u16string_view path, std::vector<std::string>& names) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of(u"\\/", start);
        if (end == std::u16string_view::npos) end = path.size();
        const std::u16string_view name = path.substr(start, end - start);
        if (!name.empty()) {
            if (name == u"." || name == u".." || name.find(u'\0') != std::u16string_view::npos) return false;
            names.push_back(winapi::ToUtf8(name));
        }
        start = end + 1;
    }
    return true;
}

// The system's error of a failed open or read, as a result.
HRESULT FileFailure(int error) { return HRESULT_FROM_WIN32(winapi::Win32ErrorFromErrno(error)); }

// Why opening `name` in `folderFd` failed (with `error`): no such file, a
// symbolic link (never followed) or another failure. A file where a folder
// is expected means that the copy is not there.
LocalCopy::State FailedOpen(int folderFd, const std::string& name, int error) {
    struct stat status {};
    if (::fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode))
        return LocalCopy::State::kRefused;
    if (error == ENOENT || error == ENOTDIR) return LocalCopy::State::kMissing;
    return error == ELOOP ? LocalCopy::State::kRefused : LocalCopy::State::kUnreadable;
}

// The digest of the whole copy.
bool LocalDigest(const LocalCopy& copy, vaultdb::ContentDigest& digest) {
    return ::lseek(copy.fd.Get(), 0, SEEK_SET) == 0 && SUCCEEDED(vaultdb::DigestOfContents(copy.fd.Get(), digest));
}

}  // namespace

LocalCopy ExamineLocalCopy(vaultdb::Database& database, const std::u16string& viewPath,
                           const PlannedDocument& document) {
    LocalCopy copy;
    std::vector<std::string> folders, file;
    if (!SplitNames(document.folderPath, folders) || !SplitNames(document.name, file) || file.size() != 1) {
        copy.state = LocalCopy::State::kRefused;
        return copy;
    }
    // The view folder itself is where the user keeps it, a link or not;
    // below it nothing is followed.
    winapi::UniqueFd folder(::open(winapi::ToPosixPath(viewPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
        const int error = errno;
        copy.state = error == ENOENT || error == ENOTDIR ? LocalCopy::State::kMissing : LocalCopy::State::kUnreadable;
        copy.failure = FileFailure(error);
        return copy;
    }
    for (const std::string& name : folders) {
        winapi::UniqueFd next(::openat(folder.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) {
            const int error = errno;
            copy.state = FailedOpen(folder.Get(), name, error);
            copy.failure = FileFailure(error);
            return copy;
        }
        folder = std::move(next);
    }
    // Not blocking: a FIFO put in its place must not hold the check-in.
    copy.fd.Reset(::openat(folder.Get(), file[0].c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!copy.fd) {
        const int error = errno;
        copy.state = FailedOpen(folder.Get(), file[0], error);
        copy.failure = FileFailure(error);
        return copy;
    }
    struct stat status {};
    if (::fstat(copy.fd.Get(), &status) != 0) {
        copy.state = LocalCopy::State::kUnreadable;
        copy.failure = FileFailure(errno);
        copy.fd.Reset();
        return copy;
    }
    if (!S_ISREG(status.st_mode)) {
        copy.state = LocalCopy::State::kRefused;
        copy.fd.Reset();
        return copy;
    }
    copy.modifiedUtc = oxnvault::UnixSecondsUtcDate(status.st_mtim.tv_sec);
    copy.size = static_cast<int64_t>(status.st_size);
    if (copy.size == 0) {
        copy.state = document.hasContents && document.size == 0 ? LocalCopy::State::kSame : LocalCopy::State::kEmpty;
        return copy;
    }
    copy.state = LocalCopy::State::kChanged;
    if (!document.hasContents || copy.size != document.size) return copy;
    vaultdb::ContentDigest local{};
    errno = 0;
    if (!LocalDigest(copy, local)) {
        copy.state = LocalCopy::State::kUnreadable;
        copy.failure = errno != 0 ? FileFailure(errno) : HRESULT_FROM_WIN32(ERROR_READ_FAULT);
        return copy;
    }
    // Contents the archive lost are replaced by the new version.
    int64_t storedSize = 0;
    vaultdb::ContentDigest stored{};
    if (SUCCEEDED(vaultdb::DigestDocumentVersion(database, document.id, document.latestVersion, storedSize, stored)) &&
        storedSize == copy.size && stored == local)
        copy.state = LocalCopy::State::kSame;
    return copy;
}

bool SameAsStored(vaultdb::Database& database, const LocalCopy& copy, LONG documentId, LONG version) {
    int64_t storedSize = 0;
    vaultdb::ContentDigest stored{}, local{};
    return copy.fd && SUCCEEDED(vaultdb::DigestDocumentVersion(database, documentId, version, storedSize, stored)) &&
           storedSize == copy.size && LocalDigest(copy, local) && stored == local;
}

}  // namespace brevanne
