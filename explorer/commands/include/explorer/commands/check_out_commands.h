// The check-out, check-in and state commands: Check Out, Undo Check Out,
// Check In, Change State and the fetch of the selected trees. Each turns
// the selection into an item array and hands it to the document's item
// operation on the current vault; the vault's questions and progress are
// the item server's, the refresh afterwards the dispatcher's.
#pragma once

#include "winapi/types.h"

class CCommandManager;

// The selected items, item folders and BOMs (files left out); nothing
// selected: S_OK, nothing called. Check-out is not silent.
HRESULT ghCheckOutCommand(CCommandManager& command, bool& refreshMark);
HRESULT ghUndoCheckOutCommand(CCommandManager& command, bool& refreshMark);
// The same selection; nothing selected, or the action pane's card preview
// holding the check-in back: S_FALSE, nothing called. After a check-in the
// cached parent items of the BOMs checked in are refreshed, except parents
// that were selected themselves.
HRESULT ghCheckInCommand(CCommandManager& command, bool& refreshMark);
// Every selected row, less the files whose item flag bit 0 is set (none
// left of a selection: E_OXN_NULL_VALUE), moved through the transition the
// context's argument names (an empty name: S_OK, nothing called; revoked
// when the context says so). `refreshMark` is the document operation's,
// kept also after a failure. A one-BOM change in the action pane makes the
// pane forget the BOM it shows.
HRESULT ghChangeStateCommand(CCommandManager& command, bool& refreshMark);
// The latest trees of every selected row into the cache.
HRESULT ghFetchSelectedTreesCommand(CCommandManager& command, bool& refreshMark);

// Installs them as the handlers of their families (at the program's start).
void gvInstallCheckOutCommands();
