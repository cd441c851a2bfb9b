// The icon and display name of a file's type, as the desktop shows them: the
// type the shared MIME database gives the file's extension, its icon from the
// desktop's icon theme by MIME type, and the system's own file icon when the
// theme has none. The icon cache of the action pane numbers what this finds.
//
// GUI thread only (the icons need the application object).
#pragma once

#include "com/cstring.h"
#include "ui/handle_types.h"
#include "winapi/types.h"

// What ghGetFileTypeIcons found.
enum FileTypeIconsResult : LONG {
    kFileTypeIconsFound = 0,     // the type's own icons
    kFileTypeIconsNone = 1,      // no icon (the caller shows the unknown-file icon)
    kFileTypeIconsFallback = 2,  // the system's generic file icon
};

// The type flags of the resolver: the type's icon lives in each file
// (kIconPerInstance), the location is no file name, and the icon is not to be
// cached. The icon cache keys types with kIconPerInstance or kIconDontCache by
// file name instead of by extension.
enum FileTypeIconFlags : DWORD {
    kIconPerInstance = 0x02,
    kIconNotFileName = 0x08,
    kIconDontCache = 0x10,
};

// "%s File" with the extension upper-cased; "File" for an empty extension.
CString GetTypeNameFallback(const CString& extension);

// The extension of `fileName`: the text after its last full stop when that
// comes after the last path separator (either slash); empty otherwise.
CString FileTypeExtension(LPCWSTR fileName);

// The large (32-pixel) and small (16-pixel) icons, the flags and the display
// name of the type of `fileName`, by its extension. A name without extension
// empties the type name and gives kFileTypeIconsNone. A type the MIME
// database does not know is named by GetTypeNameFallback (hasDescription
// false). The icons are new, for the caller to destroy; each out-pointer may
// be null, and every given one is cleared first.
LONG ghGetFileTypeIcons(LPCWSTR fileName, HICON* large, HICON* small, DWORD* flags, CString* typeName,
                        bool* hasDescription);
