// The action pane's list of a folder of the demo vault in a main frame, as
// the user meets it: the rows go by Item ID as the header says, also after
// an item is added; Hide Files leaves an opened item without its files until
// it is switched off again, and an item of only files without an expand
// button; a folder lists its items only, whatever the cache holds.
#include "main_frame_session_fixture.h"

#include "explorer/views/new_item_commands.h"

#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"
#include "explorer/document/report_record.h"

#include "explorer_testing/demo_document.h"

#include "bellquist/enums.h"
#include "ui/geometry.h"
#include "ui/message_queue.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/toolkit/report/report_columns.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_record.h"
#include "ui/toolkit/report/report_record_item.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using BellquistLib::ItmObjectType_BOM;
using BellquistLib::ItmObjectType_File;
using BellquistLib::ItmObjectType_Item;

class ActionPaneListTest : public main_frame_testing::MainFrameSessionTest {
protected:
    static void SetUpTestSuite() { SeedOncePerSuite(); }
    static void TearDownTestSuite() { DropSuiteSeed(); }

    void SetUp() override {
        MainFrameSessionTest::SetUp();
        if (HasFatalFailure()) return;
        pane_ = Pane();
        ASSERT_TRUE(pane_);
        control_ = pane_->mpoGetReportControl();
        ASSERT_TRUE(control_);
    }

    // The frame shows `folder`'s items in the pane (the vault logged in to on
    // the way).
    void ShowFolder(LONG folder) {
        const std::u16string path = FolderPath(folder);
        ASSERT_FALSE(path.empty());
        const LONG first = Number("SELECT MIN(id) FROM documents WHERE doc_type = 4 AND deleted = 0 AND folder_id = " +
                                  std::to_string(folder));
        // The vault is logged in to at its first touch only.
        if (!loggedIn_) ExpectLoginDialog();
        loggedIn_ = true;
        frame_->mvSelectItems(path, {first});
        ui::PumpWaitingMessages();
        ASSERT_TRUE(pane_->mpoGetShownNode()) << "the pane lists the folder";
    }
    // The Item ID texts of the pane's top-level item rows, top to bottom.
    std::vector<std::u16string> TopLevelIds() {
        std::vector<std::u16string> ids;
        CXTPReportColumn* column = control_->GetColumns()->Find(kPaneColumnItemId);
        CXTPReportRows* rows = control_->GetRows();
        for (int index = 0; index < rows->GetCount(); ++index) {
            CXTPReportRow* row = rows->GetAt(index);
            const CCacheObjInner* object = ObjectOf(row);
            if (row->GetTreeDepth() != 0 || !object || object->meType != ItmObjectType_Item) continue;
            CXTPReportRecordItem* item = row->GetRecord()->GetItem(column);
            ids.push_back(item ? std::u16string(item->GetCaption(column).GetString()) : u"");
        }
        return ids;
    }
    // The objects of the pane's top-level rows, {type, id}, of every kind.
    std::set<std::pair<LONG, LONG>> TopLevelObjects() {
        std::set<std::pair<LONG, LONG>> objects;
        CXTPReportRows* rows = control_->GetRows();
        for (int index = 0; index < rows->GetCount(); ++index)
            if (const CCacheObjInner* object = ObjectOf(rows->GetAt(index)))
                if (rows->GetAt(index)->GetTreeDepth() == 0) objects.insert({object->meType, object->mlID});
        return objects;
    }
    // The ids of the BOMs whose rows stand under the row of the item `id`.
    std::set<LONG> BomsUnder(LONG id) {
        std::set<LONG> boms;
        CXTPReportRows* rows = control_->GetRows();
        for (int index = 0; index < rows->GetCount(); ++index) {
            CXTPReportRow* row = rows->GetAt(index);
            const CCacheObjInner* object = ObjectOf(row);
            const CCacheObjInner* parent = ObjectOf(row->GetParentRow());
            if (object && object->meType == ItmObjectType_BOM && parent && parent->meType == ItmObjectType_Item &&
                parent->mlID == id)
                boms.insert(object->mlID);
        }
        return boms;
    }
    // Whether the Item ID texts go up, numbers by their value.
    static bool GoUpByItemId(const std::vector<std::u16string>& ids) {
        auto number = [](const std::u16string& id) {
            const size_t digits = id.find_first_of(u"0123456789");
            return digits == std::u16string::npos ? -1L : std::stol(std::string(id.begin() + digits, id.end()));
        };
        for (size_t index = 1; index < ids.size(); ++index)
            if (number(ids[index - 1]) > number(ids[index])) return false;
        return true;
    }
    // The pane's row of the item `id`, opened; null without one.
    CXTPReportRow* OpenItem(LONG id) {
        CXTPReportRows* rows = control_->GetRows();
        for (int index = 0; index < rows->GetCount(); ++index) {
            const CCacheObjInner* object = ObjectOf(rows->GetAt(index));
            if (!object || object->meType != ItmObjectType_Item || object->mlID != id) continue;
            ui::ReportRowRef row(rows->GetAt(index));
            row->SetExpanded(TRUE);
            ui::PumpWaitingMessages();
            return ItemRow(id);
        }
        return nullptr;
    }
    CXTPReportRow* ItemRow(LONG id) {
        CXTPReportRows* rows = control_->GetRows();
        for (int index = 0; index < rows->GetCount(); ++index) {
            const CCacheObjInner* object = ObjectOf(rows->GetAt(index));
            if (object && object->meType == ItmObjectType_Item && object->mlID == id) return rows->GetAt(index);
        }
        return nullptr;
    }
    // How many rows of files and BOMs the pane shows.
    int FileRows() {
        int count = 0;
        CXTPReportRows* rows = control_->GetRows();
        for (int index = 0; index < rows->GetCount(); ++index)
            if (const CCacheObjInner* object = ObjectOf(rows->GetAt(index)))
                count += object->meType == ItmObjectType_File || object->meType == ItmObjectType_BOM;
        return count;
    }
    // The tree's shown row of the folder `id`; null without one.
    CXTPReportRow* FolderRow(LONG id) {
        CXTPReportRows* rows = FolderTree()->GetRows();
        for (int index = 0; index < rows->GetCount(); ++index) {
            const CCacheObjInner* object = ObjectOf(rows->GetAt(index));
            if (object && object->meType == BellquistLib::ItmObjectType_ItemFolder && object->mlID == id)
                return rows->GetAt(index);
        }
        return nullptr;
    }
    // The user's press (WM_LBUTTONDOWN) or release (WM_LBUTTONUP) on the
    // tree's row of the folder `id`, beside its expand button.
    void PressFolderRow(LONG id, UINT message) {
        CXTPReportControl* tree = FolderTree();
        CXTPReportRow* row = FolderRow(id);
        ASSERT_TRUE(row);
        tree->EnsureVisible(row);
        const CRect rect = tree->GetRowRect(row);
        const CRect button = tree->GetExpandButtonRect(row);
        const CPoint point(std::max(rect.left + 60, button.IsRectEmpty() ? 0 : button.right + 20),
                           (rect.top + rect.bottom) / 2);
        SendMessageW(tree->GetSafeHwnd(), message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                     MAKELPARAM(point.x, point.y));
        ui::PumpWaitingMessages();
    }
    // The record of the pane's first row; null without rows.
    CXTPReportRecord* FirstRecord() {
        return control_->GetRows()->GetCount() ? control_->GetRows()->GetAt(0)->GetRecord() : nullptr;
    }
    // The user presses Hide Files in the frame's item command bar.
    void PressHideFiles() {
        frame_->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdHideFiles, 0), 0);
        ui::PumpWaitingMessages();
    }

    CActionPaneView* pane_ = nullptr;
    CXTPReportControl* control_ = nullptr;
    bool loggedIn_ = false;
};

// The folder of most items lists them by Item ID, as the header's sort
// column says, not in the cache's order; a new item takes its place in that
// order.
TEST_F(ActionPaneListTest, ListsAFolderByItemIdAlsoAfterANewItem) {
    const LONG folder = Number(
        "SELECT folder_id FROM documents WHERE doc_type = 4 AND deleted = 0 GROUP BY folder_id "
        "ORDER BY COUNT(*) DESC LIMIT 1");
    const std::string inFolder =
        "SELECT id FROM documents WHERE doc_type = 4 AND deleted = 0 AND folder_id = " + std::to_string(folder);
    ShowFolder(folder);
    if (HasFatalFailure()) return;

    CXTPReportColumns* columns = control_->GetColumns();
    CXTPReportColumn* sorted = columns->GetSortOrder()->GetAt(0);
    EXPECT_EQ(sorted, columns->Find(kPaneColumnItemId)) << "the header shows Item ID as the sort column";
    EXPECT_TRUE(sorted && sorted->IsSortedIncreasing());
    std::vector<std::u16string> ids = TopLevelIds();
    ASSERT_EQ(ids.size(), Numbers(inFolder).size());
    EXPECT_TRUE(GoUpByItemId(ids)) << testing::PrintToString(ids);

    gvInstallNewItemCommands();
    ItmMenuContext context(static_cast<LONG>(kCmdNewItem));
    EXPECT_EQ(CCommandManager(pane_, &context).ExecuteCommand(), S_OK);
    ui::PumpWaitingMessages();
    for (CommandHandler family : {CommandHandler::kNewItem, CommandHandler::kNewItemFromFile})
        gvSetItemCommandHandler(family, nullptr);
    ids = TopLevelIds();
    EXPECT_EQ(ids.size(), Numbers(inFolder).size()) << "the new item is listed";
    EXPECT_TRUE(GoUpByItemId(ids)) << testing::PrintToString(ids);
}

// A click on a folder's row in the tree lists the folder once: the press
// that selects the row lists it and its release keeps that list (a second
// build would list a large folder twice); a click on the row already
// selected lists it afresh. By Item ID each time.
TEST_F(ActionPaneListTest, AClickOnAFolderRowListsItOnce) {
    const std::vector<LONG> folders = Numbers(
        "SELECT folder_id FROM documents WHERE doc_type = 4 AND deleted = 0 GROUP BY folder_id "
        "ORDER BY COUNT(*) DESC");
    ASSERT_GE(folders.size(), 2u) << "the demo vault has two folders of items";
    ShowFolder(folders[0]);
    if (HasFatalFailure()) return;
    // A folder of items whose row the tree shows beside the one listed.
    LONG folder = 0;
    for (size_t index = 1; index < folders.size() && !folder; ++index)
        if (FolderRow(folders[index])) folder = folders[index];
    ASSERT_GT(folder, 0) << "the tree shows the row of another folder of items";
    const size_t items =
        Numbers("SELECT id FROM documents WHERE doc_type = 4 AND deleted = 0 AND folder_id = " + std::to_string(folder))
            .size();

    ASSERT_NO_FATAL_FAILURE(PressFolderRow(folder, WM_LBUTTONDOWN));
    const RefPtr<CTreeNode> shown = pane_->mpoGetShownNode();
    ASSERT_TRUE(shown && shown->moCacheObj && shown->moCacheObj->moInner);
    EXPECT_EQ(shown->moCacheObj->moInner->mlID, folder) << "the press lists the folder";
    const ui::ReportRecordRef pressed = FirstRecord();
    ASSERT_TRUE(pressed.Get());
    ASSERT_NO_FATAL_FAILURE(PressFolderRow(folder, WM_LBUTTONUP));
    EXPECT_EQ(FirstRecord(), pressed.Get()) << "the release keeps the list the press made";
    EXPECT_EQ(TopLevelIds().size(), items);
    EXPECT_TRUE(GoUpByItemId(TopLevelIds())) << testing::PrintToString(TopLevelIds());

    ASSERT_NO_FATAL_FAILURE(PressFolderRow(folder, WM_LBUTTONDOWN));
    EXPECT_EQ(FirstRecord(), pressed.Get()) << "a press on the selected row changes nothing";
    ASSERT_NO_FATAL_FAILURE(PressFolderRow(folder, WM_LBUTTONUP));
    EXPECT_NE(FirstRecord(), pressed.Get()) << "a click on the selected row lists the folder afresh";
    EXPECT_EQ(TopLevelIds().size(), items);
    EXPECT_TRUE(GoUpByItemId(TopLevelIds())) << testing::PrintToString(TopLevelIds());
}

// Hide Files on: an item opened in the pane shows its child items but not
// its files; off again: the files are back.
TEST_F(ActionPaneListTest, HideFilesLeavesAnOpenedItemWithoutItsFiles) {
    const LONG item = Number(
        "SELECT i.id FROM documents i JOIN links l ON l.parent_id = i.id JOIN documents f ON f.id = l.child_id "
        "WHERE i.doc_type = 4 AND i.deleted = 0 AND f.doc_type = 6 AND f.deleted = 0 ORDER BY i.id LIMIT 1");
    ASSERT_GT(item, 0) << "the demo vault has an item with a file";
    ShowFolder(FolderOf(item));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(OpenItem(item));
    ASSERT_GT(FileRows(), 0) << "the opened item shows its files";

    PressHideFiles();
    ASSERT_TRUE(frame_->GetHideFiles());
    ASSERT_TRUE(OpenItem(item)) << "the pane lists the folder again";
    EXPECT_EQ(FileRows(), 0);

    PressHideFiles();
    ASSERT_FALSE(frame_->GetHideFiles());
    ASSERT_TRUE(OpenItem(item));
    EXPECT_GT(FileRows(), 0);
}

// Hide Files on: an item whose links are all files, once opened, has no
// expand button when the folder is listed again (it would open onto
// nothing).
TEST_F(ActionPaneListTest, WithFilesHiddenAnItemOfOnlyFilesOffersNothingToOpen) {
    const LONG item = Number(
        "SELECT i.id FROM documents i WHERE i.doc_type = 4 AND i.deleted = 0 "
        "AND EXISTS (SELECT 1 FROM links l WHERE l.parent_id = i.id AND l.child_type = 6) "
        "AND NOT EXISTS (SELECT 1 FROM links l WHERE l.parent_id = i.id AND l.child_type <> 6) ORDER BY i.id LIMIT 1");
    ASSERT_GT(item, 0) << "the demo vault has an item that links only files";
    ShowFolder(FolderOf(item));
    if (HasFatalFailure()) return;
    PressHideFiles();
    ASSERT_TRUE(frame_->GetHideFiles());
    ASSERT_TRUE(OpenItem(item));
    EXPECT_EQ(FileRows(), 0);

    // Listed again, its links now loaded: the row offers nothing to open.
    PressHideFiles();
    PressHideFiles();
    ASSERT_TRUE(frame_->GetHideFiles());
    CXTPReportRow* row = ItemRow(item);
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->GetRecord()->HasChildren());
}

// A folder lists the items the vault has in it, and only those, whatever was
// loaded before: an item opened in the pane brings its BOM into the cache,
// whose folder is the item's own, yet the folder shown again still lists
// its items only; the BOM stays under its item.
TEST_F(ActionPaneListTest, AFolderListsItsItemsOnlyAlsoOnceAnItemsBomIsLoaded) {
    const LONG item = Number(
        "SELECT i.id FROM documents i JOIN links l ON l.parent_id = i.id JOIN boms b ON b.id = l.child_id "
        "WHERE l.child_type = 7 AND b.folder_id = i.folder_id AND i.doc_type = 4 AND i.deleted = 0 "
        "ORDER BY i.id LIMIT 1");
    ASSERT_GT(item, 0) << "the demo vault has an item with a BOM in the item's folder";
    const LONG folder = FolderOf(item);
    const std::set<LONG> boms = [&] {
        const std::vector<LONG> ids =
            Numbers("SELECT child_id FROM links WHERE child_type = 7 AND parent_id = " + std::to_string(item));
        return std::set<LONG>(ids.begin(), ids.end());
    }();
    std::set<std::pair<LONG, LONG>> items;
    for (LONG id : Numbers("SELECT id FROM documents WHERE doc_type = 4 AND deleted = 0 AND folder_id = " +
                           std::to_string(folder)))
        items.insert({ItmObjectType_Item, id});

    ShowFolder(folder);
    if (HasFatalFailure()) return;
    EXPECT_EQ(TopLevelObjects(), items) << "listed at first";
    ASSERT_TRUE(OpenItem(item));
    EXPECT_EQ(BomsUnder(item), boms) << "the opened item shows its BOM";

    ShowFolder(folder);
    if (HasFatalFailure()) return;
    EXPECT_EQ(TopLevelObjects(), items) << "listed again, the item's BOM in the cache";
    ASSERT_TRUE(OpenItem(item));
    EXPECT_EQ(BomsUnder(item), boms) << "the item opened again shows its BOM";
}

}  // namespace
