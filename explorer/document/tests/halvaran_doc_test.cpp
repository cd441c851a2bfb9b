// The document's side of its frame: the vault list shared by every
// document, the item-folder view kept first, the vault of a row, the menu
// query and the loads for rows, the current vault and the per-vault flags.
#include "explorer/document/halvaran_doc.h"
#include "explorer/document/view_roles.h"

#include "explorer_testing/logged_in_document.h"

#include "explorer/data/cache.h"
#include "explorer/data/item_helpers.h"
#include "explorer/data/vault_manager.h"

#include "explorer_testing/fake_application.h"
#include "explorer_testing/item_objects.h"
#include "explorer_testing/scripted_item_manager.h"
#include "explorer_testing/vault_list_fixture.h"

#include "common/error_codes.h"

#include "com_testing/pending_error_info.h"

#include "ui/framework/view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using BellquistLib::IItmObject;
using explorer_test::ScriptedAnswer;
using explorer_test::ScriptedItemManager;

constexpr char16_t kVault[] = u"Docs";
constexpr LONG kFolder = 20;

// Views without windows, named for the order checks.
class NamedView : public CView {
public:
    explicit NamedView(std::string name) : name(std::move(name)) {}
    void OnDraw(CDC*) override {}
    std::string name;
};
class FolderView : public NamedView, public ItemFolderViewRole {
    using NamedView::NamedView;
};
class ActionPaneView : public NamedView, public ActionPaneViewRole {
    using NamedView::NamedView;
};

std::vector<std::string> ViewOrder(const CHalvaranDoc& doc) {
    std::vector<std::string> names;
    POSITION position = doc.GetFirstViewPosition();
    while (position) names.push_back(static_cast<NamedView*>(doc.GetNextView(position))->name);
    return names;
}

struct ViewOrderCase {
    const char* name;
    std::vector<std::string> added;  // "folder", "pane", or any other name
    std::vector<std::string> expected;
};

class ViewOrderTest : public ::testing::TestWithParam<ViewOrderCase> {};

TEST_P(ViewOrderTest, TheItemFolderViewComesFirstAndTheOthersKeepTheirOrder) {
    CHalvaranDoc doc;
    doc.m_bAutoDelete = FALSE;
    std::vector<std::unique_ptr<NamedView>> views;
    for (const std::string& name : GetParam().added) {
        if (name == "folder")
            views.push_back(std::make_unique<FolderView>(name));
        else if (name == "pane")
            views.push_back(std::make_unique<ActionPaneView>(name));
        else
            views.push_back(std::make_unique<NamedView>(name));
        doc.AddView(views.back().get());
    }
    EXPECT_EQ(ViewOrder(doc), GetParam().expected);
    for (const auto& view : views) EXPECT_EQ(view->GetDocument(), &doc) << view->name;

    NamedView* folder = nullptr;
    NamedView* pane = nullptr;
    for (const auto& view : views) {
        if (!folder && view->name == "folder") folder = view.get();
        if (!pane && view->name == "pane") pane = view.get();
    }
    EXPECT_EQ(doc.mpoGetItemFolderView(), folder);
    EXPECT_EQ(doc.mpoGetActionPaneView(), pane);
    views.clear();  // each view leaves the document
    EXPECT_EQ(doc.GetFirstViewPosition(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ViewOrderTest,
    ::testing::Values(ViewOrderCase{"FolderLast", {"pane", "folder"}, {"folder", "pane"}},
                      ViewOrderCase{"FolderBetween", {"a", "folder", "pane"}, {"folder", "a", "pane"}},
                      ViewOrderCase{"FolderFirst", {"folder", "pane", "a"}, {"folder", "pane", "a"}},
                      // Without an item-folder view nothing moves, and the
                      // document is not closed on the way.
                      ViewOrderCase{"NoFolder", {"a", "pane"}, {"a", "pane"}},
                      ViewOrderCase{"OneView", {"pane"}, {"pane"}}),
    [](const auto& info) { return std::string(info.param.name); });

using HalvaranDocTest = LoggedInDocumentTest;

TEST_F(HalvaranDocTest, EveryDocumentSharesTheVaultListTheFirstOneLoaded) {
    auto app = std::make_unique<explorer_testing::FakeApplication>();
    auto first = std::make_unique<CHalvaranDoc>();
    ASSERT_TRUE(first->OnNewDocument());
    ASSERT_TRUE(app->vaults);
    EXPECT_EQ(first->moVaultManager, app->vaults);
    EXPECT_TRUE(app->vaults->FindVaultNodeByName(kVault));

    auto second = std::make_unique<CHalvaranDoc>();
    ASSERT_TRUE(second->OnNewDocument());
    EXPECT_EQ(second->moVaultManager, app->vaults);
    // Closing the first window leaves the list to the others.
    first.reset();
    EXPECT_TRUE(second->moVaultManager->FindVaultNodeByName(kVault));
    // A document reset by New keeps sharing.
    ASSERT_TRUE(second->OnNewDocument());
    EXPECT_EQ(second->moVaultManager, app->vaults);
    second.reset();
    app.reset();

    // Without an application a document loads a list for itself.
    CHalvaranDoc alone;
    ASSERT_TRUE(alone.OnNewDocument());
    ASSERT_TRUE(alone.moVaultManager);
    EXPECT_TRUE(alone.moVaultManager->FindVaultNodeByName(kVault));
}

TEST_F(HalvaranDocTest, ANodesVaultIsFoundOnlyThroughItsCachesViewGuid) {
    CComPtr<IItmObject> folder = item_objects::Folder(kFolder, 1, u"Parts");
    const RefPtr<CTreeNode> node = NodeOf(folder);
    RefPtr<CVaultNode> found;
    EXPECT_TRUE(doc_->mbFindNodeVault(node, &found));
    EXPECT_EQ(found, node_);

    EXPECT_FALSE(doc_->mbFindNodeVault(node, nullptr)) << "no out value";
    found = node_;
    EXPECT_FALSE(doc_->mbFindNodeVault(NodeOfNoVault(folder), &found)) << "a node of no vault";
    EXPECT_FALSE(found);
    CHalvaranDoc withoutVaults;
    found = node_;
    EXPECT_FALSE(withoutVaults.mbFindNodeVault(node, &found)) << "no vault list";
    EXPECT_FALSE(found);
    CHalvaranDoc otherVaults;
    otherVaults.moVaultManager = RefPtr<CVaultManager>(new CVaultManager);
    found = node_;
    EXPECT_FALSE(otherVaults.mbFindNodeVault(node, &found)) << "an unknown view GUID";
    EXPECT_FALSE(found);
}

TEST_F(HalvaranDocTest, TheMenuQueryGetsTheItemObjectsOfTheNodesThatHaveOne) {
    CComPtr<IItmObject> folder = item_objects::Folder(kFolder, 1, u"Parts");
    CComPtr<IItmObject> item = item_objects::Item(30, kFolder, u"Bracket");
    const GUID viewId = node_->moViewID;
    ULONG flags = 0, rights = 0;
    SAFEARRAY *system = nullptr, *versions = nullptr, *transitions = nullptr, *statuses = nullptr;
    auto query = [&](const std::vector<RefPtr<CTreeNode>>& nodes) {
        return doc_->mhGetMenuInfoForNodes(viewId, nodes, 0x7, &flags, &rights, &system, &versions, &transitions,
                                           &statuses);
    };

    // Nothing to ask about: the null-value code, and no call.
    EXPECT_EQ(query({}), E_OXN_NULL_VALUE);
    const RefPtr<CTreeNode> empty(new CTreeNode(RefPtr<CCacheObj>()));
    EXPECT_EQ(query({empty, nullptr}), E_OXN_NULL_VALUE);
    EXPECT_TRUE(manager_->calls.empty());

    ScriptedAnswer answer;
    answer.enableFlags = 0x21;
    manager_->Script("GetMenuInfo", answer);
    EXPECT_EQ(query({NodeOf(item), empty, NodeOf(folder)}), S_OK);
    ASSERT_EQ(manager_->calls.size(), 1u);
    EXPECT_EQ(manager_->calls[0].items, (std::vector<CComPtr<IItmObject>>{item, folder}));
    EXPECT_EQ(manager_->calls[0].numbers, std::vector<LONG>{7});
    EXPECT_EQ(flags, 0x21u);
}

TEST_F(HalvaranDocTest, AFoldersChildrenAreListedAndAnItemsAreFetchedAsItsTree) {
    CComPtr<IItmObject> folder = item_objects::Folder(kFolder, 1, u"Parts");
    CComPtr<IItmObject> item = item_objects::LinkedItem(item_objects::ItemRecord(30, kFolder, u"Bracket"));
    EXPECT_EQ(doc_->mhLoadNodeChildren(NodeOf(folder)), S_OK);
    EXPECT_EQ(manager_->Methods(), std::vector<std::string>{"EnumItemFolder"});
    EXPECT_EQ(manager_->calls[0].items, std::vector<CComPtr<IItmObject>>{folder});

    manager_->calls.clear();
    EXPECT_EQ(doc_->mhLoadNodeChildren(NodeOf(item)), S_OK);
    EXPECT_EQ(manager_->Methods(), std::vector<std::string>{"BatchGetTrees"});
    EXPECT_EQ(manager_->calls[0].items, std::vector<CComPtr<IItmObject>>{item});

    // A failure is returned as it came.
    manager_->calls.clear();
    ScriptedAnswer failure;
    failure.hr = E_ACCESSDENIED;
    manager_->Script("EnumItemFolder", failure);
    EXPECT_EQ(doc_->mhLoadNodeChildren(NodeOf(folder)), E_ACCESSDENIED);

    // No vault or no object to load for: nothing asked.
    manager_->calls.clear();
    EXPECT_EQ(doc_->mhLoadNodeChildren(NodeOfNoVault(folder)), E_POINTER);
    EXPECT_EQ(doc_->mhLoadNodeChildren(RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>()))), E_POINTER);
    EXPECT_TRUE(manager_->calls.empty());
}

TEST_F(HalvaranDocTest, AVaultNotLoggedInIsAttachedFirstAndAFailedAttachLoadsNothing) {
    CComPtr<IItmObject> folder = item_objects::Folder(kFolder, 1, u"Parts");
    const RefPtr<CTreeNode> node = NodeOf(folder);
    ASSERT_EQ(node_->mhReset(), S_OK);
    // Without a main window the attach gives up.
    EXPECT_EQ(doc_->mhLoadNodeChildren(node), E_FAIL);
    EXPECT_EQ(com_testing::TakePendingDescription(), u"The vault cannot be attached without a main window.");
    EXPECT_TRUE(manager_->calls.empty());
    EXPECT_FALSE(node_->mbIsLoggedIn());
}

TEST_F(HalvaranDocTest, TheCurrentVaultAndTheFlagsAreKeptByViewGuid) {
    const GUID viewId = node_->moViewID;
    EXPECT_EQ(doc_->mpoGetCurrentVault(), nullptr);
    doc_->mvSetCurrentVault(viewId);
    // Kept by value: it outlives the vault list and its nodes.
    node_ = nullptr;
    doc_->moVaultManager = nullptr;
    ASSERT_NE(doc_->mpoGetCurrentVault(), nullptr);
    EXPECT_EQ(*doc_->mpoGetCurrentVault(), viewId);

    GUID other = viewId;
    other.Data1 ^= 1;
    EXPECT_TRUE(doc_->mbGetVaultFlag(viewId)) << "set until cleared";
    doc_->mvSetVaultFlag(viewId, false);
    EXPECT_FALSE(doc_->mbGetVaultFlag(viewId));
    EXPECT_TRUE(doc_->mbGetVaultFlag(other));
    doc_->mvSetVaultFlag(viewId, true);
    EXPECT_TRUE(doc_->mbGetVaultFlag(viewId));
}

}  // namespace
