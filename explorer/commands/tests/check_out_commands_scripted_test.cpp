// The check-out, state and get-version commands against the scripted item
// manager: which rows reach the item server in which order, the state
// change's refresh mark after a failure and the action pane's shown BOM.
#include "explorer/commands/action_pane_command_link.h"
#include "explorer/commands/check_out_commands.h"
#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/get_version_commands.h"
#include "explorer/commands/item_command_handlers.h"

#include "explorer/data/cache.h"
#include "explorer/data/item_helpers.h"

#include "explorer_testing/command_windows.h"
#include "explorer_testing/item_objects.h"
#include "explorer_testing/logged_in_document.h"

#include "com/variant.h"
#include "ui_testing/ui_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace item_objects;
using command_testing::BomPaneView;
using command_testing::CommandWindows;
using explorer_test::ItemManagerCall;
using explorer_test::ScriptedAnswer;

namespace {

class CheckOutCommandsScriptedTest : public LoggedInDocumentTest {
protected:
    void SetUp() override {
        LoggedInDocumentTest::SetUp();
        if (HasFatalFailure()) return;
        ui_testing::EnsureApplication();
        doc_->mvSetCurrentVault(node_->moViewID);
        gvInstallCheckOutCommands();
        gvInstallGetVersionCommands();
    }
    void TearDown() override {
        for (CommandHandler family :
             {CommandHandler::kCheckOut, CommandHandler::kUndoCheckOut, CommandHandler::kCheckIn,
              CommandHandler::kChangeState, CommandHandler::kFetchSelectedTrees, CommandHandler::kGetLatestVersion,
              CommandHandler::kGetVersion})
            gvSetItemCommandHandler(family, {});
        LoggedInDocumentTest::TearDown();
    }
    static HRESULT Run(CView* view, LONG id, const char16_t* transition = nullptr, bool revoke = false) {
        ItmMenuContext context(id);
        if (transition) {
            context.moArgument.vt = VT_BSTR;
            context.moArgument.bstrVal = SysAllocString(transition);
        }
        context.mbRevoke = revoke;
        return CCommandManager(view, &context).ExecuteCommand();
    }
    static std::vector<IItmObject*> Given(const ItemManagerCall* call) {
        std::vector<IItmObject*> items;
        if (call)
            for (const CComPtr<IItmObject>& item : call->items) items.push_back(item.GetInterfacePtr());
        return items;
    }
};

TEST_F(CheckOutCommandsScriptedTest, EachCommandHandsTheRowsOfItsKindsInTheirOrder) {
    CommandWindows<command_testing::FolderTestView> windows(doc_.get());
    ASSERT_TRUE(windows.view);
    const CComPtr<IItmObject> file = File(20, 3, 1, u"p.part"), item = Item(10, 3, u"ITM-1"),
                              folder = Folder(3, 1, u"Parts"), bom = Bom(30, 3, 1, u"b.bom"), vault = Vault(1);
    windows.view->selected = {NodeOf(file), NodeOf(item), NodeOf(folder), NodeOf(bom), NodeOf(vault)};
    const std::vector<IItmObject*> noFiles = {item, folder, bom, vault};

    EXPECT_EQ(Run(windows.view, kCmdCheckOut), S_OK);
    ASSERT_EQ(manager_->CallsOf("CheckOut").size(), 1u);
    EXPECT_EQ(Given(manager_->CallsOf("CheckOut")[0]), noFiles);
    EXPECT_EQ(manager_->CallsOf("CheckOut")[0]->numbers, std::vector<LONG>{0}) << "not silent";

    EXPECT_EQ(Run(windows.view, kCmdUndoCheckOut), S_OK);
    EXPECT_EQ(Given(manager_->CallsOf("UndoCheckOut").at(0)), noFiles);

    EXPECT_EQ(Run(windows.view, kCmdCheckIn), S_OK);
    EXPECT_EQ(Given(manager_->CallsOf("CheckIn").at(0)), noFiles);

    // Get latest leaves BOMs out too, and asks.
    const HRESULT got = Run(windows.view, kCmdGetLatestVersion);
    EXPECT_TRUE(SUCCEEDED(got)) << std::hex << got;
    const auto latest = manager_->CallsOf("GetLatestVersion");
    ASSERT_FALSE(latest.empty());
    EXPECT_EQ(Given(latest.back()), (std::vector<IItmObject*>{item, folder, vault}));

    // The trees of every row, files included.
    EXPECT_EQ(Run(windows.view, kCmdFetchSelectedTrees), S_OK);
    EXPECT_EQ(Given(manager_->CallsOf("BatchGetTrees").at(0)),
              (std::vector<IItmObject*>{file, item, folder, bom, vault}));
}

// A failed state change still refreshes the selection when the document set
// the mark; the transition and the revoke reach the item server.
TEST_F(CheckOutCommandsScriptedTest, AFailedStateChangeKeepsTheRefreshMark) {
    CommandWindows<command_testing::FolderTestView> windows(doc_.get());
    ASSERT_TRUE(windows.view);
    const CComPtr<IItmObject> item = Item(10, 3, u"ITM-1");
    windows.view->selected = {NodeOf(item)};
    ScriptedAnswer refused;
    refused.hr = E_FAIL;
    manager_->Script("ChangeState2", refused);

    EXPECT_EQ(Run(windows.view, kCmdChangeState, u"Release", true), E_FAIL);

    const auto calls = manager_->CallsOf("ChangeState2");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->texts, std::vector<std::u16string>{u"Release"});
    EXPECT_EQ(calls[0]->numbers, std::vector<LONG>{-1}) << "revoked";
    EXPECT_EQ(windows.frame->refreshes, std::vector<bool>{false});
}

// A state change of one BOM in the action pane makes the pane load it again;
// of more rows it does not.
TEST_F(CheckOutCommandsScriptedTest, OneBomChangedInTheActionPaneIsForgottenByThePane) {
    CommandWindows<BomPaneView> windows(doc_.get());
    ASSERT_TRUE(windows.view);
    const CComPtr<IItmObject> bom = Bom(30, 3, 1, u"b.bom"), item = Item(10, 3, u"ITM-1");

    windows.view->selected = {NodeOf(bom)};
    EXPECT_EQ(Run(windows.view, kCmdChangeState, u"Release"), S_OK);
    EXPECT_EQ(windows.view->forgotten, 1);

    windows.view->selected = {NodeOf(bom), NodeOf(item)};
    EXPECT_EQ(Run(windows.view, kCmdChangeState, u"Release"), S_OK);
    EXPECT_EQ(windows.view->forgotten, 1);
    EXPECT_EQ(manager_->CallsOf("ChangeState2").size(), 2u);
}

// After a check-in the parents of the BOMs checked in are refreshed, but
// not a parent that was checked in with them.
TEST_F(CheckOutCommandsScriptedTest, ACheckInRefreshesTheParentsOfItsBomsThatWereNotSelected) {
    CommandWindows<command_testing::FolderTestView> windows(doc_.get());
    ASSERT_TRUE(windows.view);
    CCache* cache = node_->mpoGetCache();
    const CComPtr<IItmObject> selectedParent = Item(10, 3, u"ITM-10"), otherParent = Item(11, 3, u"ITM-11");
    for (IItmObject* item : {selectedParent.GetInterfacePtr(), otherParent.GetInterfacePtr()})
        ASSERT_EQ(cache->mhAddObject(item, true, false, nullptr), S_OK);
    // A BOM row under its item, as the item's tree shows it.
    auto bomUnder = [&](LONG id, LONG parent) {
        RefPtr<CCacheObj> made;
        EXPECT_EQ(MakeCacheObj(Bom(id, 3, 1, u"b.bom"), cache, made), S_OK);
        return RefPtr<CTreeNode>(
            new CTreeNode(RefPtr<CCacheObj>(new CCacheObj(made->moInner, BellquistLib::ItmObjectType_Item, parent))));
    };
    RefPtr<CCacheObj> parentRow;
    ASSERT_TRUE(cache->mbFindObject({BellquistLib::ItmObjectType_Item, 10, -1}, parentRow));
    windows.view->selected = {bomUnder(30, 10), bomUnder(31, 11),
                              RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>(parentRow)))};

    EXPECT_EQ(Run(windows.view, kCmdCheckIn), S_OK);

    ASSERT_EQ(manager_->CallsOf("CheckIn").size(), 1u);
    const auto refreshed = manager_->CallsOf("BatchRefreshTrees");
    ASSERT_EQ(refreshed.size(), 1u) << "one refresh of the parents";
    std::vector<LONG> ids;
    for (const CComPtr<IItmObject>& item : refreshed[0]->items) {
        LONG id = 0;
        if (item) item->get_ID(&id);
        ids.push_back(id);
    }
    EXPECT_EQ(ids, std::vector<LONG>{11});
}

}  // namespace
