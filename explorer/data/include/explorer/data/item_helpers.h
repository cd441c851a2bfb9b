// The small item helpers the data layer's cache, loading and link operations
// share: an object's identity, the cached-object maker, the type mask of the
// selection queries, item arrays for the item server's calls, and the child
// state of a row.
#pragma once

#include "explorer/data/cache_keys.h"
#include "explorer/data/cache_obj.h"
#include "explorer/data/tree_node.h"

#include "common/ref_ptr.h"

#include "bellquist/item_interfaces.h"
#include "winapi/types.h"

#include <string_view>
#include <vector>

class CCache;
struct SAFEARRAY;

// The object's key: get_Type and get_ID, and for a file (6) or BOM (7) its
// configuration (IItmFile / IItmBOM::get_ConfigID through QueryInterface),
// else -1. A failed call raises with its interface's IID; a file or BOM that
// does not answer its interface raises E_NOINTERFACE. E_POINTER (returned)
// without an item.
HRESULT ReadObjectIdentity(BellquistLib::IItmObject* item, CacheObjKey& key);

// A new cached object of `cache` for `item`: a CCacheObjInner of the item's
// type, id and name (get_Type, get_ID, get_Name) in its folder occurrence (a
// CCacheObj of parent type 3). E_POINTER without an item or cache; a failed
// read raises the item's failure as a COM error with IItmObject's IID.
HRESULT MakeCacheObj(BellquistLib::IItmObject* item, CCache* cache, RefPtr<CCacheObj>& out);

// The kinds of the type mask (by the cached object's type).
enum ObjectTypeMask : LONG {
    kTypeMaskFile = 0x02,
    kTypeMaskBom = 0x04,
    kTypeMaskItem = 0x08,
    kTypeMaskFolder = 0x10,  // vault or item folder
    kTypeMaskAny = 0x400,
};
// Whether the object's type is one the mask takes; false without an object.
bool MatchesObjectTypeMask(const RefPtr<CCacheObj>& object, LONG mask);

// An item array (SAFEARRAY of VARIANT, lower bound 0, each element VT_DISPATCH
// holding its item with a reference of its own) of the objects' items in
// order, for the caller to destroy. E_OXN_NULL_VALUE for an empty list or a
// null `out`, and when an element cannot be put (an object without item, a
// null item): the array is then destroyed and *out left null. E_OUTOFMEMORY
// when the array cannot be made.
HRESULT CacheObjsToSafeArray(const std::vector<RefPtr<CCacheObj>>& objects, SAFEARRAY** out);
HRESULT ItemsToSafeArray(const std::vector<BellquistLib::IItmObject*>& items, SAFEARRAY** out);
// The same for the nodes' items. A file node is not put in, and a node
// without an item stops the filling: both fail the call with
// E_OXN_NULL_VALUE (the item server takes no files in these arrays).
HRESULT NodesToSafeArray(const std::vector<RefPtr<CTreeNode>>& nodes, SAFEARRAY** out);
// Puts the node's item as VT_DISPATCH at `index` of an item array. E_FAIL for
// a null node, a node without cached object or item, or a refused element.
HRESULT PutNodeInSafeArray(SAFEARRAY* array, const RefPtr<CTreeNode>& node, LONG index);

// The cached kind of a row's object (an ItmObjectType); Undefined for a
// row without a node or object. Reads no item object.
LONG glNodeType(const RefPtr<CTreeNode>& node);

// Whether a path names an item: its last element has the item extension (in
// any case) or it lies in the item folders' tree ("<items>" in any case).
bool IsItemFilePath(std::u16string_view path);

// The nodes' cached objects in order (`out` is emptied first); a null node
// gives a null entry.
void NodesToCacheObjs(const std::vector<RefPtr<CTreeNode>>& nodes, std::vector<RefPtr<CCacheObj>>& out);

// The child state of a row: 2 when the object has a loaded child, 1 when it
// has only children not loaded yet, 3 when it has none or no link manager.
// A failing GetFirstChildID or HasUnloadedChildren raises.
enum NodeChildState : LONG {
    kChildStateUnloaded = 1,
    kChildStateLoaded = 2,
    kChildStateNone = 3,
};
LONG glGetNodeChildState(const RefPtr<CCacheObj>& object);
