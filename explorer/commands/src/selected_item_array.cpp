#include "explorer/commands/selected_item_array.h"

#include "explorer/data/item_helpers.h"

#include "common/error_codes.h"

#include "com/safearray.h"

std::vector<RefPtr<CTreeNode>> FilterNodesByType(const std::vector<RefPtr<CTreeNode>>& nodes, LONG mask) {
    std::vector<RefPtr<CTreeNode>> kept;
    for (const RefPtr<CTreeNode>& node : nodes)
        if (node && MatchesObjectTypeMask(node->moCacheObj, mask)) kept.push_back(node);
    return kept;
}

HRESULT ghBuildItemArray(const std::vector<RefPtr<CTreeNode>>& nodes, com::OwnedSafeArray& out) {
    out.reset();
    if (nodes.empty()) return E_OXN_NULL_VALUE;
    com::OwnedSafeArray array(SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(nodes.size())));
    if (!array) return E_OUTOFMEMORY;
    // A half-filled array would hand the item server null elements: the
    // first node that cannot be put fails the whole array.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (FAILED(PutNodeInSafeArray(array.get(), nodes[i], static_cast<LONG>(i)))) return E_OXN_NULL_VALUE;
    out = std::move(array);
    return S_OK;
}
