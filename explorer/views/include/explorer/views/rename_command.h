// Renaming an item or item folder: the end of the in-place editing of a
// row's name (command 32927, the new name in the menu context's first text).
// The name is checked, then the user's right, then the length of the local
// path it makes; the item server renames, and the cache and the views follow.
#pragma once

#include "winapi/types.h"

#include <string_view>

class CCommandManager;
class CReportRecord;

// Whether `name`, trimmed, may be an item's or folder's name. A name with a
// backslash, or with ".<item>" or "<items>" in it (in any case: item paths are
// recognised in any case), is refused with a message (exclamation icon, OK);
// an empty name is refused without one.
bool gbIsValidItemName(std::u16string_view name);

// Renames the record's object (no record: the view's one selected row) to the
// context's new name. S_OK, nothing done, for no new name, no row, a refused
// name (its message shown) or the unchanged name; S_FALSE without a current
// vault; E_OXN_PERMISSION_DENIED when the rights cannot be read; without the
// right a message and S_OK; E_OXN_PATH_TOO_LONG, nothing changed, when the
// local path or the name would be too long; the item server's failure
// (nothing in the cache or the views changed).
HRESULT ghRename(CCommandManager& command, CReportRecord* record);

// Installs the rename as the item-command handler of its family (at the
// program's start).
void gvInstallRenameCommand();
