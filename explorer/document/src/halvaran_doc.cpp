// The document's side of its frame: the shared vault list, the order and
// the roles of its views, the current vault and the per-vault flags, and the
// loads and menu queries for the rows of its views.
#include "explorer/document/halvaran_doc.h"

#include "explorer/document/view_roles.h"

#include "explorer/data/application_link.h"
#include "explorer/data/cache.h"
#include "explorer/data/item_helpers.h"

#include "common/error_codes.h"

#include "com/owned_safearray.h"
#include "ui/framework/view.h"

IMPLEMENT_DYNCREATE(CHalvaranDoc, CDocument)

namespace {

// The first of the document's views that plays `Role`; null when none.
template <class Role>
CView* FirstViewWithRole(const CDocument& document) {
    POSITION position = document.GetFirstViewPosition();
    while (position) {
        CView* view = document.GetNextView(position);
        if (dynamic_cast<Role*>(view)) return view;
    }
    return nullptr;
}

// The cached object of a row's node; null without one.
CCacheObjInner* NodeInner(const RefPtr<CTreeNode>& node) {
    if (!node || !node->moCacheObj) return nullptr;
    return node->moCacheObj->moInner.get();
}

}  // namespace

CHalvaranDoc::CHalvaranDoc() = default;

CHalvaranDoc::~CHalvaranDoc() = default;

BOOL CHalvaranDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return FALSE;
    ApplicationLink* application = GetApplicationLink();
    if (RefPtr<CVaultManager> shared = application ? application->GetVaultManager() : RefPtr<CVaultManager>()) {
        moVaultManager = std::move(shared);
        return TRUE;
    }
    RefPtr<CVaultManager> loaded(new CVaultManager);
    loaded->LoadVaults();
    if (application) application->SetVaultManager(loaded);
    moVaultManager = std::move(loaded);
    return TRUE;
}

void CHalvaranDoc::OnChangedViewList() {
    if (!mbReorderingViews) {
        std::vector<CView*> others;
        bool hasItemFolderView = false;
        POSITION position = GetFirstViewPosition();
        while (position) {
            CView* view = GetNextView(position);
            if (dynamic_cast<ItemFolderViewRole*>(view))
                hasItemFolderView = true;
            else
                others.push_back(view);
        }
        // Taking every other view out and adding it back, in list order,
        // puts the item-folder view first. Only when one is there and
        // behind another view: without one, taking the others out would
        // empty the list and close the document.
        POSITION first = GetFirstViewPosition();
        const bool itemFolderViewFirst = dynamic_cast<ItemFolderViewRole*>(GetNextView(first)) != nullptr;
        if (hasItemFolderView && !itemFolderViewFirst) {
            mbReorderingViews = true;
            for (CView* view : others) RemoveView(view);
            for (CView* view : others) AddView(view);
            mbReorderingViews = false;
        }
    }
    CDocument::OnChangedViewList();
}

CView* CHalvaranDoc::mpoGetItemFolderView() const { return FirstViewWithRole<ItemFolderViewRole>(*this); }

CView* CHalvaranDoc::mpoGetActionPaneView() const { return FirstViewWithRole<ActionPaneViewRole>(*this); }

bool CHalvaranDoc::mbFindNodeVault(const RefPtr<CTreeNode>& node, RefPtr<CVaultNode>* vault) const {
    if (!vault) return false;
    *vault = nullptr;
    const CCacheObjInner* inner = NodeInner(node);
    if (!inner || !inner->mpoCache || !moVaultManager) return false;
    *vault = moVaultManager->FindVaultNode(inner->mpoCache->moViewID);
    return static_cast<bool>(*vault);
}

HRESULT CHalvaranDoc::mhGetMenuInfoForNodes(const GUID& viewId, const std::vector<RefPtr<CTreeNode>>& nodes,
                                            ULONG infoToReturn, ULONG* enableFlags, ULONG* userRights,
                                            SAFEARRAY** userSystemRights, SAFEARRAY** versionInfo,
                                            SAFEARRAY** transitionInfo, SAFEARRAY** statusInfo) {
    std::vector<BellquistLib::IItmObject*> items;
    items.reserve(nodes.size());
    for (const RefPtr<CTreeNode>& node : nodes) {
        const CCacheObjInner* inner = NodeInner(node);
        if (inner && inner->mpoItem) items.push_back(inner->mpoItem.GetInterfacePtr());
    }
    if (items.empty()) return E_OXN_NULL_VALUE;
    SAFEARRAY* made = nullptr;
    if (HRESULT hr = ItemsToSafeArray(items, &made); FAILED(hr)) return hr;
    const com::OwnedSafeArray documents(made);
    return mhGetMenuInfo(viewId, documents.get(), infoToReturn, enableFlags, userRights, userSystemRights, versionInfo,
                         transitionInfo, statusInfo);
}

HRESULT CHalvaranDoc::mhLoadNodeChildren(const RefPtr<CTreeNode>& node) {
    const CCacheObjInner* inner = NodeInner(node);
    if (!inner || !inner->mpoCache || !inner->mpoItem) return E_POINTER;
    const GUID viewId = inner->mpoCache->moViewID;
    if (HRESULT attached = attachVault(viewId); FAILED(attached)) return attached;

    if (inner->meType == BellquistLib::ItmObjectType_Vault || inner->meType == BellquistLib::ItmObjectType_ItemFolder)
        return mhEnumItemFolder(viewId, node);

    SAFEARRAY* made = nullptr;
    if (HRESULT hr = ItemsToSafeArray({inner->mpoItem.GetInterfacePtr()}, &made); FAILED(hr)) return hr;
    const com::OwnedSafeArray items(made);
    return mhBatchGetTrees(viewId, items.get(), false, false, &node->moCacheObj);
}

bool CHalvaranDoc::mbGetVaultFlag(const GUID& viewId) const {
    const auto found = moVaultFlags.find(viewId);
    return found == moVaultFlags.end() || found->second;
}

void CHalvaranDoc::mvSetVaultFlag(const GUID& viewId, bool flag) { moVaultFlags[viewId] = flag; }
