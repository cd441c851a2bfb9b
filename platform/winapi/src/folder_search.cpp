// Folder searches: the entries of a folder matching a wildcard, as a kernel
// handle read entry by entry.
#include "file_attributes.h"
#include "file_errors.h"
#include "file_times.h"
#include "path_text.h"

#include "winapi/errors.h"
#include "winapi/files.h"
#include "winapi/handles.h"
#include "winapi/path_mapping.h"
#include "winapi/text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

namespace winapi::files {

namespace {

class FolderSearch : public KernelObject {
public:
    explicit FolderSearch(std::vector<WIN32_FIND_DATAW> found) : found_(std::move(found)) {}
    // The next entry after the one FindFirstFileW returned, or null.
    const WIN32_FIND_DATAW* Next() { return next_ < found_.size() ? &found_[next_++] : nullptr; }

private:
    std::vector<WIN32_FIND_DATAW> found_;
    size_t next_ = 1;
};

// Wildcard match of a whole name, letters compared without regard to case.
bool MatchesPattern(std::u16string_view pattern, std::u16string_view name) {
    if (pattern == u"*.*") return true;
    size_t p = 0, n = 0;
    size_t starAt = std::u16string_view::npos, resumeAt = 0;
    while (n < name.size()) {
        const bool sameCharacter = p < pattern.size() && pattern[p] != u'*' &&
                                   (pattern[p] == u'?' || FoldCase(pattern[p]) == FoldCase(name[n]));
        if (sameCharacter) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::u16string_view::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

WIN32_FIND_DATAW FindDataFor(const struct stat& st, const FILETIME& creationTime, const std::string& name,
                             const std::u16string& wideName) {
    WIN32_FIND_DATAW data{};
    data.dwFileAttributes = AttributesOf(st, name);
    data.ftCreationTime = creationTime;
    data.ftLastAccessTime = ToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    data.ftLastWriteTime = ToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    if (!S_ISDIR(st.st_mode)) {
        uint64_t size = static_cast<uint64_t>(st.st_size);
        data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(size);
    }
    std::copy(wideName.begin(), wideName.end(), data.cFileName);
    return data;
}

// "." and ".." first, then the names in order of their text.
bool ComesBefore(const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
    std::u16string_view nameA(a.cFileName), nameB(b.cFileName);
    auto rank = [](std::u16string_view name) { return name == u"." ? 0 : name == u".." ? 1 : 2; };
    if (rank(nameA) != rank(nameB)) return rank(nameA) < rank(nameB);
    return nameA < nameB;
}

}  // namespace

}  // namespace winapi::files

using namespace winapi;
using namespace winapi::files;

HANDLE WINAPI FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW findData) {
    if (!pattern || !findData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string_view text(pattern);
    size_t maskStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsSeparator(text[i])) maskStart = i + 1;
    }
    if (maskStart == 0 && StartsWithDrive(text)) maskStart = 2;
    std::u16string_view mask = text.substr(maskStart);
    if (mask.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string folder = maskStart == 0 ? std::string(".") : ToPosixPath(text.substr(0, maskStart));
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    std::vector<WIN32_FIND_DATAW> found;
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        std::u16string wideName = FromPosixPath(name);
        if (wideName.size() >= MAX_PATH || !MatchesPattern(mask, wideName)) continue;
        // A dangling link is reported as itself; an entry removed meanwhile
        // is left out.
        int follow = 0;
        struct stat st;
        if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0) {
            follow = AT_SYMLINK_NOFOLLOW;
            if (::fstatat(::dirfd(dir), entry->d_name, &st, follow) != 0) continue;
        }
        struct statx stx;
        FILETIME created = ToFileTime(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
        if (::statx(::dirfd(dir), entry->d_name, follow, STATX_BTIME, &stx) == 0) created = CreationTimeOf(stx);
        found.push_back(FindDataFor(st, created, name, wideName));
    }
    ::closedir(dir);
    if (found.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::sort(found.begin(), found.end(), ComesBefore);
    *findData = found.front();
    return RegisterHandle(std::make_shared<FolderSearch>(std::move(found)));
}

BOOL WINAPI FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW findData) {
    auto search = LookupHandleAs<FolderSearch>(find);
    if (!search) return FALSE;
    if (!findData) return Fail(ERROR_INVALID_PARAMETER);
    const WIN32_FIND_DATAW* next = search->Next();
    if (!next) return Fail(ERROR_NO_MORE_FILES);
    *findData = *next;
    return TRUE;
}

BOOL WINAPI FindClose(HANDLE find) {
    if (!LookupHandleAs<FolderSearch>(find)) return FALSE;
    return CloseHandle(find);
}
