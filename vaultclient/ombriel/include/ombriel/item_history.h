// Ombriel, the vault client's history dialog: what was done to one vault
// object (added, checked in and out, state changes, revisions, deletions),
// by whom, when and with which comment, newest first, as the vault's history
// holds it.
#pragma once

#include "winapi/errors.h"
#include "winapi/types.h"
#include "ui/window_types.h"

class SpMgr;
namespace OxnVaultLib {
struct IOxnVault5;
}

// Shows the history of the object `objectId` of the kind `objectType`
// (ItmObjectType: a folder, an item, a file, a BOM or a cut list, whose ids
// are numbered apart; a kind outside those is told from the vault, the
// object lying in folder `parentProjectId`) in a modal dialog owned by `parent`, through the program's prompter. `path`
// is the object's path as the caller shows it (the dialog's heading);
// `userId` the logged-in user; the rows are read through `connection`, held
// for the dialog's life. `vault` is the caller's vault object, which the
// dialog does not need. Nothing is shown without a connection; a history
// that cannot be read shows its failure in the dialog.
void gvShowItemHistory(LPCWSTR path, LONG objectType, LONG parentProjectId, LONG objectId, LONG userId,
                       SpMgr* connection, OxnVaultLib::IOxnVault5* vault, HWND parent);
