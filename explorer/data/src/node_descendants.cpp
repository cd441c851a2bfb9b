#include "explorer/data/node_descendants.h"

#include "explorer/data/cache.h"

#include "common/com_errors.h"
#include "common/record_array.h"

#include "com/ccom_ptr.h"
#include "com/owned_safearray.h"

using namespace BellquistLib;

namespace {

bool PassesLoadMask(const CCacheObjInner& item, LONG mask) {
    const bool listed = item.mbEnumerated != 0;
    const bool loaded = item.mbComplete != 0;
    return ((mask & kLoadMaskListedOrLoaded) && (listed || loaded)) ||
           ((mask & kLoadMaskNeither) && !listed && !loaded) || ((mask & kLoadMaskLoaded) && loaded) ||
           ((mask & kLoadMaskNotLoaded) && !loaded);
}

const CCacheObjInner* InnerOf(const RefPtr<CTreeNode>& node) {
    if (!node || !node->moCacheObj) return nullptr;
    return node->moCacheObj->moInner.get();
}

}  // namespace

void AddNodeIfMatches(const RefPtr<CTreeNode>& node, LONG mask, std::vector<RefPtr<CTreeNode>>& out) {
    const CCacheObjInner* inner = InnerOf(node);
    if (inner && inner->meType == ItmObjectType_Item && PassesLoadMask(*inner, mask)) out.push_back(node);
}

void CollectDescendants(CCache* cache, const RefPtr<CTreeNode>& node, std::vector<RefPtr<CTreeNode>>& out, LONG mask) {
    const CCacheObjInner* inner = InnerOf(node);
    if (!inner) return;
    if (inner->meType == ItmObjectType_Item) {
        AddNodeIfMatches(node, mask, out);
        return;
    }
    if (inner->meType != ItmObjectType_Vault && inner->meType != ItmObjectType_ItemFolder) return;
    if (!cache || !inner->mpoItem) return;
    CComPtr<IItmLinkManager> links;
    gvCheckCall(inner->mpoItem->get_LinkManager(&links), inner->mpoItem.GetInterfacePtr());
    if (!links) return;
    LONG count = 0;
    gvCheckCall(links->GetLinkCount(LinkType_All, &count), links.GetInterfacePtr());
    if (count <= 0) return;
    SAFEARRAY* raw = nullptr;
    gvCheckCall(links->GetLinksID(&raw), links.GetInterfacePtr());
    com::OwnedSafeArray owned(raw);
    if (!owned) return;
    RecordArray<ItmUniqueID> ids(owned.get());
    for (const ItmUniqueID* id = ids.mpoBegin(); id != ids.mpoEnd(); ++id) {
        RefPtr<CCacheObj> found;
        if (!cache->mbFindObject(CacheObjKey{id->meObjectType, id->mlObjectID, id->mlConfigID}, found)) continue;
        RefPtr<CTreeNode> child(new CTreeNode(std::move(found)));
        CollectDescendants(cache, child, out, mask);
    }
}
