// The link change commands on the demo vault, through the dispatcher on the
// action pane: the change lands in the item server's links and the item
// cache of an item checked out here (the vault's links stay as they were
// until the item's check-in).
#include "explorer/commands/link_change_commands.h"

#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"

#include "explorer/data/item_data_loading.h"
#include "explorer/data/item_helpers.h"

#include "explorer_testing/command_windows.h"
#include "explorer_testing/demo_document.h"
#include "explorer_testing/item_cache_file_reader.h"

#include "com/owned_safearray.h"
#include "common/error_codes.h"
#include "vaultdb/schema.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace BellquistLib;
using command_testing::CommandWindows;
using command_testing::PaneTestView;

namespace {

constexpr char16_t kItem[] = u"ITM-00003.<item>";  // links its part dynamically, its drawing statically
constexpr char16_t kPart[] = u"P-00003.zvkprt";
constexpr char16_t kDrawing[] = u"D-00003.dwg";

class LinkChangeSessionTest : public explorer_testing::DemoDocumentTest {
protected:
    // The cases share one seeded vault, put back before each.
    static void SetUpTestSuite() { SeedOncePerSuite(); }
    static void TearDownTestSuite() { DropSuiteSeed(); }
    void SetUp() override {
        DemoDocumentTest::SetUp();
        if (HasFatalFailure()) return;
        doc_->mvSetCurrentVault(vault_.viewId);
        windows_ = std::make_unique<CommandWindows<PaneTestView>>(doc_.get());
        ASSERT_TRUE(windows_->view);
        windows_->view->vault = node_;
        gvInstallLinkChangeCommands();
    }
    void TearDown() override {
        for (CommandHandler family :
             {CommandHandler::kRemoveFromItem, CommandHandler::kChangeLinkType, CommandHandler::kUpdateFromFile})
            gvSetItemCommandHandler(family, nullptr);
        windows_.reset();
        DemoDocumentTest::TearDown();
    }

    RefPtr<CTreeNode> ItemNode(const std::u16string& name) {
        const LONG id = DocumentId(name);
        if (!OpenFolder(FolderOf(id))) return {};
        const RefPtr<CCacheObj> cached = Cached(ItmObjectType_Item, id);
        return cached ? NodeOf(cached) : RefPtr<CTreeNode>();
    }
    RefPtr<CTreeNode> LinkedNode(const RefPtr<CTreeNode>& item, const std::u16string& name) {
        std::vector<RefPtr<CCacheObj>> linked;
        EXPECT_EQ(ExpandCacheObject(node_, item, cache_, linked), S_OK);
        for (const RefPtr<CCacheObj>& object : linked)
            if (object->moInner->moName == name) return NodeOf(object);
        ADD_FAILURE() << winapi::ToUtf8(name) << " not linked";
        return {};
    }
    HRESULT Run(UINT id, std::vector<RefPtr<CTreeNode>> selected) {
        windows_->view->selected = std::move(selected);
        ItmMenuContext context(static_cast<LONG>(id));
        return CCommandManager(windows_->view, &context).ExecuteCommand();
    }
    // The silent check-out the automatic step makes before a link change.
    void CheckOut(const RefPtr<CTreeNode>& item) {
        SAFEARRAY* raw = nullptr;
        ASSERT_EQ(CacheObjsToSafeArray({item->moCacheObj}, &raw), S_OK);
        const com::OwnedSafeArray items(raw);
        ASSERT_EQ(doc_->mhCheckOut(vault_.viewId, items.get(), VARIANT_TRUE), S_OK);
    }
    // The item's tree kept in the item cache file, as a get of the item
    // with its links leaves it.
    void GetLatest(const RefPtr<CTreeNode>& item) {
        SAFEARRAY* raw = nullptr;
        ASSERT_EQ(CacheObjsToSafeArray({item->moCacheObj}, &raw), S_OK);
        const com::OwnedSafeArray items(raw);
        SAFEARRAY* fetched = nullptr;
        ASSERT_EQ(node_->mpoGetItmManager()->BatchGetTrees(items.get(), Bgtf_UpdateFileCache, 0, &fetched, nullptr),
                  S_OK);
        const com::OwnedSafeArray tree(fetched);
    }
    // The link operation of `child` in the item's children list of the item
    // cache file (0: not there).
    LONG CachedOperation(const std::u16string& item, const std::u16string& child) {
        const auto read = explorer_testing::ItemCacheFileReader(vault_.vaultId, kVault).ChildrenOf(item);
        for (const auto& entry : read.children)
            if (entry.name == child) return entry.linkOperation;
        return 0;
    }
    LONG VaultLinkType(LONG parent, LONG child) {
        return Number("SELECT link_type FROM links WHERE parent_id = " + std::to_string(parent) +
                      " AND child_id = " + std::to_string(child));
    }

    std::unique_ptr<CommandWindows<PaneTestView>> windows_;
};

// Change Link Type on the item and its dynamically linked part switches the
// part alone: it becomes a static link of the item server and in the item
// cache.
TEST_F(LinkChangeSessionTest, ChangeLinkTypeSwitchesOnlyTheSelectedFilesToStatic) {
    const RefPtr<CTreeNode> item = ItemNode(kItem);
    ASSERT_TRUE(item);
    const RefPtr<CTreeNode> part = LinkedNode(item, kPart);
    ASSERT_TRUE(part);
    const LONG itemId = DocumentId(kItem), partId = DocumentId(kPart);
    ASSERT_EQ(VaultLinkType(itemId, partId), vaultdb::kLinkDynamic);
    CheckOut(item);

    EXPECT_EQ(Run(kCmdChangeLinkType, {item, part}), S_OK);

    CComPtr<IItmLinkManager> links;
    ASSERT_EQ(item->moCacheObj->moInner->mpoItem->get_LinkManager(&links), S_OK);
    ItmLinkType type = LinkType_Undefined;
    EXPECT_EQ(links->GetLinkType(part->moCacheObj->moInner->mpoItem, &type), S_OK);
    EXPECT_EQ(type, LinkType_Static);
    EXPECT_EQ(CachedOperation(kItem, kPart), LinkOp_Switch);

    EXPECT_NE(CachedOperation(kItem, kDrawing), LinkOp_Switch) << "the drawing was not switched";
    EXPECT_EQ(LockHolder(itemId), aliceId_);
    EXPECT_EQ(VaultLinkType(itemId, partId), vaultdb::kLinkDynamic) << "the vault's link until the check-in";
}

TEST_F(LinkChangeSessionTest, RemoveFromItemMarksTheLinkRemoved) {
    const RefPtr<CTreeNode> item = ItemNode(kItem);
    ASSERT_TRUE(item);
    const RefPtr<CTreeNode> drawing = LinkedNode(item, kDrawing);
    ASSERT_TRUE(drawing);
    CheckOut(item);

    EXPECT_EQ(Run(kCmdRemoveFromItem, {drawing}), S_OK);
    EXPECT_EQ(CachedOperation(kItem, kDrawing), LinkOp_Remove);
    EXPECT_NE(CachedOperation(kItem, kPart), LinkOp_Remove) << "only the selected link";
}

TEST_F(LinkChangeSessionTest, UpdateFromFileTakesExactlyOneItemRow) {
    const RefPtr<CTreeNode> item = ItemNode(kItem);
    ASSERT_TRUE(item);
    const RefPtr<CTreeNode> part = LinkedNode(item, kPart);
    ASSERT_TRUE(part);
    auto modified = [&] {
        DATE date = 0;
        EXPECT_EQ(item->moCacheObj->moInner->mpoItem->get_ModifiedDate(&date), S_OK);
        return date;
    };
    const DATE before = modified();

    EXPECT_EQ(Run(kCmdUpdateFromFile, {item, part}), S_OK) << "two rows: nothing";
    EXPECT_EQ(Run(kCmdUpdateFromFile, {part}), E_ITEM_INVALID_TARGET);
    EXPECT_EQ(Run(kCmdUpdateFromFile, {}), S_OK);
    windows_->view->selected = {item};
    ItmMenuContext other(static_cast<LONG>(kCmdChangeLinkType));
    CCommandManager command(windows_->view, &other);
    EXPECT_EQ(ghUpdateFromFile(command, kCmdChangeLinkType), E_INVALIDARG);
    EXPECT_EQ(modified(), before);

    CheckOut(item);
    GetLatest(item);
    EXPECT_EQ(Run(kCmdUpdateFromFile, {item}), S_OK);
    EXPECT_NE(modified(), before) << "marked modified now";
}

}  // namespace
