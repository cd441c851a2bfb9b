// The get-version commands: Get Latest Version of the selection and Get
// Version of one item at the version picked in the Get Version submenu. The
// document's operations refresh the views for what came back; the
// dispatcher does not.
#pragma once

#include "winapi/types.h"

class CCommandManager;

// The selected items, item folders and vaults (BOMs and files left out);
// none: S_OK, nothing called. Not silent.
HRESULT ghGetLatestVersionCommand(CCommandManager& command, bool& refreshMark);
// Exactly one selected row with an item object, and a version in the
// context's argument that fits a 32-bit integer and is not negative; else
// S_OK, nothing called (an entry without a version, such as a heading,
// carries none).
HRESULT ghGetVersionCommand(CCommandManager& command, bool& refreshMark);

// Installs them as the handlers of their families (at the program's start).
void gvInstallGetVersionCommands();
