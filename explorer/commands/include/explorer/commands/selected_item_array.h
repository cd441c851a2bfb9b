// The item array an item command hands to the document's item operations:
// the selected nodes, optionally of some kinds only, each node's item object
// in the rows' order.
#pragma once

#include "explorer/data/tree_node.h"

#include "common/ref_ptr.h"

#include "com/owned_safearray.h"
#include "winapi/types.h"

#include <vector>

// The nodes whose cached object is of a kind `mask` takes (ObjectTypeMask of
// item_helpers.h), in order; nodes without a cached object are left out.
std::vector<RefPtr<CTreeNode>> FilterNodesByType(const std::vector<RefPtr<CTreeNode>>& nodes, LONG mask);

// An item array (SAFEARRAY of VARIANT, lower bound 0, each element a
// VT_DISPATCH item object with its own reference) of every node in order,
// files included. E_OUTOFMEMORY when the array cannot be made;
// E_OXN_NULL_VALUE when `nodes` is empty or a node cannot be put (no cached
// object, no item object): `out` is then empty and nothing was handed on.
HRESULT ghBuildItemArray(const std::vector<RefPtr<CTreeNode>>& nodes, com::OwnedSafeArray& out);
