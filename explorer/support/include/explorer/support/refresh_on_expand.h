// The user's setting "RefreshOnExpand": whether opening an item row whose
// links are not loaded yet also refreshes the selection from the item
// server (the action pane) or the opened item (the item-folder view).
#pragma once

// On only when the 32-bit value "RefreshOnExpand" under the user's key of
// the explorer ("...\Halquist Morvantile\Halvaran", created when missing)
// exists and equals 1; any other value, another type or none is off.
bool gbReadRefreshOnExpand();
