// The delete and revision commands: Delete of the selection (Shift held:
// destroy, which keeps nothing to restore) and Increment Revision of the
// selection. Each hands the selection's item array to the document's item
// operation on the current vault; the refresh afterwards is the
// dispatcher's (Delete: only after exactly S_OK).
#pragma once

#include "winapi/types.h"

class CCommandManager;

// The selected items, item folders and BOMs (files left out); none: S_FALSE.
// A vault row anywhere in the selection: S_FALSE, nothing deleted. A row
// without an item object fails the array (E_OXN_NULL_VALUE) before anything
// is called. The context's id kCmdDestroy destroys.
HRESULT ghDeleteCommand(CCommandManager& command, bool& refreshMark);
// Every selected row; none: E_OXN_NULL_VALUE. A one-BOM revision in the
// action pane makes the pane forget the BOM it shows.
HRESULT ghIncrementRevisionCommand(CCommandManager& command, bool& refreshMark);

// Installs them as the handlers of their families (at the program's start).
void gvInstallDeleteRevisionCommands();
