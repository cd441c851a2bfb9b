// One vault's node: its root item folder made by the item server, attached
// to the vault's cache, its states and their transitions, and the connection
// facts it hands to dialogs.
#include "explorer_testing/vault_list_fixture.h"

#include "explorer/data/cache.h"
#include "explorer/data/tree_node.h"
#include "explorer/data/vault_node.h"

#include "explorer_testing/scripted_item_manager.h"

#include "bellquist/ids.h"
#include "com/bstr.h"
#include "com/com_error.h"
#include "vennacle/sp_mgr.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using State = CVaultNode::State;

const GUID kViewId = com::MakeGuid("6A1B2C3D-0000-4000-8000-00000000000A");
const GUID kVaultId = com::MakeGuid("6A1B2C3D-0000-4000-8000-00000000000B");

class VaultNodeTest : public VaultListTest {
protected:
    void SetUp() override {
        VaultListTest::SetUp();
        node_ = NewNode();
    }
    void TearDown() override {
        node_ = nullptr;  // and its cache
        VaultListTest::TearDown();
    }

    static RefPtr<CVaultNode> NewNode() { return new CVaultNode(kViewId, kVaultId, u"Demo", u"C:\\Views\\Demo\\"); }
    static HRESULT GiveCache(CVaultNode& node) { return node.SetCache(std::make_unique<CCache>(&node)); }

    RefPtr<CVaultNode> node_;
};

std::u16string Text(BSTR text) {
    std::u16string value = com::BstrText(text);
    SysFreeString(text);
    return value;
}

TEST_F(VaultNodeTest, TheRootFolderIsTheItemServersFolderOfTheView) {
    CComPtr<BellquistLib::IItmObject> root;
    root.Attach(node_->CreateItemsRootFolder(7));
    ASSERT_TRUE(root);
    LONG id = 0;
    BSTR name = nullptr;
    BSTR path = nullptr;
    GUID lockView{};
    ASSERT_EQ(root->get_ID(&id), S_OK);
    ASSERT_EQ(root->get_Name(&name), S_OK);
    ASSERT_EQ(root->get_Path(&path), S_OK);
    ASSERT_EQ(root->get_LockViewID(&lockView), S_OK);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(Text(name), u"<items>");
    EXPECT_EQ(Text(path), u"C:\\Views\\Demo\\<items>\\");
    EXPECT_EQ(lockView, kViewId);
}

TEST_F(VaultNodeTest, AttachingTheCachePutsTheRootFolderIntoItOnce) {
    RefPtr<CCacheObj> empty;
    RefPtr<CTreeNode> tree(new CTreeNode(std::move(empty)));
    node_->moTreeNode = tree;

    auto owned = std::make_unique<CCache>(node_.get());
    CCache* cache = owned.get();
    ASSERT_EQ(node_->SetCache(std::move(owned)), S_OK);
    EXPECT_EQ(node_->mpoGetCache(), cache);
    EXPECT_EQ(cache->Owner(), node_.get());
    EXPECT_EQ(node_->meGetState(), State::Listed);
    EXPECT_EQ(node_->mlGetRootID(), 1);
    RefPtr<CCacheObj> root;
    ASSERT_TRUE(cache->mbFindObject({BellquistLib::ItmObjectType_Vault, 1, -1}, root));
    EXPECT_EQ(root->moInner->meType, BellquistLib::ItmObjectType_Vault);
    EXPECT_EQ(root->moInner->mlID, 1);
    EXPECT_EQ(root->moInner->moName, u"Demo");
    EXPECT_EQ(tree->moCacheObj, root);

    // A second cache is refused: the node keeps its own and its root.
    EXPECT_EQ(GiveCache(*node_), E_UNEXPECTED);
    EXPECT_EQ(node_->mpoGetCache(), cache);
    RefPtr<CCacheObj> kept;
    ASSERT_TRUE(cache->mbFindObject({BellquistLib::ItmObjectType_Vault, 1, -1}, kept));
    EXPECT_EQ(kept, root);
    node_->moTreeNode = nullptr;
}

TEST_F(VaultNodeTest, WithoutItsRootFolderTheCacheIsNotAttached) {
    EXPECT_EQ(node_->SetCache(nullptr), E_POINTER);
    EXPECT_EQ(node_->mpoGetCache(), nullptr);
    EXPECT_EQ(node_->meGetState(), State::Made);

    ASSERT_EQ(
        RegDeleteTreeW(HKEY_CLASSES_ROOT, (u"CLSID\\" + winapi::GuidToString(BellquistLib::CLSID_ItmFolder)).c_str()),
        ERROR_SUCCESS);
    EXPECT_EQ(node_->CreateItemsRootFolder(1), nullptr);
    EXPECT_EQ(GiveCache(*node_), E_POINTER);
    EXPECT_EQ(node_->mpoGetCache(), nullptr) << "the cache went with the failure";
    EXPECT_EQ(node_->meGetState(), State::Made);
    SetErrorInfo(0, nullptr);
}

TEST_F(VaultNodeTest, TheConnectionFactsGoToDialogsWithTheirOwnReference) {
    ASSERT_EQ(GiveCache(*node_), S_OK);
    ASSERT_EQ(node_->mhBeginAttach(nullptr), S_OK);
    ASSERT_EQ(node_->mhTakeLogin(4, _bstr_t(u"Alice"), nullptr), S_OK);
    RefPtr<DbInfo> info = node_->GetDbInfo();
    EXPECT_EQ(info->mlUserID, 4);
    EXPECT_EQ(info->moUserName, u"Alice");
    EXPECT_EQ(info->moVaultName, u"Demo");
    EXPECT_EQ(info->mlReserved, 0);
    EXPECT_EQ(info->moRootPath, u"C:\\Views\\Demo\\");
    EXPECT_EQ(info->moViewID, kViewId);
    // Never logged in: no connection to share.
    EXPECT_FALSE(info->mpoSpMgr);

    ASSERT_EQ(node_->mhTakeLogin(4, _bstr_t(u"Alice"), new SpMgr()), S_OK);
    info = node_->GetDbInfo();
    ASSERT_EQ(info->mpoSpMgr.get(), node_->mpoGetSpMgr());
    SpMgr* connection = node_->mpoGetSpMgr();
    connection->AddRef();
    EXPECT_EQ(connection->Release(), 2u);  // the node's and the facts'
    info = nullptr;
    connection->AddRef();
    EXPECT_EQ(connection->Release(), 1u);
}

// Every transition from every state: the allowed ones reach their state, the
// refused ones return E_UNEXPECTED and leave the node as it was.
class VaultNodeTransitionTest : public VaultNodeTest {
protected:
    // A new node brought into `state` by the transitions the product uses.
    RefPtr<CVaultNode> NodeIn(State state) {
        RefPtr<CVaultNode> node = NewNode();
        if (state == State::Made) return node;
        EXPECT_EQ(GiveCache(*node), S_OK);
        if (state == State::Listed) return node;
        EXPECT_EQ(node->mhBeginAttach(&manager_), S_OK);
        if (state == State::Attaching) return node;
        if (state == State::LoggedOut) {
            EXPECT_EQ(node->mhAbandonAttach(), S_OK);
            return node;
        }
        EXPECT_EQ(node->mhEndAttach(), S_OK);
        return node;
    }

    // What a refused transition must not change.
    struct Snapshot {
        State state;
        BellquistLib::IItmManager* manager;
        IUnknown* vault;
        CCache* cache;
        LONG rootId;
        LONG userId;
        size_t cached;
        bool operator==(const Snapshot&) const = default;
    };
    static Snapshot SnapshotOf(const CVaultNode& node) {
        return {node.meGetState(),
                node.mpoGetItmManager().GetInterfacePtr(),
                node.mpoGetVault().GetInterfacePtr(),
                node.mpoGetCache(),
                node.mlGetRootID(),
                node.mlGetUserID(),
                node.mpoGetCache() ? node.mpoGetCache()->Objects().size() : 0};
    }

    // The manager again as the vault object a test puts in.
    IUnknown* SomeObject() { return static_cast<BellquistLib::IItmManager*>(&manager_); }

    explorer_test::ScriptedItemManager manager_;
};

TEST_F(VaultNodeTransitionTest, EachTransitionLeavesOnlyTheStatesItIsAllowedFrom) {
    struct Transition {
        const char* name;
        std::function<HRESULT(CVaultNode&)> run;
        std::vector<std::pair<State, State>> allowed;  // from -> to
    };
    const Transition transitions[] = {
        {"SetCache", [](CVaultNode& node) { return GiveCache(node); }, {{State::Made, State::Listed}}},
        {"mhBeginAttach",
         [this](CVaultNode& node) { return node.mhBeginAttach(&manager_); },
         {{State::Listed, State::Attaching}, {State::LoggedOut, State::Attaching}}},
        {"mhSetVault",
         [this](CVaultNode& node) { return node.mhSetVault(SomeObject()); },
         {{State::Attaching, State::Attaching}}},
        {"mhTakeLogin",
         [](CVaultNode& node) { return node.mhTakeLogin(5, _bstr_t(u"Bob"), new SpMgr()); },
         {{State::Attaching, State::Attaching}}},
        {"mhSetRootObject",
         [](CVaultNode& node) {
             CComPtr<BellquistLib::IItmObject> root;
             root.Attach(node.CreateItemsRootFolder(9));
             return node.mhSetRootObject(root, 9);
         },
         {{State::Attaching, State::Attaching}}},
        {"mhEndAttach", [](CVaultNode& node) { return node.mhEndAttach(); }, {{State::Attaching, State::LoggedIn}}},
        {"mhAbandonAttach",
         [](CVaultNode& node) { return node.mhAbandonAttach(); },
         {{State::Attaching, State::LoggedOut}}},
        {"mhReset",
         [](CVaultNode& node) { return node.mhReset(); },
         {{State::Listed, State::Listed}, {State::LoggedIn, State::LoggedOut}, {State::LoggedOut, State::LoggedOut}}},
    };
    const State states[] = {State::Made, State::Listed, State::Attaching, State::LoggedIn, State::LoggedOut};
    for (const Transition& transition : transitions) {
        for (State from : states) {
            SCOPED_TRACE(std::string(transition.name) + " from state " + std::to_string(static_cast<int>(from)));
            RefPtr<CVaultNode> node = NodeIn(from);
            ASSERT_EQ(node->meGetState(), from);
            const Snapshot before = SnapshotOf(*node);
            const HRESULT hr = transition.run(*node);
            const auto allowed = std::find_if(transition.allowed.begin(), transition.allowed.end(),
                                              [&](const auto& edge) { return edge.first == from; });
            if (allowed != transition.allowed.end()) {
                EXPECT_EQ(hr, S_OK);
                EXPECT_EQ(node->meGetState(), allowed->second);
            } else {
                EXPECT_EQ(hr, E_UNEXPECTED);
                EXPECT_TRUE(SnapshotOf(*node) == before) << "a refused transition changed the node";
            }
        }
    }
}

TEST_F(VaultNodeTransitionTest, WhatEachTransitionWritesIsReadBack) {
    ASSERT_EQ(GiveCache(*node_), S_OK);
    ASSERT_EQ(node_->mhBeginAttach(&manager_), S_OK);
    EXPECT_EQ(node_->mhEndAttach(), S_OK);
    EXPECT_TRUE(node_->mbIsLoggedIn());
    ASSERT_EQ(node_->mhReset(), S_OK);

    // An attach without its item manager does not end logged in.
    ASSERT_EQ(node_->mhBeginAttach(nullptr), S_OK);
    EXPECT_EQ(node_->mhEndAttach(), E_POINTER);
    EXPECT_EQ(node_->meGetState(), State::Attaching);

    ASSERT_EQ(node_->mhSetVault(SomeObject()), S_OK);
    ASSERT_EQ(node_->mhTakeLogin(5, _bstr_t(u"Bob"), nullptr), S_OK);
    CComPtr<BellquistLib::IItmObject> root;
    root.Attach(node_->CreateItemsRootFolder(9));
    ASSERT_EQ(node_->mhSetRootObject(root, 9), S_OK);
    EXPECT_EQ(node_->mpoGetVault().GetInterfacePtr(), SomeObject());
    EXPECT_EQ(node_->mlGetUserID(), 5);
    EXPECT_EQ(std::u16string(static_cast<const OLECHAR*>(node_->moGetUserName())), u"Bob");
    EXPECT_EQ(node_->mlGetRootID(), 9);
    RefPtr<CCacheObj> cachedRoot;
    ASSERT_TRUE(node_->mpoGetCache()->mbFindObject({BellquistLib::ItmObjectType_Vault, 9, -1}, cachedRoot));
    EXPECT_EQ(cachedRoot->moInner->mpoItem, root);

    // Abandoned: the handles go, the login's facts stay; a reset puts the
    // root back under id 1.
    ASSERT_EQ(node_->mhAbandonAttach(), S_OK);
    EXPECT_FALSE(node_->mpoGetItmManager());
    EXPECT_FALSE(node_->mpoGetVault());
    EXPECT_EQ(node_->mlGetUserID(), 5);
    ASSERT_EQ(node_->mhReset(), S_OK);
    EXPECT_EQ(node_->mlGetRootID(), 1);
    EXPECT_EQ(node_->mpoGetCache()->Objects().size(), 1u);
    EXPECT_TRUE(node_->mpoGetCache()->mbFindObject({BellquistLib::ItmObjectType_Vault, 1, -1}, cachedRoot));
}

}  // namespace
