// CVaultNode: one configured vault view of the machine, with its login, its
// item manager and its in-memory item cache. DbInfo: the connection facts of
// one vault handed to outside dialogs.
#pragma once

#include "common/ref_obj.h"
#include "common/ref_ptr.h"

#include "bellquist/item_interfaces.h"
#include "bellquist/manager_interfaces.h"
#include "com/bstr_t.h"
#include "com/ccom_ptr.h"
#include "vennacle/sp_mgr.h"
#include "winapi/types.h"

#include <memory>
#include <string>

class CCache;
class CTreeNode;
class DbInfo;

// The node's life, one state at a time; every change of the state and of
// what the state owns is a transition below:
//
//   Made --SetCache--> Listed --mhBeginAttach--> Attaching --mhEndAttach--> LoggedIn
//                        |  ^                      |   ^                       |
//                mhReset |  |                      |   | mhBeginAttach         | mhReset
//                        +--+   mhAbandonAttach    v   |                       v
//                               +--------------> LoggedOut <-------------------+
//                                                   |  ^
//                                                   +--+ mhReset
//
// Made: built from the registry, no cache yet. Listed: in the vault list
// with its cache and the root folder under id 1, never logged in.
// Attaching: the attach is running; it writes the item manager, the vault
// object, the login's facts and the root object, in that order.
// LoggedIn: the attach ended; the item manager answers. LoggedOut: after a
// failed attach or a vault reset; the login's facts (user, connection) stay
// until the next attach, the item manager and the vault object are gone.
//
// A transition asked for in a state it does not leave from returns
// E_UNEXPECTED and changes nothing (mhCheckState, the one place that checks).
class CVaultNode : public RefObj {
public:
    enum class State { Made, Listed, Attaching, LoggedIn, LoggedOut };

    CVaultNode(const GUID& viewId, const GUID& vaultId, std::u16string name, std::u16string rootPath);

    // The vault's root item-folder object "<items>" under `rootId`, with one
    // reference for the caller; null when the item server cannot make it.
    // A failing load raises.
    BellquistLib::IItmObject* CreateItemsRootFolder(LONG rootId);

    // Made -> Listed: takes `cache` (made over this node) and puts the root
    // folder into it under root id 1. E_POINTER without a cache or when the
    // item server cannot make the root; a failing load's HRESULT. On a
    // failure the cache is destroyed and the node stays Made.
    HRESULT SetCache(std::unique_ptr<CCache> cache);
    // Listed or LoggedOut -> Attaching, with the vault's new item manager.
    HRESULT mhBeginAttach(BellquistLib::IItmManager* manager);
    // Attaching: creates the vault client's vault object and opens it on
    // this vault (halvaran_doc_attach.cpp): the creation's or the open's
    // HRESULT. The object is kept even when the open fails.
    HRESULT mhConnectVault();
    // Attaching: keeps `vault` as the vault client's vault object.
    HRESULT mhSetVault(IUnknown* vault);
    // Attaching: the login's facts; the node takes `connection`'s reference
    // (it may be null).
    HRESULT mhTakeLogin(LONG userId, const _bstr_t& userName, SpMgr* connection);
    // Attaching: `root` becomes the cached root's item (the tree node's and
    // the cache's own) and the cache's root is re-keyed under `rootId`.
    HRESULT mhSetRootObject(BellquistLib::IItmObject* root, LONG rootId);
    // Attaching -> LoggedIn. E_POINTER (and still Attaching) without an item
    // manager.
    HRESULT mhEndAttach();
    // Attaching -> LoggedOut: drops the item manager and the vault object;
    // what the login wrote stays.
    HRESULT mhAbandonAttach();
    // A vault reset: drops the item manager and the vault object and puts
    // the cache back to its root folder under id 1. Listed stays Listed;
    // LoggedIn and LoggedOut become LoggedOut. Logged out before the cache
    // is rebuilt: a failing rebuild (its HRESULT) must not leave a node
    // logged in without its item manager.
    HRESULT mhReset();

    RefPtr<DbInfo> GetDbInfo();

    State meGetState() const noexcept { return meState; }
    bool mbIsLoggedIn() const noexcept { return meState == State::LoggedIn; }
    LONG mlGetRootID() const noexcept { return mlRootID; }
    LONG mlGetUserID() const noexcept { return mlUserID; }
    const _bstr_t& moGetUserName() const noexcept { return moUserName; }
    SpMgr* mpoGetSpMgr() const noexcept { return mpoSpMgr.get(); }
    const CComPtr<BellquistLib::IItmManager>& mpoGetItmManager() const noexcept { return mpoItmManager; }
    CCache* mpoGetCache() const noexcept { return mpoCache.get(); }
    const CComPtr<IUnknown>& mpoGetVault() const noexcept { return mpoVault; }

    GUID moVaultID{};
    GUID moViewID{};
    std::u16string moName;      // the vault's registry key name
    std::u16string moRootPath;  // the view folder as registered (any case), ends in "\"
    RefPtr<CTreeNode> moTreeNode;

protected:
    ~CVaultNode() override;

private:
    // S_OK when the node is in one of `from`; else E_UNEXPECTED, logged with
    // the transition's name.
    HRESULT mhCheckState(const char* transition, std::initializer_list<State> from) const;
    // Puts the root folder into the cache under id 1 (once: a cached root
    // stays) and shows it in the tree node when there is one.
    void mvPutRootFolder();

    State meState = State::Made;
    LONG mlRootID = 1;  // the vault root's id in the cache keys
    LONG mlUserID = 0;
    _bstr_t moUserName;
    SpMgrPtr mpoSpMgr;
    CComPtr<BellquistLib::IItmManager> mpoItmManager;
    CComPtr<IUnknown> mpoVault;        // the vault client's vault object
    std::unique_ptr<CCache> mpoCache;  // Owned.
};

class DbInfo : public RefObj {
public:
    LONG mlUserID = 0;
    std::u16string moUserName;
    std::u16string moVaultName;
    LONG mlReserved = 0;  // always 0
    std::u16string moRootPath;
    GUID moViewID{};
    SpMgrPtr mpoSpMgr;  // null for a vault that never logged in

protected:
    ~DbInfo() override = default;
};
