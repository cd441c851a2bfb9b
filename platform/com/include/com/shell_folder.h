// The shell's namespace over the file system: the desktop folder at its root
// and a shell folder over each directory bound below it - what the shell's
// callers need to turn a path into an item id list and bind a folder.
//
// Item id lists are the special-folder layer's (winapi/shell_folders.h): each
// item holds one text. Relative to the desktop, a list's first item is a full
// path (as SHGetSpecialFolderLocation makes them) and each further item a
// name below it; relative to a folder, every item is a name below it. A name
// is never empty, "." or "..", nor holds a separator, so that no list leads
// out of the folder it is relative to. Lists made here are task memory: free
// them through the task allocator (SHGetMalloc), as the shell's callers do.
//
// Not the whole shell: no enumeration, attributes beyond folder and file
// system, display names or views.
#pragma once

#include "com/unknown.h"
#include "winapi/shell_folders.h"
#include "winapi/types.h"

// Named so that the calls below keep their bind-context argument (as
// com/runnable.h does); nothing implements one, and it is ignored.
struct IBindCtx;

#define SFGAO_FOLDER 0x20000000L
#define SFGAO_FILESYSTEM 0x40000000L

struct IShellFolder : IUnknown {
    COM_INTERFACE_ID("000214E6-0000-0000-C000-000000000046");
    // The item id list of `displayName` relative to this folder, new in
    // `*pidl`: a full path for the desktop, a relative path ('\' or '/'
    // between names) for a folder; it must name something that exists.
    // `eaten` (optional) gets the characters read, all of them; `attributes`
    // (optional) holds the attributes asked for and gets those the object
    // has, of SFGAO_FOLDER and SFGAO_FILESYSTEM. E_INVALIDARG for a missing
    // or malformed name (a relative path given to the desktop, a full one to
    // a folder, "." or ".."), else the file system's failure:
    // ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED as
    // HRESULTs.
    virtual HRESULT STDMETHODCALLTYPE ParseDisplayName(HWND owner, IBindCtx* bindContext, LPWSTR displayName,
                                                       ULONG* eaten, PIDLIST_RELATIVE* pidl, ULONG* attributes) = 0;
    // The shell folder over the directory `pidl` names relative to this
    // folder, asked for `riid` (IShellFolder or IUnknown, else
    // E_NOINTERFACE). E_INVALIDARG for an empty or malformed list;
    // HRESULT_FROM_WIN32(ERROR_DIRECTORY) when it names a file; the file
    // system's failure as above when it names nothing.
    virtual HRESULT STDMETHODCALLTYPE BindToObject(PCUIDLIST_RELATIVE pidl, IBindCtx* bindContext, REFIID riid,
                                                   void** object) = 0;

protected:
    ~IShellFolder() = default;
};
typedef IShellFolder* LPSHELLFOLDER;

inline constexpr IID IID_IShellFolder = IShellFolder::kIid;

// A new reference on a desktop folder, the root of the namespace. E_POINTER
// without `folder`, E_OUTOFMEMORY.
HRESULT WINAPI SHGetDesktopFolder(IShellFolder** folder);

namespace com::testing {

// Shell folders alive now (desktops among them): tests compare it before
// and after.
long LiveShellFolders();

}  // namespace com::testing
