// The checks of file paths dropped or pasted on a row of the explorer's
// views, a node's local path and whether its vault is attached. The rules
// keep items in the vault's own view: only paths below the vault's view
// folder are taken, a folder takes only items and item folders (and not from
// itself), and an item does not take its own file.
#pragma once

#include "explorer/data/tree_node.h"

#include "common/ref_ptr.h"

#include "winapi/types.h"

#include <string>
#include <vector>

class CHalvaranDoc;
class CView;

// The local path of the node's object: its get_Path, with the view folder of
// the node's vault (without its final backslash) in front when it begins
// with a backslash (a path relative to the vault); an item path ends in
// exactly one backslash. Empty without an object, when the call fails or
// the vault is unknown.
std::u16string GetNodeLocalPath(const RefPtr<CTreeNode>& node, const CHalvaranDoc* document);

// Whether `paths` may be dropped on `target`, looking at the first `limit`
// paths (-1: all). E_ITEM_INVALID_TARGET: no document, no vault for the
// target, a target that is not a root folder, vault, item folder or item, a
// path outside the vault's view folder, an item or item folder already in
// the target folder, an item's own file dropped on it.
// E_ITEM_INVALID_SOURCE: no paths, an empty path, a directory that is no
// item path, a file that is not an item dropped on a folder. S_OK otherwise.
HRESULT CanDropPathsOnNode(const CHalvaranDoc* document, const std::vector<std::u16string>& paths,
                           const RefPtr<CTreeNode>& target, LONG limit);
// The first check of CanDropPathsOnNode alone, for paths not read yet:
// whether the target's kind and vault take paths (E_ITEM_INVALID_TARGET
// otherwise).
HRESULT CanDropPathsOnNodeKind(const CHalvaranDoc* document, const RefPtr<CTreeNode>& target);
// CanDropPathsOnNode with `view`'s document and no limit;
// E_ITEM_INVALID_TARGET without a view or when it shows no CHalvaranDoc.
HRESULT CanDropPaths(CView* view, const std::vector<std::u16string>& paths, const RefPtr<CTreeNode>& target);

// Whether the document knows the vault of the node's cache and that vault
// holds an item manager (it was attached).
bool IsNodeVaultConnected(const RefPtr<CTreeNode>& node, const CHalvaranDoc* document);
