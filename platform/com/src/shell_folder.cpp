// The desktop folder and the shell folders over directories (see
// com/shell_folder.h): each folder is its directory's POSIX path, the
// desktop none.
#include "com/shell_folder.h"

#include "com/task_memory.h"
#include "winapi/errors.h"
#include "winapi/path_mapping.h"
#include "winapi/text.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<long> g_liveFolders{0};

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// A name below a folder: one element, neither "." nor "..".
bool IsPlainName(const std::u16string& name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    for (char16_t c : name)
        if (IsSeparator(c)) return false;
    return true;
}

// Whether `path` exists, and whether it is a directory; the file system's
// failure otherwise.
HRESULT Examine(const std::string& path, bool* isDirectory) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return HRESULT_FROM_WIN32(winapi::Win32ErrorFromErrno(errno));
    *isDirectory = S_ISDIR(status.st_mode);
    return S_OK;
}

class FileSystemFolder final : public IShellFolder {
public:
    // `directory`: the POSIX path of the folder's directory; empty for the
    // desktop.
    explicit FileSystemFolder(std::string directory) : directory_(std::move(directory)) { ++g_liveFolders; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IShellFolder) {
            *object = static_cast<IShellFolder*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE ParseDisplayName(HWND, IBindCtx*, LPWSTR displayName, ULONG* eaten,
                                               PIDLIST_RELATIVE* pidl, ULONG* attributes) override {
        if (!pidl) return E_POINTER;
        *pidl = nullptr;
        if (!displayName || !*displayName) return E_INVALIDARG;
        const std::u16string text(displayName);
        std::vector<std::u16string> items;
        if (IsDesktop()) {
            items.push_back(text);
        } else {
            // Names between separators; a trailing or doubled separator
            // names nothing more. A leading one would be a full path.
            if (IsSeparator(text.front())) return E_INVALIDARG;
            size_t start = 0;
            while (start <= text.size()) {
                size_t end = start;
                while (end < text.size() && !IsSeparator(text[end])) ++end;
                if (end > start) items.push_back(text.substr(start, end - start));
                start = end + 1;
            }
        }
        std::string path;
        if (HRESULT hr = PathOf(items, &path); FAILED(hr)) return hr;
        bool isDirectory = false;
        if (HRESULT hr = Examine(path, &isDirectory); FAILED(hr)) return hr;
        *pidl = winapi::NewIdList(items, CoTaskMemAlloc);
        if (!*pidl) return E_OUTOFMEMORY;
        if (eaten) *eaten = static_cast<ULONG>(text.size());
        if (attributes) *attributes &= SFGAO_FILESYSTEM | (isDirectory ? SFGAO_FOLDER : 0);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE BindToObject(PCUIDLIST_RELATIVE pidl, IBindCtx*, REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IShellFolder) return E_NOINTERFACE;
        std::vector<std::u16string> items;
        if (!winapi::IdListItems(pidl, &items) || items.empty()) return E_INVALIDARG;
        std::string path;
        if (HRESULT hr = PathOf(items, &path); FAILED(hr)) return hr;
        bool isDirectory = false;
        if (HRESULT hr = Examine(path, &isDirectory); FAILED(hr)) return hr;
        if (!isDirectory) return HRESULT_FROM_WIN32(ERROR_DIRECTORY);
        auto* folder = new (std::nothrow) FileSystemFolder(std::move(path));
        if (!folder) return E_OUTOFMEMORY;
        const HRESULT hr = folder->QueryInterface(riid, object);
        folder->Release();
        return hr;
    }

private:
    ~FileSystemFolder() { --g_liveFolders; }

    bool IsDesktop() const { return directory_.empty(); }

    // The POSIX path `items` name relative to this folder: below the desktop
    // the first is a full path, every other item a plain name.
    HRESULT PathOf(const std::vector<std::u16string>& items, std::string* path) const {
        if (items.empty()) return E_INVALIDARG;
        size_t first = 0;
        if (IsDesktop()) {
            *path = winapi::ToPosixPath(items.front());
            if (path->empty() || path->front() != '/') return E_INVALIDARG;
            first = 1;
        } else {
            *path = directory_;
        }
        for (size_t index = first; index < items.size(); ++index) {
            if (!IsPlainName(items[index])) return E_INVALIDARG;
            if (path->back() != '/') path->push_back('/');
            *path += winapi::ToUtf8(items[index]);
        }
        return S_OK;
    }

    std::atomic<ULONG> references_{1};
    const std::string directory_;
};

}  // namespace

HRESULT WINAPI SHGetDesktopFolder(IShellFolder** folder) {
    if (!folder) return E_POINTER;
    *folder = new (std::nothrow) FileSystemFolder(std::string());
    return *folder ? S_OK : E_OUTOFMEMORY;
}

namespace com::testing {

long LiveShellFolders() { return g_liveFolders.load(); }

}  // namespace com::testing
