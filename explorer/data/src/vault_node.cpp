#include "explorer/data/vault_node.h"

#include "explorer/data/cache.h"
#include "explorer/data/cache_obj.h"
#include "explorer/data/tree_node.h"

#include "common/com_errors.h"

#include "bellquist/enums.h"
#include "bellquist/ids.h"
#include "bellquist/records.h"
#include "com/bstr.h"
#include "com/com_error.h"
#include "com/method_boundary.h"
#include "com/runtime.h"
#include "winapi/errors.h"
#include "winapi/log.h"

#include <string>
#include <utility>

namespace {

// The class context the explorer creates the item server's objects in: any
// server that offers the class.
constexpr DWORD kAnyServer = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

std::u16string WithoutTrailingBackslashes(std::u16string path) {
    while (!path.empty() && path.back() == u'\\') path.pop_back();
    return path;
}

}  // namespace

CVaultNode::CVaultNode(const GUID& viewId, const GUID& vaultId, std::u16string name, std::u16string rootPath)
    : moVaultID(vaultId), moViewID(viewId), moName(std::move(name)), moRootPath(std::move(rootPath)), moUserName(u"") {}

// The members go in reverse order: the cache (its objects first), the vault
// object, the item manager, the connection, the texts, then the tree node.
// The cache only points back at the node, so nothing keeps the node alive.
CVaultNode::~CVaultNode() = default;

HRESULT CVaultNode::mhCheckState(const char* transition, std::initializer_list<State> from) const {
    for (State allowed : from)
        if (meState == allowed) return S_OK;
    // A refusal is a result its caller handles (a second attach while one
    // runs, a reset before the list is built), so it is logged, not asserted.
    winapi::Log(std::string("CVaultNode::") + transition + " refused in state " +
                std::to_string(static_cast<int>(meState)));
    return E_UNEXPECTED;
}

BellquistLib::IItmObject* CVaultNode::CreateItemsRootFolder(LONG rootId) {
    CComPtr<BellquistLib::IItmObject> root;
    if (FAILED(CoCreateInstance(BellquistLib::CLSID_ItmFolder, nullptr, kAnyServer, BellquistLib::IItmObject::kIid,
                                reinterpret_cast<void**>(&root))) ||
        !root)
        return nullptr;

    const _bstr_t name(u"<items>");
    const _bstr_t path((WithoutTrailingBackslashes(moRootPath) + u"\\<items>\\").c_str());
    BellquistLib::ItmObjectData record{};
    record.mlParentObjectID = 0;
    record.meObjectType = BellquistLib::ItmObjectType_Vault;
    record.mlObjectID = rootId;
    record.mlConfigID = -1;
    record.moFilename = name;
    record.moPath = path;
    record.moLockViewID = moViewID;
    record.mbHasChildren = 0;
    record.mbIsUpToDate = -1;
    gvCheckCall(root->Load(&record, nullptr), root);
    return root.Detach();
}

void CVaultNode::mvPutRootFolder() {
    CComPtr<BellquistLib::IItmObject> root;
    root.Attach(CreateItemsRootFolder(1));
    if (!root) _com_issue_error(E_POINTER);

    CCache* cache = mpoCache.get();
    RefPtr<CCacheObjInner> inner(new CCacheObjInner(cache, BellquistLib::ItmObjectType_Vault, 1, root, moName));
    RefPtr<CCacheObj> object(new CCacheObj(inner));
    mlRootID = 1;
    const CacheObjKey key{BellquistLib::ItmObjectType_Vault, mlRootID, -1};
    if (cache->Objects().find(key) == cache->Objects().end()) cache->mvInsert(key, object);
    // A node attached before the tree showed it has no tree node yet.
    if (moTreeNode) moTreeNode->moCacheObj = object;
}

HRESULT CVaultNode::SetCache(std::unique_ptr<CCache> cache) {
    if (HRESULT hr = mhCheckState("SetCache", {State::Made}); FAILED(hr)) return hr;
    if (!cache) return E_POINTER;
    mpoCache = std::move(cache);
    const HRESULT hr = com::Boundary([&] {
        mvPutRootFolder();
        return S_OK;
    });
    if (FAILED(hr)) {
        mpoCache.reset();
        mlRootID = 1;
        return hr;
    }
    meState = State::Listed;
    return S_OK;
}

HRESULT CVaultNode::mhBeginAttach(BellquistLib::IItmManager* manager) {
    if (HRESULT hr = mhCheckState("mhBeginAttach", {State::Listed, State::LoggedOut}); FAILED(hr)) return hr;
    mpoItmManager = manager;
    meState = State::Attaching;
    return S_OK;
}

HRESULT CVaultNode::mhSetVault(IUnknown* vault) {
    if (HRESULT hr = mhCheckState("mhSetVault", {State::Attaching}); FAILED(hr)) return hr;
    mpoVault = vault;
    return S_OK;
}

HRESULT CVaultNode::mhTakeLogin(LONG userId, const _bstr_t& userName, SpMgr* connection) {
    if (HRESULT hr = mhCheckState("mhTakeLogin", {State::Attaching}); FAILED(hr)) {
        if (connection) connection->Release();  // taken either way
        return hr;
    }
    mlUserID = userId;
    moUserName = userName;
    if (connection) mpoSpMgr.reset(connection);
    return S_OK;
}

HRESULT CVaultNode::mhSetRootObject(BellquistLib::IItmObject* root, LONG rootId) {
    if (HRESULT hr = mhCheckState("mhSetRootObject", {State::Attaching}); FAILED(hr)) return hr;
    // The cached root the tree node shows and, when the cache holds its own
    // (a vault the tree has not shown yet), that one too.
    RefPtr<CCacheObjInner> treeRoot;
    if (moTreeNode && moTreeNode->moCacheObj) treeRoot = moTreeNode->moCacheObj->moInner;
    if (treeRoot) treeRoot->mvSetItem(root);
    if (CCache* cache = mpoCache.get()) {
        RefPtr<CCacheObj> cachedRoot;
        if (cache->mbFindObject(CacheObjKey{BellquistLib::ItmObjectType_Vault, mlRootID, -1}, cachedRoot) &&
            cachedRoot && cachedRoot->moInner && cachedRoot->moInner != treeRoot)
            cachedRoot->moInner->mvSetItem(root);
        cache->mvSetVaultNumber(rootId);
    }
    mlRootID = rootId;
    return S_OK;
}

HRESULT CVaultNode::mhEndAttach() {
    if (HRESULT hr = mhCheckState("mhEndAttach", {State::Attaching}); FAILED(hr)) return hr;
    if (!mpoItmManager) return E_POINTER;
    meState = State::LoggedIn;
    return S_OK;
}

HRESULT CVaultNode::mhAbandonAttach() {
    if (HRESULT hr = mhCheckState("mhAbandonAttach", {State::Attaching}); FAILED(hr)) return hr;
    mpoItmManager = nullptr;
    mpoVault = nullptr;
    meState = State::LoggedOut;
    return S_OK;
}

HRESULT CVaultNode::mhReset() {
    if (HRESULT hr = mhCheckState("mhReset", {State::Listed, State::LoggedIn, State::LoggedOut}); FAILED(hr)) return hr;
    mpoItmManager = nullptr;
    mpoVault = nullptr;
    if (meState == State::LoggedIn) meState = State::LoggedOut;
    mpoCache->mvClear();
    return com::Boundary([&] {
        mvPutRootFolder();
        return S_OK;
    });
}

RefPtr<DbInfo> CVaultNode::GetDbInfo() {
    RefPtr<DbInfo> info(new DbInfo);
    info->mlUserID = mlUserID;
    info->moUserName = com::BstrText(static_cast<OLECHAR*>(moUserName));
    info->moVaultName = moName;
    info->moRootPath = moRootPath;
    info->moViewID = moViewID;
    // A vault never logged in to has no connection to share: its callers
    // find a null one and fail softly.
    if (mpoSpMgr) {
        mpoSpMgr->AddRef();
        info->mpoSpMgr.reset(mpoSpMgr.get());
    }
    return info;
}
