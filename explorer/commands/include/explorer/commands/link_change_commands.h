// The commands that change the links of items in the item cache: Remove From
// Item and Change Link Type apply a link operation to the selected objects
// under their parent items (the change stays local until the items are
// checked in); Update From File brings an item up to date with its
// dynamically linked file.
#pragma once

#include "bellquist/enums.h"
#include "winapi/types.h"

class CCommandManager;

// The selected objects (for LinkOp_Switch only the files among them) taken
// out of their parent items (LinkOp_Remove) or switched between a static
// and a dynamic link (LinkOp_Switch) through the document's vault cache.
// Nothing to change: S_OK; no cache for the current vault: E_POINTER; the
// item cache's failure is returned.
HRESULT ghApplyLinkChange(CCommandManager& command, BellquistLib::ItmLinkOperation operation);

// The one selected item updated from its dynamically linked file (command
// 32941; any other id: E_INVALIDARG), then marked modified now. Not exactly
// one row selected: S_OK, nothing done; a row without an item object:
// E_ITEM_INVALID_OBJECT; a row that is no item: E_ITEM_INVALID_TARGET; the
// item server's failure is returned.
HRESULT ghUpdateFromFile(CCommandManager& command, UINT commandId);

// Installs Remove From Item, Change Link Type and Update From File as the
// handlers of their families (at the program's start).
void gvInstallLinkChangeCommands();
