// The lock tests of the item views: whether an item or BOM is checked out in
// the view of the vault the view works in, by that vault's user, or checked
// out somewhere else. The rename refuses an object locked elsewhere.
#pragma once

#include "bellquist/item_interfaces.h"

class CVaultNode;

// An item or a BOM whose lock is this vault view's and this vault's user's
// (gbIsCheckedOutHere over the vault's view GUID and user). False without an
// object or vault, or when a read fails.
bool gbIsLockedInThisView(BellquistLib::IItmObject* object, const CVaultNode* vault);
// Not locked in this view, and locked in some view (its lock view is not
// the null GUID). False for folders and vaults, which are never checked out
// (a vault's root carries its view as lock view), and when a read fails.
bool gbIsLockedElsewhere(BellquistLib::IItmObject* object, const CVaultNode* vault);
