#include "oxnvault/view_copy.h"

#include "bellquist/item_names.h"
#include "common/com_errors.h"
#include "common/error_codes.h"
#include "vaultdb/archive.h"
#include "vaultdb/private_files.h"
#include "vaultdb/vault_names.h"
#include "winapi/errors.h"
#include "winapi/path_mapping.h"
#include "winapi/save_file.h"
#include "winapi/text.h"
#include "winapi/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

namespace oxnvault {

namespace {

// Automation DATE of the Unix epoch.
constexpr double kUnixEpochDate = 25569.0;

// The temporary files of the copies (winapi::SaveFile's default marker).
constexpr std::string_view kSaveMarker = ".save-";

// The stored time as a file time, whole seconds (as the local version rule
// compares them).
timespec FileTimeOf(double date) {
    timespec time{};
    time.tv_sec = static_cast<time_t>(std::floor((date - kUnixEpochDate) * 86400.0 + 1e-4));
    return time;
}

// A name as a message shows it: control characters as '?'.
std::u16string Shown(std::u16string_view name) {
    std::u16string shown(name);
    for (char16_t& c : shown)
        if (c < 0x20 || c == 0x7f) c = u'?';
    return shown;
}

// The folder the vault keeps its items in, "\<items>\": the one folder name
// the vault makes itself that its name rules would refuse.
constexpr std::u16string_view kItemsFolder = u"<items>";

// What a name read from the vault is: a folder's (the first of a vault path,
// or one further down) or a document's. The vault's own names pass besides those
// its rules allow: the items folder at the top, and an item's document -
// an allowed name followed by the item extension.
enum class NameKind { kFirstFolder, kFolder, kDocument };

// The refusal of a name read from the vault, or none.
bool RefuseName(std::u16string_view name, NameKind kind, std::u16string& message) {
    if (kind == NameKind::kFirstFolder && winapi::EqualsIgnoreCase(name, kItemsFolder)) return false;
    const std::u16string_view checked = kind == NameKind::kDocument ? BellquistLib::WithoutItemExtension(name) : name;
    const char16_t* reason = nullptr;
    switch (vaultdb::CheckVaultName(checked)) {
    case vaultdb::NameFault::kNone:
        return false;
    case vaultdb::NameFault::kEmpty:
        reason = u"it is empty";
        break;
    case vaultdb::NameFault::kDotName:
        reason = u"it names a folder itself";
        break;
    case vaultdb::NameFault::kBadCharacter:
        reason = u"it holds a path separator, a control character or another character a file name may not hold";
        break;
    case vaultdb::NameFault::kTrailingDotOrSpace:
        reason = u"it ends in a dot or a space";
        break;
    case vaultdb::NameFault::kTooLong:
        reason = u"it is too long";
        break;
    }
    message = u"The name \"" + Shown(name) + u"\" read from the vault cannot be a file or folder in the view folder (" +
              reason + u"); nothing is written for it.";
    return true;
}

// The folders of a POSIX path below the view folder `root`, and its last
// name; false when the path does not lie below it or a name is "." or "..".
bool SplitBelow(const std::string& root, const std::string& path, std::vector<std::string>& folders,
                std::string& name) {
    std::string prefix = root;
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    if (prefix != "/") prefix += '/';
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return false;
    std::string_view rest = std::string_view(path).substr(prefix.size());
    folders.clear();
    while (true) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) {
            name = std::string(part);
            return true;
        }
        folders.emplace_back(part);
        rest.remove_prefix(slash + 1);
    }
}

// Whether this process has swept the folder open as `folder` already; marks
// it swept. A temporary file a killed writer leaves later is newer than this
// process and not swept by it anyway (winapi::SweepDeadSaves).
bool FirstVisit(int folder) {
    struct stat status {};
    if (::fstat(folder, &status) != 0) return false;
    static std::mutex guard;
    static std::set<std::pair<dev_t, ino_t>> swept;
    std::lock_guard<std::mutex> hold(guard);
    return swept.emplace(status.st_dev, status.st_ino).second;
}

// Opens the folder that will hold `target` (a POSIX path below the view
// folder `root`), making the folders that are missing on the way, without
// following a symbolic link below the view folder.
HRESULT OpenTargetFolder(const std::string& root, const std::string& target, winapi::UniqueFd& opened,
                         std::u16string& message) {
    std::vector<std::string> folders;
    std::string name;
    if (!SplitBelow(root, target, folders, name)) {
        message = u"The file's path does not lie below the view folder; nothing is written.";
        return E_OXN_INVALID_NAME;
    }
    // The view folder holds the checked-out work of its users: what the get
    // makes of it is theirs alone, whatever the umask.
    static_cast<void>(vaultdb::MakePrivateFolders(root));
    winapi::UniqueFd folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
        message = u"The view folder could not be opened.";
        return HresultOfFileError(errno);
    }
    for (const std::string& part : folders) {
        int fd = ::openat(folder.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            if (::mkdirat(folder.Get(), part.c_str(), vaultdb::kPrivateFolderMode) != 0 && errno != EEXIST) {
                message = u"The folder of the file could not be made in the view folder.";
                return HresultOfFileError(errno);
            }
            fd = ::openat(folder.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (fd < 0) {
            const int failure = errno;
            struct stat status {};
            if (::fstatat(folder.Get(), part.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
                message = u"The folder \"" + Shown(winapi::ToUtf16(part)) +
                          u"\" in the view folder is a symbolic link, which may lead out of the view; nothing is "
                          u"written through it.";
                return E_OXN_COULD_NOT_CREATE_LOCAL_FOLDER;
            }
            message = u"The folder of the file could not be made in the view folder.";
            return HresultOfFileError(failure);
        }
        folder.Reset(fd);
    }
    if (FirstVisit(folder.Get())) winapi::SweepDeadSaves(folder.Get(), kSaveMarker, winapi::ProcessStartTime());
    opened = std::move(folder);
    return S_OK;
}

// Whether the file open as `file` is `name` in the folder open as `folder`.
bool LiesIn(int folder, const std::string& name, int file) {
    struct stat named {
    }, opened{};
    return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(file, &opened) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

}  // namespace

HRESULT BuildViewFilePath(std::u16string_view viewPath, std::u16string_view folderVaultPath,
                          std::u16string_view fileName, std::u16string& path, std::u16string& message) {
    path.clear();
    while (!viewPath.empty() && (viewPath.back() == u'\\' || viewPath.back() == u'/')) viewPath.remove_suffix(1);
    if (viewPath.empty()) {
        message = u"The view has no local folder to hold the file.";
        return E_OXN_INVALID_NAME;
    }
    std::u16string built(viewPath);
    built += u'\\';
    // "\A\B\": the separators at the ends belong to the format; every name
    // between them is checked, an empty one too.
    std::u16string_view folders = folderVaultPath;
    if (!folders.empty() && folders.front() == u'\\') folders.remove_prefix(1);
    if (!folders.empty() && folders.back() == u'\\') folders.remove_suffix(1);
    NameKind kind = NameKind::kFirstFolder;
    while (!folders.empty()) {
        const size_t separator = folders.find(u'\\');
        const std::u16string_view folder = folders.substr(0, separator);
        if (RefuseName(folder, kind, message)) return E_OXN_INVALID_NAME;
        kind = NameKind::kFolder;
        built += folder;
        built += u'\\';
        if (separator == std::u16string_view::npos) break;
        folders.remove_prefix(separator + 1);
        if (folders.empty() && RefuseName(folders, kind, message)) return E_OXN_INVALID_NAME;  // "\A\\"
    }
    if (!fileName.empty()) {
        if (RefuseName(fileName, NameKind::kDocument, message)) return E_OXN_INVALID_NAME;
        built += fileName;
    }
    // Checked names cannot climb; the resolved path is still held to the view
    // folder, so that no later change of the rules lets one out.
    const std::filesystem::path root = std::filesystem::path(winapi::ToPosixPath(viewPath)).lexically_normal();
    const std::filesystem::path resolved = std::filesystem::path(winapi::ToPosixPath(built)).lexically_normal();
    const auto rootEnd = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end()).first;
    if (rootEnd != root.end() && !(std::next(rootEnd) == root.end() && rootEnd->empty())) {
        message = u"The file's path does not lie below the view folder; nothing is written for it.";
        return E_OXN_INVALID_NAME;
    }
    path = std::move(built);
    return S_OK;
}

std::u16string ViewFilePath(std::u16string_view viewPath, std::u16string_view folderVaultPath,
                            std::u16string_view fileName) {
    std::u16string path;
    std::u16string message;
    const HRESULT hr = BuildViewFilePath(viewPath, folderVaultPath, fileName, path, message);
    if (FAILED(hr)) gvRaiseComError(hr, message.c_str());
    return path;
}

HRESULT HresultOfFileError(int error) {
    switch (error) {
    case ENOSPC:
        return HRESULT_FROM_WIN32(ERROR_DISK_FULL);
    case EACCES:
    case EPERM:
    case EROFS:
        return E_ACCESSDENIED;
    default:
        return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
    }
}

HRESULT WriteVersionBeside(vaultdb::Database& database, const StoredVersion& version, std::u16string_view viewPath,
                           const std::u16string& path, bool durableNow, std::unique_ptr<winapi::SaveFile>& copy,
                           std::u16string& message) {
    copy.reset();
    if (!version.hasContents && version.docType == 4) return S_FALSE;
    std::vector<uint8_t> data;
    if (!version.hasContents ||
        FAILED(vaultdb::ReadDocumentVersion(database, version.documentId, version.version, data))) {
        message = u"The archive holds no contents for this version of the file.";
        return E_OXN_FILE_NOT_FOUND;
    }
    const std::string target = winapi::ToPosixPath(path);
    winapi::UniqueFd folder;
    if (const HRESULT hr = OpenTargetFolder(winapi::ToPosixPath(viewPath), target, folder, message); FAILED(hr))
        return hr;
    auto save = std::make_unique<winapi::SaveFile>();
    winapi::SaveFile::Options options;
    options.mode = 0644;
    options.applyUmask = true;
    options.flushFolder = durableNow;
    options.flushContent = durableNow;
    int result = save->Create(target, options);
    // The folder was opened without following links; the new file must be
    // in that folder, not in one a link put in its place meanwhile.
    if (result == 0) {
        const std::string temporary = save->TemporaryPath();
        if (!LiesIn(folder.Get(), temporary.substr(temporary.rfind('/') + 1), save->fd())) {
            message =
                u"The file's folder in the view folder changed while the file was written; nothing is written "
                u"through it.";
            return E_OXN_COULD_NOT_CREATE_LOCAL_FOLDER;
        }
    }
    if (result == 0) result = save->Write(data.data(), data.size());
    if (result == 0) {
        const timespec times[2] = {FileTimeOf(version.modifiedUtc), FileTimeOf(version.modifiedUtc)};
        if (::futimens(save->fd(), times) != 0) result = errno;
    }
    if (result != 0) {
        message = u"The file could not be written into the view folder.";
        return HresultOfFileError(result);
    }
    copy = std::move(save);
    return S_OK;
}

HRESULT CopyVersionToView(vaultdb::Database& database, const StoredVersion& version, std::u16string_view viewPath,
                          const std::u16string& path, std::u16string& message) {
    std::unique_ptr<winapi::SaveFile> copy;
    const HRESULT hr = WriteVersionBeside(database, version, viewPath, path, true, copy, message);
    if (hr != S_OK) return hr;
    const int result = copy->Commit();
    if (result != 0) {
        message = copy->IsPlaced() ? u"The file was written into the view folder, but its folder could not be "
                                     u"flushed to disk: the copy may not survive a power cut."
                                   : u"The file could not be written into the view folder.";
        return HresultOfFileError(result);
    }
    return S_OK;
}

}  // namespace oxnvault
