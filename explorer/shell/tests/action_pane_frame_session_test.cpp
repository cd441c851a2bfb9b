// The action pane of a main frame on the demo vault, with the frame's
// "Folders" tree beside it, as the user meets them: a name edited in the
// pane leaves the tree on the folder the pane lists; an item renamed in the
// pane shows its folder's row in the tree again; a new item made in the
// pane offers its folder to the other frames only, the commanding frame's
// own views showing it already.
#include "main_frame_session_fixture.h"

#include "explorer/views/item_folder_item.h"
#include "explorer/views/item_folder_view.h"
#include "explorer/views/new_item_commands.h"
#include "explorer/views/rename_command.h"

#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"
#include "explorer/document/report_record.h"

#include "explorer_testing/demo_document.h"

#include "bellquist/enums.h"
#include "ui/message_queue.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_record.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using BellquistLib::ItmObjectType_Item;

class ActionPaneFrameTest : public main_frame_testing::MainFrameSessionTest {
protected:
    // The cases share one seeded vault, put back before each.
    static void SetUpTestSuite() { SeedOncePerSuite(); }
    static void TearDownTestSuite() { DropSuiteSeed(); }

    void SetUp() override {
        MainFrameSessionTest::SetUp();
        if (HasFatalFailure()) return;
        pane_ = dynamic_cast<CActionPaneView*>(frame_->mpoGetActionPaneView());
        tree_ = dynamic_cast<MasterViewLink*>(frame_->mpoGetItemFolderView());
        ASSERT_TRUE(pane_ && tree_);
        gvInstallRenameCommand();
        gvInstallNewItemCommands();

        folder_ = Number(
            "SELECT folder_id FROM documents WHERE doc_type = 4 AND deleted = 0 GROUP BY folder_id "
            "ORDER BY COUNT(*) DESC LIMIT 1");
        items_ = Numbers("SELECT id FROM documents WHERE doc_type = 4 AND deleted = 0 AND folder_id = " +
                         std::to_string(folder_) + " ORDER BY name_key");
        ASSERT_GE(items_.size(), 2u);
    }
    void TearDown() override {
        for (CommandHandler family :
             {CommandHandler::kRename, CommandHandler::kNewItem, CommandHandler::kNewItemFromFile})
            gvSetItemCommandHandler(family, nullptr);
        MainFrameSessionTest::TearDown();
    }

    // The frame shows the folder (the vault logged in to on the way) with
    // `items` selected in the pane.
    void ShowFolder(const std::set<LONG>& items) {
        const std::u16string path = FolderPath(folder_);
        ASSERT_FALSE(path.empty());
        ExpectLoginDialog();
        frame_->mvSelectItems(path, items);
        ui::PumpWaitingMessages();
        ASSERT_TRUE(pane_->mpoGetShownNode()) << "the pane lists the folder";
        ASSERT_EQ(Selected(tree_), std::set<LONG>{folder_});
    }
    // Runs New Item from the pane; the id of the one item it made in the
    // folder.
    LONG RunNewItem() {
        const std::string inFolder =
            "SELECT id FROM documents WHERE doc_type = 4 AND deleted = 0 AND folder_id = " + std::to_string(folder_);
        const std::vector<LONG> before = Numbers(inFolder);
        ItmMenuContext context(static_cast<LONG>(kCmdNewItem));
        EXPECT_EQ(CCommandManager(pane_, &context).ExecuteCommand(), S_OK);
        ui::PumpWaitingMessages();
        const std::vector<LONG> after = Numbers(inFolder);
        EXPECT_EQ(after.size(), before.size() + 1);
        for (LONG id : after)
            if (std::find(before.begin(), before.end(), id) == before.end()) return id;
        ADD_FAILURE() << "no item made";
        return 0;
    }
    // The ids of the objects of the rows selected in `view`'s report.
    static std::set<LONG> Selected(MasterViewLink* view) {
        std::set<LONG> ids;
        CXTPReportSelectedRows* rows = view->mpoGetReportControl()->GetSelectedRows();
        for (int index = 0; index < rows->GetCount(); ++index)
            if (const CCacheObjInner* inner = InnerOf(rows->GetAt(index)->GetRecord())) ids.insert(inner->mlID);
        return ids;
    }
    static const CCacheObjInner* InnerOf(CXTPReportRecord* record) {
        auto* own = DYNAMIC_DOWNCAST(CReportRecord, record);
        return own && own->moNode && own->moNode->moCacheObj ? own->moNode->moCacheObj->moInner.get() : nullptr;
    }
    // The row of `view`'s report whose object is the item `id`.
    static CXTPReportRow* ItemRow(MasterViewLink* view, LONG id) {
        CXTPReportRows* rows = view->mpoGetReportControl()->GetRows();
        for (int index = 0; index < rows->GetCount(); ++index) {
            const CCacheObjInner* inner = InnerOf(rows->GetAt(index)->GetRecord());
            if (inner && inner->meType == ItmObjectType_Item && inner->mlID == id) return rows->GetAt(index);
        }
        return nullptr;
    }
    std::u16string NameInVault(LONG id) {
        auto database = vaultadmin::OpenRegisteredVault(kVault);
        std::unique_ptr<vaultdb::Statement> row;
        EXPECT_EQ(database->Prepare("SELECT name FROM documents WHERE id = " + std::to_string(id), row), S_OK);
        return row && row->Step() == S_OK ? row->ColumnText(0) : u"";
    }

    CActionPaneView* pane_ = nullptr;  // the frame's
    MasterViewLink* tree_ = nullptr;   // the frame's item-folder view
    LONG folder_ = 0;
    std::vector<LONG> items_;  // the folder's items, by name
};

// The user edits an item's name in the pane while the tree has lost its
// selection: after the rename the tree shows the pane's folder selected
// again, and the renamed row stays the pane's selection.
TEST_F(ActionPaneFrameTest, AnEditedNameSelectsThePanesFolderInTheTreeAgain) {
    const LONG item = items_.front();
    ShowFolder({item});
    tree_->mpoGetReportControl()->GetSelectedRows()->Clear();
    ASSERT_TRUE(Selected(tree_).empty());
    CXTPReportRow* row = ItemRow(pane_, item);
    ASSERT_TRUE(row);

    EXPECT_EQ(SendMessageW(pane_->GetSafeHwnd(), kItemNameEditMessage, reinterpret_cast<WPARAM>(row->GetRecord()),
                           reinterpret_cast<LPARAM>(u"Conveyor frame")),
              1);
    ui::PumpWaitingMessages();

    EXPECT_EQ(NameInVault(item), u"Conveyor frame.<item>");
    EXPECT_EQ(Selected(tree_), std::set<LONG>{folder_});
    EXPECT_EQ(Selected(pane_), std::set<LONG>{item});
}

// The tree has one of the folder's items chosen; the user renames another
// item in the pane (the Rename command): the tree comes back to the folder's
// row, which the pane lists.
TEST_F(ActionPaneFrameTest, AnItemRenamedInThePaneShowsItsFoldersRowInTheTreeAgain) {
    const LONG renamed = items_[0];
    const LONG chosen = items_[1];
    ShowFolder({renamed});
    // The folder's row opened in the tree, and another of its items chosen
    // there.
    CXTPReportRow* folderRow = tree_->mpoGetReportControl()->GetSelectedRows()->GetAt(0);
    folderRow->SetExpanded(TRUE);
    ui::PumpWaitingMessages();
    CXTPReportRow* chosenRow = ItemRow(tree_, chosen);
    ASSERT_TRUE(chosenRow) << "the tree lists the folder's items";
    tree_->mpoGetReportControl()->GetSelectedRows()->Select(chosenRow);
    ui::PumpWaitingMessages();
    ASSERT_EQ(Selected(tree_), std::set<LONG>{chosen});
    CXTPReportRow* renamedRow = ItemRow(pane_, renamed);
    ASSERT_TRUE(renamedRow);
    pane_->mpoGetReportControl()->GetSelectedRows()->Select(renamedRow);

    ItmMenuContext context(static_cast<LONG>(kCmdRename));
    context.moNewName = u"Conveyor frame";
    EXPECT_EQ(CCommandManager(pane_, &context).ExecuteCommand(), S_OK);
    ui::PumpWaitingMessages();

    EXPECT_EQ(NameInVault(renamed), u"Conveyor frame.<item>");
    EXPECT_EQ(Selected(tree_), std::set<LONG>{folder_});
    EXPECT_EQ(winapi::ToUtf8(pane_->mpoGetShownNode()->moCacheObj->moInner->moName),
              winapi::ToUtf8(InnerOf(tree_->mpoGetReportControl()->GetSelectedRows()->GetAt(0)->GetRecord())->moName));
}

// New Item in the pane: the item is made in the folder and the pane lists
// it on its focused row; the refresh that offers the folder to the views
// names the frame as its sender, so that only other frames take it (this
// frame's views show the new row already).
TEST_F(ActionPaneFrameTest, ANewItemsRefreshNamesItsFrameAsTheSender) {
    ShowFolder({});
    app_->log.clear();
    const LONG made = RunNewItem();
    ASSERT_NE(made, 0);
    // This frame shows the new item by the update alone: its pane lists it,
    // on the focused row.
    CXTPReportRow* row = ItemRow(pane_, made);
    ASSERT_TRUE(row) << "the pane lists the new item";
    EXPECT_EQ(pane_->mpoGetReportControl()->GetFocusedRow(), row);
    const std::string fromFrame =
        "refresh " + std::to_string(reinterpret_cast<UINT_PTR>(frame_->GetSafeHwnd())) + " cache";
    EXPECT_NE(std::find(app_->log.begin(), app_->log.end(), fromFrame), app_->log.end())
        << ::testing::PrintToString(app_->log);
    EXPECT_EQ(std::find(app_->log.begin(), app_->log.end(), "refresh 0 cache"), app_->log.end())
        << ::testing::PrintToString(app_->log);
}

// A new item is checked out to its maker in this view: the maker names it
// (the rename its row's editor runs) without being refused.
TEST_F(ActionPaneFrameTest, ANewItemIsNamedByItsMaker) {
    ShowFolder({});
    const LONG made = RunNewItem();
    ASSERT_NE(made, 0);
    CXTPReportRow* row = ItemRow(pane_, made);
    ASSERT_TRUE(row);
    pane_->mpoGetReportControl()->GetSelectedRows()->Select(row);

    ItmMenuContext name(static_cast<LONG>(kCmdRename));
    name.moNewName = u"Conveyor frame";
    EXPECT_EQ(CCommandManager(pane_, &name).ExecuteCommand(), S_OK);
    ui::PumpWaitingMessages();

    EXPECT_EQ(NameInVault(made), u"Conveyor frame.<item>");
}

}  // namespace
