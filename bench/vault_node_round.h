// A benchmark round's start on the explorer's vault node: the node attached
// anew to the item manager, its cache back to the root alone, the root listed
// into it, as right after the user's login.
#pragma once

#include "item_manager_session.h"

#include "explorer/data/cache.h"
#include "explorer/data/vault_node.h"

#include "bellquist/enums.h"
#include "bellquist/item_interfaces.h"
#include "bellquist/manager_interfaces.h"
#include "com/ccom_ptr.h"
#include "com/safearray.h"

// The node reset (when logged in) and attached to `manager` with the items
// root `rootFolderId`, the root listed into the node's cache and marked
// listed. The cached root; null, the reason printed, when a step fails.
inline RefPtr<CCacheObj> AttachAndListRoot(CVaultNode& node, BellquistLib::IItmManager2* manager, LONG rootFolderId) {
    using namespace BellquistLib;
    if (node.mbIsLoggedIn() && FAILED(node.mhReset())) return ReportFailure("the reset"), nullptr;
    if (FAILED(node.mhBeginAttach(manager))) return ReportFailure("the attach"), nullptr;
    CCache* cache = node.mpoGetCache();
    CComPtr<IItmObject> rootItem;
    rootItem.Attach(node.CreateItemsRootFolder(rootFolderId));
    if (!rootItem || FAILED(node.mhSetRootObject(rootItem, rootFolderId)) || FAILED(node.mhEndAttach()))
        return ReportFailure("the root folder"), nullptr;
    RefPtr<CCacheObj> root;
    if (!cache->mbFindObject(CacheObjKey{ItmObjectType_Vault, rootFolderId, -1}, root))
        return ReportFailure("the cached root"), nullptr;
    IItmObject* listed = root->moInner->mpoItem;
    SAFEARRAY* items = nullptr;
    HRESULT hr = manager->EnumItemFolder(&listed, &items);
    if (SUCCEEDED(hr)) hr = cache->mhAddObjects(items);
    SafeArrayDestroy(items);
    if (FAILED(hr)) return ReportFailure("listing the root", hr), nullptr;
    root->moInner->mbEnumerated = 1;
    return root;
}
