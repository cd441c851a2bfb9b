// The explorer's menu resources as the program's resources hold them: the
// main menu and the context menus of the item views, with their English
// texts and separators. Every context menu is translated as a whole when it
// is shown (category "Menus", section "Halvaran"); which one is shown for
// which selection is the context menu's choice. Beside them the main
// frame's accelerator table: F2 Rename, Delete, Shift+Delete, F5 Refresh
// (the Edit menu's texts carry Ctrl+C, Ctrl+X, Ctrl+V and Ctrl+A).
#pragma once

#include "ui/accelerator_resource.h"
#include "ui/menu_resource.h"
#include "winapi/types.h"

#include <vector>

inline constexpr UINT kMainMenuResource = 128;
inline constexpr UINT kItemFolderMenu = 132;     // "ItemFolder": vaults or item folders in the folder view
inline constexpr UINT kItemMenu = 134;           // "ItemAndFile": items, in either view
inline constexpr UINT kRootFolderMenu = 160;     // "AIRITEMFOLDER": beside the rows of the action pane
inline constexpr UINT kFileMenu = 161;           // "ItemAndFile": files under an item
inline constexpr UINT kBomMenu = 162;            // "BOM": BOMs, or a mix of kinds, in the action pane
inline constexpr UINT kMixedFolderMenu = 163;    // "ItemAndFile": folders and items in the folder view
inline constexpr UINT kItemMenuWithPaste = 164;  // "ItemAndFile": as 134 with Paste; no view shows it

// The tables, in the order above. A context menu's rows are one popup (its
// name in the resource) holding the entries.
const std::vector<ui::MenuResource>& goCommandMenus();

// The main frame's accelerator table (resource kMainMenuResource).
const ui::AcceleratorResource& goCommandAccelerators();

// Shows the key of each entry of `menu` (and its submenus) that a key runs
// after its text ("Rename\tF2"), as the user sees it once the texts are
// translated; an entry whose text names a key already keeps it.
void gvShowCommandKeys(HMENU menu);

// Registers every table and the accelerator table (again: replaces them).
// GUI thread, before the first LoadMenuW of one.
void gvRegisterCommandMenus();
