// The vault client's properties page of one vault object: its name, type,
// vault path, local folder, version, revision, workflow state, who has it
// checked out, and its ids, read from the vault when it is shown.
#pragma once

#include "winapi/errors.h"
#include "winapi/types.h"
#include "ui/window_types.h"

class SpMgr;

// Shows the properties of the object `itemId` of the kind `objectType`
// (ItmObjectType; BOMs and documents number their ids apart) of folder
// `folderId` (item id 0: the folder `folderId` itself) in a modal dialog
// owned by `owner`,
// through the program's prompter. `firstPath` is the local folder the
// object is shown under, `secondPath` its path there as the caller gives it
// (named when the vault no longer holds the object). Read through
// `connection`; nothing is shown without one.
void gvShowObjectProperties(LPCWSTR firstPath, LPCWSTR secondPath, LONG objectType, LONG folderId, LONG itemId,
                            SpMgr* connection, HWND owner);
