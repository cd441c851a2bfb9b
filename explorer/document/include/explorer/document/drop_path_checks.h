// The checks of file paths dropped or pasted on a row of the explorer's
// views, and a node's local path: what a file payload may land on.
#pragma once

#include "explorer/data/tree_node.h"

#include "common/ref_ptr.h"

#include "winapi/types.h"

#include <string>
#include <string_view>
#include <vector>

class CHalvaranDoc;

// Whether the path names an item (its extension is ".<item>") or lies among
// the items ("<items>"), in any case.
bool IsItemFilePath(std::u16string_view path);

// The local path of the node's object: its get_Path, with the root path of
// the node's vault (without its final backslash) in front when it begins
// with a backslash; an item's path ends in exactly one backslash. Empty
// without an object, when the call fails or the vault is unknown.
std::u16string GetNodeLocalPath(const RefPtr<CTreeNode>& node, const CHalvaranDoc* document);

// Whether `paths` may be dropped on `target`, looking at the first `limit`
// paths (-1: all): E_ITEM_INVALID_TARGET without a document, a vault of the
// target or a target that is a folder or an item; E_ITEM_INVALID_SOURCE
// without paths, for an empty path or a directory that is no item path;
// E_ITEM_INVALID_TARGET for a path outside the vault's view folder; on a
// folder, a path that is no item path is E_ITEM_INVALID_SOURCE and an item
// path already in that folder E_ITEM_INVALID_TARGET; on an item, the item's
// own file is E_ITEM_INVALID_TARGET. S_OK otherwise.
HRESULT CanDropPathsOnNode(const CHalvaranDoc* document, const std::vector<std::u16string>& paths,
                           const RefPtr<CTreeNode>& target, LONG limit);
