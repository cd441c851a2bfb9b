// The commands that make new items: New Item From File generates items from
// files the user picks (into the current folder) or from the selected item
// or file (into the current folder row's folder), through the item
// generation server and its file-reference dialog; New Item makes one empty
// item in the current folder and shows it.
#pragma once

#include "winapi/types.h"

class CCommandManager;

// The target is the view's one selected row unless that is an item, else
// its current folder row (CMasterViewHelper::mpoGetFolderRow); none: S_OK,
// nothing done.
// - A vault or item folder target: the files picked in the vault's
//   file-browse dialog (a cancel: E_OXN_CANCELLED_BY_USER, nothing made)
//   generate items into it. The user's pending cut or copy stays published.
//   The item server's failure is returned. After success the frame
//   refreshes the folder and shows it with the new items selected; a frame
//   or folder view that cannot show them leaves the result S_OK.
// - Any other target (a file, a BOM): items are generated from it into
//   the folder of the current folder row (a row without a record:
//   E_ITEM_INVALID_ITEM_TYPE); the item server's result is returned.
HRESULT ghNewItemFromFile(CCommandManager& command);

// Ends any name editing in the views first (it is committed), then makes a
// new item in the current folder row's folder (none: S_OK, nothing done;
// the row is opened), which both views show; the other frames are offered
// the folder's paths (the command's frame named as their sender, its views
// being up to date). The item server's failure is returned.
HRESULT ghNewItem(CCommandManager& command);

// Installs both as the handlers of their families (at the program's start).
void gvInstallNewItemCommands();
