// Full, temporary and current paths: a name made absolute, the temporary
// folder and a unique file in it, the current folder.
#include "file_errors.h"
#include "path_text.h"
#include "posix_paths.h"

#include "winapi/environment.h"
#include "winapi/errors.h"
#include "winapi/files.h"
#include "winapi/path_mapping.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace winapi::files {

namespace {

// The separator to add to a path: '/' for a path written with slashes only,
// else the platform's backslash.
char16_t SeparatorFor(std::u16string_view path) {
    return path.find(u'/') != std::u16string_view::npos && path.find(u'\\') == std::u16string_view::npos ? u'/' : u'\\';
}

// Copies `text` with its terminator when it fits in `size` characters and
// returns its length; else returns the size needed, terminator included.
DWORD CopyOutOrNeeded(const std::u16string& text, DWORD size, LPWSTR buffer) {
    if (!buffer || text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

std::u16string CurrentDirectory() {
    std::vector<char> buffer(4096);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return std::u16string();
        buffer.resize(buffer.size() * 2);
    }
    return FromPosixPath(buffer.data());
}

std::u16string VariableValue(const char16_t* name) {
    DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
    if (needed == 0) return std::u16string();
    std::u16string value(needed, u'\0');
    DWORD length = GetEnvironmentVariableW(name, value.data(), needed);
    value.resize(length < needed ? length : 0);
    return value;
}

}  // namespace

}  // namespace winapi::files

using namespace winapi;
using namespace winapi::files;

DWORD WINAPI GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart) {
    if (filePart) *filePart = nullptr;
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::u16string_view name(fileName);
    std::u16string full;
    if (StartsWithDrive(name)) {
        std::u16string drivePath(name.substr(0, 2));
        drivePath += u'\\';
        drivePath += name.substr(2);
        for (char16_t& c : drivePath) {
            if (c == u'/') c = u'\\';
        }
        full = CollapseDotSegments(drivePath);
    } else if (IsSeparator(name[0])) {
        full = CollapseDotSegments(name);
    } else {
        std::u16string joined = CurrentDirectory();
        if (joined.empty()) {
            SetLastErrorFromErrno(errno);
            return 0;
        }
        if (!IsSeparator(joined.back())) joined += u'/';
        joined += name;
        full = CollapseDotSegments(joined);
    }
    DWORD result = CopyOutOrNeeded(full, bufferLength, buffer);
    if (result == full.size() && filePart && !IsSeparator(full.back())) {
        size_t last = full.find_last_of(u"\\/");
        *filePart = buffer + (last == std::u16string::npos ? 0 : last + 1);
    }
    return result;
}

DWORD WINAPI GetTempPathW(DWORD bufferLength, LPWSTR buffer) {
    std::u16string folder = VariableValue(u"TMP");
    if (folder.empty()) folder = VariableValue(u"TEMP");
    if (folder.empty()) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    if (!IsSeparator(folder.back())) folder += SeparatorFor(folder);
    return CopyOutOrNeeded(folder, bufferLength, buffer);
}

UINT WINAPI GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefixString, UINT unique, LPWSTR tempFileName) {
    if (!pathName || !tempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string folder(pathName);
    if (!IsFolder(ToPosixPath(folder))) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    std::u16string stem = folder;
    if (!stem.empty() && !IsSeparator(stem.back())) stem += SeparatorFor(folder);
    if (prefixString) stem += std::u16string_view(prefixString).substr(0, 3);
    auto nameFor = [&stem](UINT number) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", number & 0xFFFFu);
        return stem + FromPosixPath(hex) + u".TMP";
    };
    auto publish = [tempFileName](const std::u16string& name) {
        std::copy(name.begin(), name.end(), tempFileName);
        tempFileName[name.size()] = 0;
    };
    if (nameFor(0xFFFF).size() >= MAX_PATH) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
    }
    if (unique != 0) {
        publish(nameFor(unique));
        return unique;
    }
    // Start at a number that differs between processes and calls, and take
    // the first free one; creating the file reserves it.
    static std::atomic<unsigned> counter{0};
    unsigned seed = static_cast<unsigned>(::getpid()) * 31u + static_cast<unsigned>(std::time(nullptr)) + counter++;
    for (unsigned i = 0; i < 0x10000u; ++i) {
        UINT number = (seed + i) & 0xFFFFu;
        if (number == 0) continue;
        std::u16string name = nameFor(number);
        std::string posix = ToPosixPath(name);
        int fd = ::open(posix.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            publish(name);
            return number;
        }
        if (errno != EEXIST) {
            SetLastError(ErrorFor(errno, posix));
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

DWORD WINAPI GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer) {
    std::u16string current = CurrentDirectory();
    if (current.empty()) {
        SetLastErrorFromErrno(errno);
        return 0;
    }
    return CopyOutOrNeeded(current, bufferLength, buffer);
}

BOOL WINAPI SetCurrentDirectoryW(LPCWSTR path) {
    if (!path) return Fail(ERROR_INVALID_PARAMETER);
    std::string posix = ToPosixPath(path);
    if (::chdir(posix.c_str()) == 0) return TRUE;
    struct stat st;
    if (errno == ENOTDIR && ::stat(posix.c_str(), &st) == 0) return Fail(ERROR_DIRECTORY);
    return FailWithErrno(posix);
}
