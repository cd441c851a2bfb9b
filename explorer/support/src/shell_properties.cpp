#include "explorer/support/shell_properties.h"

#include "ombriel/object_properties.h"

void ShowShellProperties(LPCWSTR firstPath, LPCWSTR secondPath, LONG objectType, LONG folderId, LONG itemId,
                         SpMgr* connection, HWND owner) {
    // The page reads the vault before it shows, and shows through the
    // prompter: the wait cursor would stay over a modal page.
    gvShowObjectProperties(firstPath, secondPath, objectType, folderId, itemId, connection, owner);
}
