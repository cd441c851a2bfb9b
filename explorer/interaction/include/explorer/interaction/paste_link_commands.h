// Pasting the application's payload as links of an item, and the automatic
// steps that prepare a paste, drop or link change: the items whose links
// change are checked out silently (50003, 50004) and the trees the change
// needs are loaded (50007, 50008). All of them work on the application's
// payload (application_payload.h).
#pragma once

#include "explorer/interaction/drag_drop_container.h"

#include "common/ref_ptr.h"

#include "winapi/types.h"

class CCache;
class CCommandManager;
class CReportRecord;

// The paste mark a paste or drop sets on the payload before it hands it on.
inline constexpr LONG kPasteMarkPasting = 8;

// Links the payload's objects to the target record's item, in one local
// transaction of the item cache:
// - no payload or no cache: E_INVALIDARG; no target record, node or item
//   object, or a target that is no item: E_ITEM_INVALID_TARGET;
// - a payload without the paste mark, or of files: S_OK, nothing done;
// - the view's vault is required (E_POINTER);
// - a Cut or Drag of objects that all lie under items first removes them
//   from those items; then the objects become links of the target;
// - any failure before the commit is returned and the transaction rolled
//   back (the cache and the views untouched); after the commit the cache
//   follows the changed links and the views are told through the
//   application's refresh.
HRESULT ghPasteLinks(CCommandManager& command, RefPtr<CDragDropContainer> payload, CCache* cache,
                     CReportRecord* targetRecord);

// The check-out steps: 50003 the parent items of the payload's objects,
// 50004 the payload's target when it is an item; silent (no dialog of the
// item server). The frame then refreshes what was checked out. Without a
// payload E_OXN_NULL_VALUE; nothing to check out: S_OK.
HRESULT ghAutoCheckOutParents(CCommandManager& command, bool& refreshMark);

// The preload steps: 50007 the items among the payload's nodes and their
// descendants that are not loaded whole, 50008 the payload's target unless
// it was listed or loaded already (a folder is listed, an item's tree
// fetched). Without a payload E_OXN_NULL_VALUE; nothing to load: S_OK.
HRESULT ghPreloadTrees(CCommandManager& command, bool& refreshMark);

// Installs the check-out and preload steps as the item-command handlers of
// their families (at the program's start).
void gvInstallPasteLinkCommands();
