#include "winapi/file_write_times.h"

#include "file_times.h"

#include "winapi/path_mapping.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

namespace winapi {

std::optional<FILETIME> FileWriteTimes::LastWriteTime(std::u16string_view path) {
    const std::string posix = ToPosixPath(path);
    const size_t slash = posix.rfind('/');
    const std::string folderPath =
        slash == std::string::npos ? std::string(".") : posix.substr(0, slash == 0 ? 1 : slash);
    const std::string name = slash == std::string::npos ? posix : posix.substr(slash + 1);
    if (name.empty()) return std::nullopt;

    auto known = folders_.find(folderPath);
    if (known == folders_.end()) {
        Folder folder;
        if (DIR* dir = ::opendir(folderPath.c_str())) {
            folder.state = Folder::State::Listed;
            while (const dirent* entry = ::readdir(dir)) folder.names.emplace(entry->d_name);
            ::closedir(dir);
        } else if (errno != ENOENT && errno != ENOTDIR) {
            folder.state = Folder::State::Unlisted;
        }
        known = folders_.emplace(folderPath, std::move(folder)).first;
    }
    const Folder& folder = known->second;
    if (folder.state == Folder::State::Missing) return std::nullopt;
    if (folder.state == Folder::State::Listed && !folder.names.contains(name)) return std::nullopt;

    // Links are followed, as an open follows them; a folder or a socket
    // cannot be opened as a file.
    struct stat st;
    if (::stat(posix.c_str(), &st) != 0 || S_ISDIR(st.st_mode) || S_ISSOCK(st.st_mode)) return std::nullopt;
    return files::ToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

}  // namespace winapi
