// Delete and Increment Revision against the scripted item manager: which
// rows reach the item server, the destroy flag, the refusals that call
// nothing and refresh nothing, and the action pane's shown BOM.
#include "explorer/commands/action_pane_command_link.h"
#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/delete_revision_commands.h"
#include "explorer/commands/item_command_handlers.h"

#include "explorer_testing/command_windows.h"
#include "explorer_testing/item_objects.h"
#include "explorer_testing/logged_in_document.h"

#include "common/error_codes.h"

#include "ui_testing/ui_test.h"

#include "explorer/data/cache.h"
#include "explorer/data/item_helpers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace item_objects;
using command_testing::BomPaneView;
using command_testing::CommandWindows;
using explorer_test::ItemManagerCall;

namespace {

class DeleteRevisionCommandsTest : public LoggedInDocumentTest {
protected:
    void SetUp() override {
        LoggedInDocumentTest::SetUp();
        if (HasFatalFailure()) return;
        ui_testing::EnsureApplication();
        doc_->mvSetCurrentVault(node_->moViewID);
        gvInstallDeleteRevisionCommands();
    }
    void TearDown() override {
        gvSetItemCommandHandler(CommandHandler::kDelete, {});
        gvSetItemCommandHandler(CommandHandler::kIncrementRevision, {});
        LoggedInDocumentTest::TearDown();
    }
    static HRESULT Run(CView* view, LONG id) {
        ItmMenuContext context(id);
        return CCommandManager(view, &context).ExecuteCommand();
    }
    static std::vector<IItmObject*> Given(const ItemManagerCall* call) {
        std::vector<IItmObject*> items;
        if (call)
            for (const CComPtr<IItmObject>& item : call->items) items.push_back(item.GetInterfacePtr());
        return items;
    }
};

TEST_F(DeleteRevisionCommandsTest, DeleteHandsTheSelectionWithoutFilesAndShiftDestroys) {
    CommandWindows<command_testing::FolderTestView> windows(doc_.get());
    ASSERT_TRUE(windows.view);
    const CComPtr<IItmObject> file = File(20, 3, 1, u"p.part"), item = Item(10, 3, u"ITM-1"),
                              folder = Folder(3, 1, u"Parts"), bom = Bom(30, 3, 1, u"b.bom");
    windows.view->selected = {NodeOf(file), NodeOf(item), NodeOf(folder), NodeOf(bom)};
    const std::vector<IItmObject*> noFiles = {item, folder, bom};

    struct Case {
        LONG id;
        LONG destroy;  // the VARIANT_BOOL the item server gets
    };
    const Case kCases[] = {{kCmdDelete, 0}, {kCmdDeleteFromBar, 0}, {kCmdDestroy, -1}};
    for (const Case& c : kCases) {
        windows.frame->refreshes.clear();
        EXPECT_EQ(Run(windows.view, c.id), S_OK) << c.id;
        const auto calls = manager_->CallsOf("Delete");
        ASSERT_FALSE(calls.empty()) << c.id;
        EXPECT_EQ(Given(calls.back()), noFiles) << c.id;
        EXPECT_EQ(calls.back()->numbers, std::vector<LONG>{c.destroy}) << c.id;
        EXPECT_EQ(windows.frame->refreshes.size(), 1u) << "refreshed after S_OK: " << c.id;
    }
}

// Selections Delete refuses: nothing reaches the item server, and nothing is
// refreshed, whatever the result.
TEST_F(DeleteRevisionCommandsTest, DeleteOfAVaultOrOfNothingCallsAndRefreshesNothing) {
    CommandWindows<command_testing::FolderTestView> windows(doc_.get());
    ASSERT_TRUE(windows.view);
    const CComPtr<IItmObject> item = Item(10, 3, u"ITM-1"), vault = Vault(1), file = File(20, 3, 1, u"p.part");
    // A row whose object never came from the item server.
    const RefPtr<CTreeNode> noItem =
        RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>(new CCacheObj(RefPtr<CCacheObjInner>(
            new CCacheObjInner(node_->mpoGetCache(), BellquistLib::ItmObjectType_Item, 99, nullptr, u"x"))))));
    struct Case {
        const char* what;
        std::vector<RefPtr<CTreeNode>> selection;
        LONG id;
        HRESULT result;
    };
    const Case kCases[] = {
        {"a vault among items", {NodeOf(item), NodeOf(vault)}, kCmdDelete, S_FALSE},
        {"a vault destroyed", {NodeOf(vault)}, kCmdDestroy, S_FALSE},
        {"only files", {NodeOf(file)}, kCmdDelete, S_FALSE},
        {"nothing", {}, kCmdDelete, S_FALSE},
        {"a row without an item object", {NodeOf(item), noItem}, kCmdDelete, E_OXN_NULL_VALUE},
    };
    for (const Case& c : kCases) {
        windows.view->selected = c.selection;
        windows.frame->refreshes.clear();
        EXPECT_EQ(Run(windows.view, c.id), c.result) << c.what;
        EXPECT_TRUE(manager_->CallsOf("Delete").empty()) << c.what;
        EXPECT_TRUE(windows.frame->refreshes.empty()) << c.what;
    }
}

TEST_F(DeleteRevisionCommandsTest, IncrementRevisionHandsEveryRowAndRefusesNothingSelected) {
    CommandWindows<command_testing::FolderTestView> windows(doc_.get());
    ASSERT_TRUE(windows.view);

    EXPECT_EQ(Run(windows.view, kCmdIncrementRevision), E_OXN_NULL_VALUE);
    EXPECT_TRUE(manager_->CallsOf("IncrRevision").empty());
    EXPECT_TRUE(windows.frame->refreshes.empty());

    const CComPtr<IItmObject> file = File(20, 3, 1, u"p.part"), item = Item(10, 3, u"ITM-1");
    windows.view->selected = {NodeOf(item), NodeOf(file)};
    EXPECT_EQ(Run(windows.view, kCmdIncrementRevision), S_OK);
    ASSERT_EQ(manager_->CallsOf("IncrRevision").size(), 1u);
    EXPECT_EQ(Given(manager_->CallsOf("IncrRevision")[0]), (std::vector<IItmObject*>{item, file}));
    EXPECT_EQ(windows.frame->refreshes.size(), 1u);
}

// A revision of one BOM in the action pane makes the pane load it again; of
// more rows, or after a failure, it does not.
TEST_F(DeleteRevisionCommandsTest, OneBomRevisedInTheActionPaneIsForgottenByThePane) {
    CommandWindows<BomPaneView> windows(doc_.get());
    ASSERT_TRUE(windows.view);
    const CComPtr<IItmObject> bom = Bom(30, 3, 1, u"b.bom"), item = Item(10, 3, u"ITM-1");

    windows.view->selected = {NodeOf(bom)};
    EXPECT_EQ(Run(windows.view, kCmdIncrementRevision), S_OK);
    EXPECT_EQ(windows.view->forgotten, 1);

    windows.view->selected = {NodeOf(bom), NodeOf(item)};
    EXPECT_EQ(Run(windows.view, kCmdIncrementRevision), S_OK);
    EXPECT_EQ(windows.view->forgotten, 1);

    explorer_test::ScriptedAnswer refused;
    refused.hr = E_FAIL;
    manager_->Script("IncrRevision", refused);
    windows.view->selected = {NodeOf(bom)};
    EXPECT_EQ(Run(windows.view, kCmdIncrementRevision), E_FAIL);
    EXPECT_EQ(windows.view->forgotten, 1);
}

}  // namespace
