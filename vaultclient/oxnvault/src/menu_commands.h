// The vault client's own commands in a program's menus (IOxnMenuBuilder,
// answered by the vault object) and the command object that runs those one
// InsertCommands put into a menu (IOxnMenuCommands, IItemServerCommands).
//
// The vault client offers one command wherever its objects are shown, in
// context menus of files, items and folders and in a main window's bars:
// "Copy Path", which puts the paths of the selected objects in the view
// folder on the clipboard as text, one a line, as the file system names
// them, so that they paste into a terminal or a file manager.
#pragma once

#include "vault_session.h"

#include "oxnvault/interfaces.h"

#include "winapi/types.h"

#include <memory>
#include <string>
#include <vector>

namespace oxnvault {

// The commands of the vault client, in the order they are inserted.
enum class MenuCommand { kCopyPath };

// The commands a menu of `menuKind` (kMenuKind*) takes: "Copy Path" for the
// context menus of files, items and folders and for a main window's bars.
std::vector<MenuCommand> CommandsForMenuKind(ULONG menuKind);

// Inserts the commands of `menuKind` into `menu` before `position`, numbered
// from `firstId`, at most `maxCount`, and makes their command object (one
// reference in *commands). *inserted the number inserted. Raises the menu's
// failure (E_INVALIDARG) and E_OUTOFMEMORY.
void InsertMenuCommands(const std::shared_ptr<VaultSession>& session, HMENU menu, UINT position, UINT firstId,
                        UINT maxCount, ULONG menuKind, LONG* inserted, IUnknown** commands);

// The paths in the view folder of the selection's objects, in its order, as
// the file system names them; entries the vault no longer has are left out.
std::vector<std::string> SelectionLocalPaths(const std::shared_ptr<VaultSession>& session,
                                             OxnVaultLib::IOxnSelectionList* selection);

}  // namespace oxnvault
