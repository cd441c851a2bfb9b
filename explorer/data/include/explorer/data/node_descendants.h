// The item nodes below a tree node, picked by how far their items were
// loaded: what a command that works on a whole folder (get latest, check
// in, refresh) collects from the folder's row down.
#pragma once

#include "explorer/data/tree_node.h"

#include "common/ref_ptr.h"

#include "winapi/types.h"

#include <vector>

class CCache;

// The bits of a selection mask (by the cached item's load flags); a node
// passes when any bit of the mask takes it.
enum ItemLoadMask : LONG {
    kLoadMaskListedOrLoaded = 0x20,  // its children were listed or it was loaded whole
    kLoadMaskNeither = 0x40,         // neither
    kLoadMaskLoaded = 0x80,          // loaded whole (data and child links)
    kLoadMaskNotLoaded = 0x100,      // not loaded whole
};

// Appends `node` to `out` when it holds an item whose load flags pass
// `mask`; other nodes are left out.
void AddNodeIfMatches(const RefPtr<CTreeNode>& node, LONG mask, std::vector<RefPtr<CTreeNode>>& out);

// An item node: AddNodeIfMatches. A vault or item folder node: each of its
// links found in `cache`, in link order, as a new node and collected in turn
// (links not in the cache are passed over; items are not descended into).
// Other nodes add nothing. A failing link-manager call raises with the link
// manager's interface.
void CollectDescendants(CCache* cache, const RefPtr<CTreeNode>& node, std::vector<RefPtr<CTreeNode>>& out, LONG mask);
