#include "winapi/file_write_times.h"

#include "file_times.h"

#include "winapi/path_mapping.h"
#include "winapi/text.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

namespace winapi {

std::optional<FILETIME> FileWriteTimes::LastWriteTime(std::u16string_view path) {
    // The folder part is mapped once per folder, the name alone per file: a
    // mapped path is the folder's mapping followed by the name's UTF-8
    // whenever the folder part ends in a separator.
    // A drive-relative "X:name" has the drive for its folder part.
    const size_t separator = path.find_last_of(u"\\/");
    const size_t folderLength = separator != std::u16string_view::npos ? separator + 1
                                : path.size() > 2 && path[1] == u':'   ? 2
                                                                       : 0;
    const std::u16string_view folderPart = path.substr(0, folderLength);
    const std::u16string_view namePart = path.substr(folderPart.size());
    if (namePart.empty()) return std::nullopt;
    const std::string name = ToUtf8(namePart);

    auto known = folders_.find(folderPart);
    if (known == folders_.end()) {
        Folder folder;
        folder.posixPath = ToPosixPath(folderPart);
        if (folder.posixPath.empty()) folder.posixPath = ".";
        if (folder.posixPath.back() != '/') folder.posixPath += '/';
        if (DIR* dir = ::opendir(folder.posixPath.c_str())) {
            folder.state = Folder::State::Listed;
            while (const dirent* entry = ::readdir(dir)) folder.names.emplace(entry->d_name);
            ::closedir(dir);
        } else if (errno != ENOENT && errno != ENOTDIR) {
            folder.state = Folder::State::Unlisted;
        }
        known = folders_.emplace(std::u16string(folderPart), std::move(folder)).first;
    }
    const Folder& folder = known->second;
    if (folder.state == Folder::State::Missing) return std::nullopt;
    if (folder.state == Folder::State::Listed && !folder.names.contains(name)) return std::nullopt;

    // Links are followed, as an open follows them; a folder or a socket
    // cannot be opened as a file.
    const std::string posix = folder.posixPath + name;
    struct stat st;
    if (::stat(posix.c_str(), &st) != 0 || S_ISDIR(st.st_mode) || S_ISSOCK(st.st_mode)) return std::nullopt;
    return files::ToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

}  // namespace winapi
