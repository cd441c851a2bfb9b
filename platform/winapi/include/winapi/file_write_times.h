// The last-write times of many files, each folder listed once: a caller that
// times every file of a list (mostly a few folders, many of the files not
// there) pays one listing per folder and one status read per file present,
// not an open per file and the error of each one missing.
#pragma once

#include "winapi/types.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace winapi {

class FileWriteTimes {
public:
    // The last-write time of the file at `path` (the system's form, mapped
    // by ToPosixPath), as GetFileTime of an open handle gives it; nothing
    // when no file is there: the name or its folder missing, a folder of
    // that name, a link that leads nowhere. A folder is listed at the first
    // path into it and that listing serves every later path into it: a file
    // made there afterwards is not seen by this object. A folder that cannot
    // be listed (no read right) has each file looked up by itself.
    std::optional<FILETIME> LastWriteTime(std::u16string_view path);

private:
    struct Folder {
        std::string posixPath;  // mapped, ending in '/'
        enum class State { Missing, Listed, Unlisted } state = State::Missing;  // Unlisted: each name looked up
        std::unordered_set<std::string> names;                                  // when Listed
    };
    // By the folder part of the paths asked for, as given (up to and with
    // the last separator).
    struct FolderPartHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view part) const { return std::hash<std::u16string_view>{}(part); }
    };
    std::unordered_map<std::u16string, Folder, FolderPartHash, std::equal_to<>> folders_;
};

}  // namespace winapi
