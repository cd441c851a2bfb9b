// The Properties of a vault object, for the explorer's Properties command.
#pragma once

#include "ui/window_types.h"
#include "winapi/types.h"

class SpMgr;

// Shows the vault client's properties page of the object `itemId` of the
// kind `objectType` of the folder `folderId` (item id 0: the folder
// itself), owned by `owner`.
// `firstPath` is the local folder the
// object is shown under and `secondPath` its path there as the command
// derives them; the page reads the rest from the vault through
// `connection` (the login's, held for the page's life). Nothing is shown
// without a connection.
void ShowShellProperties(LPCWSTR firstPath, LPCWSTR secondPath, LONG objectType, LONG folderId, LONG itemId,
                         SpMgr* connection, HWND owner);
