// The object information commands: History, Properties, Browse To and View
// File, each for exactly one selected row of the view (any other number of
// rows: S_OK, nothing done). They show the object with programs outside the
// explorer: the vault client's history dialog and properties page, the
// desktop's file manager and its default application for the file.
#pragma once

#include "explorer/data/vault_node.h"

#include "common/ref_ptr.h"

#include "winapi/types.h"

#include <string>

class CCommandManager;

// The two paths the properties page takes for an object of `type` at
// `path` under the view folder `rootPath` (ending in "\"): an item's view
// folder and its folder below "<items>\" ("Parts\Screws\"); a vault's or
// item folder's view folder and its path below it; any other object's
// folder and its full path. A path that does not start with its prefix
// keeps the whole path where the part after the prefix would stand.
struct PropertiesPaths {
    std::u16string first;
    std::u16string second;
};
PropertiesPaths goPropertiesPaths(LONG type, const std::u16string& path, const std::u16string& rootPath);

// The history dialog of the row's object (its path, folder and id) with the
// view's vault connection, owned by the frame. No row's node or no view
// vault: E_POINTER; an object that does not answer: E_ITEM_INVALID_OBJECT.
HRESULT ghShowHistoryCommand(CCommandManager& command, bool& refreshMark);
// The properties page of the row's object: a vault's or item folder's own
// id with item id 0, else its folder's id and its own. Failures as History;
// without the vault object nothing is shown (S_OK).
HRESULT ghShowPropertiesCommand(CCommandManager& command, bool& refreshMark);
// The row's file selected in the desktop's file manager; for an item whose
// flag bit 0 is set, its linked file in the item's folder. Always S_OK: a
// path that cannot be read or a file manager that does not start ends it
// silently.
HRESULT ghBrowseToCommand(CCommandManager& command, bool& refreshMark);
// The row's file opened with the desktop's default application; a vault
// or item folder row: nothing. No row's node or no view vault: E_POINTER.
HRESULT ghViewFileCommand(CCommandManager& command, bool& refreshMark);

// Installs them as the handlers of their families (at the program's start).
void gvInstallObjectInfoCommands();
