#include "winapi/shell_folders.h"

#include "winapi/modules.h"
#include "winapi/path_mapping.h"
#include "winapi/state_root.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace winapi {

namespace {

std::filesystem::path FolderFor(int csidl) {
    switch (csidl & ~CSIDL_FLAG_MASK) {
    case CSIDL_APPDATA:
        return UserProfileDir() / "AppData" / "Roaming";
    case CSIDL_LOCAL_APPDATA:
        return UserProfileDir() / "AppData" / "Local";
    case CSIDL_PERSONAL:
        return UserProfileDir() / "Documents";
    case CSIDL_COMMON_APPDATA:
        return StateRoot() / "ProgramData";
    case CSIDL_PROGRAM_FILES:
    case CSIDL_PROGRAM_FILESX86:
        return StateRoot() / "Program Files";
    default:
        return {};
    }
}

// The folder's path for the system, or the Win32 error that stops it.
DWORD LookUpFolder(int csidl, std::u16string* path) {
    std::filesystem::path folder = FolderFor(csidl);
    if (folder.empty()) return ERROR_INVALID_PARAMETER;
    errno = 0;
    if (!EnsureDirectory(folder)) return Win32ErrorFromErrno(errno ? errno : ENOTDIR);
    *path = FromPosixPath(folder.string());
    if (path->size() >= MAX_PATH) return ERROR_BUFFER_OVERFLOW;
    return ERROR_SUCCESS;
}

void CopyToPathBuffer(const std::u16string& text, LPWSTR buffer) {
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
}

bool PathOfIdList(const ITEMIDLIST* pidl, std::u16string* path) {
    std::vector<std::u16string> items;
    // Exactly one item, a path, is a list of a special folder.
    if (!IdListItems(pidl, &items) || items.size() != 1) return false;
    *path = std::move(items.front());
    return path->size() < MAX_PATH;
}

template <class Function>
FARPROC AsExport(Function* function) {
    return reinterpret_cast<FARPROC>(function);
}

const bool kShellExportsRegistered = [] {
    RegisterBuiltinExport(u"shell32.dll", "SHGetSpecialFolderPathW", AsExport(&SHGetSpecialFolderPathW));
    RegisterBuiltinExport(u"shell32.dll", "SHGetFolderPathW", AsExport(&SHGetFolderPathW));
    RegisterBuiltinExport(u"shell32.dll", "SHGetSpecialFolderLocation", AsExport(&SHGetSpecialFolderLocation));
    RegisterBuiltinExport(u"shell32.dll", "SHGetPathFromIDListW", AsExport(&SHGetPathFromIDListW));
    RegisterBuiltinExport(u"shell32.dll", "ILFree", AsExport(&ILFree));
    return true;
}();

}  // namespace

void FreeIdList(ITEMIDLIST* pidl) { std::free(pidl); }

ITEMIDLIST* NewIdList(const std::vector<std::u16string>& items, void* (*allocate)(size_t)) {
    size_t total = sizeof(USHORT);
    for (const std::u16string& text : items) {
        const size_t itemSize = sizeof(USHORT) + (text.size() + 1) * sizeof(char16_t);
        if (itemSize > 0xFFFF) return nullptr;
        total += itemSize;
    }
    auto* block = static_cast<BYTE*>(allocate(total));
    if (!block) return nullptr;
    BYTE* at = block;
    for (const std::u16string& text : items) {
        const USHORT cb = static_cast<USHORT>(sizeof(USHORT) + (text.size() + 1) * sizeof(char16_t));
        std::memcpy(at, &cb, sizeof cb);
        std::memcpy(at + sizeof(USHORT), text.c_str(), (text.size() + 1) * sizeof(char16_t));
        at += cb;
    }
    const USHORT end = 0;
    std::memcpy(at, &end, sizeof end);
    return reinterpret_cast<ITEMIDLIST*>(block);
}

bool IdListItems(const ITEMIDLIST* pidl, std::vector<std::u16string>* items) {
    items->clear();
    if (!pidl) return false;
    const auto* at = reinterpret_cast<const BYTE*>(pidl);
    for (;;) {
        USHORT cb = 0;
        std::memcpy(&cb, at, sizeof cb);
        if (cb == 0) return true;
        const size_t textBytes = cb > sizeof(USHORT) ? cb - sizeof(USHORT) : 0;
        std::u16string text(textBytes / sizeof(char16_t), u'\0');
        std::memcpy(text.data(), at + sizeof(USHORT), text.size() * sizeof(char16_t));
        if (textBytes < sizeof(char16_t) || textBytes % sizeof(char16_t) != 0 || text.back() != 0 ||
            text.find(u'\0') != text.size() - 1) {
            items->clear();
            return false;
        }
        text.pop_back();
        items->push_back(std::move(text));
        at += cb;
    }
}

std::string SpecialFolderPath(int csidl) {
    std::filesystem::path folder = FolderFor(csidl);
    if (folder.empty()) return std::string();
    EnsureDirectory(folder);
    return folder.string();
}

}  // namespace winapi

using namespace winapi;

BOOL WINAPI SHGetSpecialFolderPathW(HWND, LPWSTR path, int csidl, BOOL) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string folder;
    DWORD error = LookUpFolder(csidl, &folder);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    CopyToPathBuffer(folder, path);
    return TRUE;
}

HRESULT WINAPI SHGetFolderPathW(HWND, int csidl, HANDLE token, DWORD, LPWSTR path) {
    if (!path || token) return E_INVALIDARG;
    path[0] = 0;
    std::u16string folder;
    DWORD error = LookUpFolder(csidl, &folder);
    if (error == ERROR_INVALID_PARAMETER) return E_INVALIDARG;
    if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(error);
    CopyToPathBuffer(folder, path);
    return S_OK;
}

HRESULT WINAPI SHGetSpecialFolderLocation(HWND, int csidl, PIDLIST_ABSOLUTE* pidl) {
    if (!pidl) return E_INVALIDARG;
    *pidl = nullptr;
    std::u16string folder;
    DWORD error = LookUpFolder(csidl, &folder);
    if (error == ERROR_INVALID_PARAMETER) return E_INVALIDARG;
    if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(error);
    *pidl = NewIdList({folder});
    return *pidl ? S_OK : E_OUTOFMEMORY;
}

BOOL WINAPI SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR path) {
    if (!path) return FALSE;
    path[0] = 0;
    std::u16string folder;
    if (!PathOfIdList(pidl, &folder)) return FALSE;
    CopyToPathBuffer(folder, path);
    return TRUE;
}

void WINAPI ILFree(PIDLIST_RELATIVE pidl) { FreeIdList(pidl); }
