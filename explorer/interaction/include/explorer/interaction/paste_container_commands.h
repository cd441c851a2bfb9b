// Pasting or dropping the application's payload on the row its view chose
// (Paste, and a drop of the payload on an item folder or vault): objects
// become links of a target item or move into a target folder; files dropped
// from outside become links of a target item, or - files of the vault's view
// folder - their items move into a target folder. A Cut or Drag payload is
// used up by a paste that worked; a Copy payload stays for further pastes,
// and a payload that failed to land stays published.
#pragma once

#include "explorer/interaction/drag_drop_container.h"

#include "explorer/data/cache_obj.h"

#include "common/ref_ptr.h"

#include "winapi/types.h"

#include <vector>

class CCache;
class CCommandManager;
class CReportRecord;

// The paste of the published payload on its target record:
// - no payload: E_OXN_NULL_VALUE; the cycle check's failure
//   (CheckDropCyclicReferences: an item pasted on itself or on an item it
//   holds) is returned;
// - the payload is marked as being pasted;
// - the document and its current vault's cache are required
//   (E_OXN_NULL_VALUE);
// - no target record or node, or a target the payload may not land on:
//   E_ITEM_INVALID_TARGET;
// - objects land as links of an item (ghPasteLinks) or move into a vault or
//   item folder (ghMoveIntoFolder); files move into a folder or become
//   links of any other target (ghLinkDroppedFiles), whose rows the views
//   then show; the first failure is returned, the payload kept;
// - after success a payload other than a Copy is cleared.
HRESULT ghPasteContainer(CCommandManager& command);

// Moves the payload's items into the target record's vault or item folder:
// - no payload or cache: E_INVALIDARG;
// - a target that is no vault or item folder, or a payload with items or
//   files under items or with files: E_ITEM_INVALID_TARGET;
// - a payload of paths is first turned into the rows of the document's
//   item-folder view (each path walked there, expanded on the way and
//   collapsed again); a path without a row, or no object to move:
//   E_OXN_FILE_NOT_FOUND, nothing moved;
// - the item server's move (a name taken in the folder:
//   E_OXN_NAME_ALREADY_EXISTS) is returned; after it worked the frame
//   refreshes the items' old folders and the target.
HRESULT ghMoveIntoFolder(CCommandManager& command, RefPtr<CDragDropContainer> payload, CCache* cache,
                         CReportRecord* targetRecord);

// Links the payload's files (paths) to its target record's item:
// - no payload: E_INVALIDARG; no target record: E_ITEM_INVALID_TARGET;
// - a payload of objects: E_ITEM_INVALID_SOURCE (only files are linked
//   here);
// - the item server's failure is returned;
// - the payload then holds the linked objects (`linked`, in the item
//   server's order) in place of the paths, and the frame refreshes its
//   selection.
HRESULT ghLinkDroppedFiles(CCommandManager& command, const RefPtr<CDragDropContainer>& payload,
                           std::vector<RefPtr<CCacheObj>>& linked);

// Installs the paste as the item-command handler of its family (Paste and
// the drop on a folder), at the program's start.
void gvInstallPasteContainerCommands();
