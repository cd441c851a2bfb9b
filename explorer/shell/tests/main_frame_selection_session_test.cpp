// The main frame's selection of given items in a folder on the demo vault:
// the folder's row in the item-folder view, then exactly the items' rows in
// the action pane, which lists that folder.
#include "main_frame_session_fixture.h"

#include "bellquist/enums.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using BellquistLib::ItmObjectType_Item;

class FrameSelectionTest : public main_frame_testing::MainFrameSessionTest {};

// The folder is found from the vault's row down, opened on the way; the
// action pane then lists it with exactly the given items selected - not the
// folder's other items -, the last of their rows focused. A path that leads nowhere changes nothing.
TEST_F(FrameSelectionTest, TheFolderIsShownWithExactlyTheGivenItemsSelected) {
    const LONG folder = Number(
        "SELECT folder_id FROM documents WHERE doc_type = 4 AND deleted = 0 GROUP BY folder_id "
        "ORDER BY COUNT(*) DESC LIMIT 1");
    const std::vector<LONG> inFolder = Numbers(
        "SELECT id FROM documents WHERE doc_type = 4 AND deleted = 0 AND folder_id = " + std::to_string(folder) +
        " ORDER BY name_key");
    ASSERT_GE(inFolder.size(), 3u);
    const std::set<LONG> wanted{inFolder[0], inFolder[2]};
    const std::u16string path = FolderPath(folder);
    ASSERT_FALSE(path.empty());

    ExpectLoginDialog();
    frame_->mvSelectItems(path, wanted);
    ui::PumpWaitingMessages();

    auto* pane = dynamic_cast<CActionPaneView*>(frame_->mpoGetActionPaneView());
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->mpoGetShownNode()) << "the pane lists a folder";
    EXPECT_EQ(pane->mpoGetShownNode()->moCacheObj->moInner->mlID, folder) << winapi::ToUtf8(path);
    EXPECT_EQ(SelectedItems(frame_->mpoGetItemFolderView()), std::set<LONG>{folder});
    EXPECT_EQ(SelectedItems(pane), wanted);
    // The last of their rows is the focused one.
    CXTPReportControl* rows = ControlOf(pane);
    CXTPReportRow* last = nullptr;
    for (int index = 0; index < rows->GetRows()->GetCount(); ++index)
        if (const CCacheObjInner* object = ObjectOf(rows->GetRows()->GetAt(index));
            object && wanted.count(object->mlID))
            last = rows->GetRows()->GetAt(index);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(rows->GetFocusedRow(), last);

    // The folder shown already is listed anew, with the other item selected.
    frame_->mvSelectItems(path, {inFolder[1]});
    ui::PumpWaitingMessages();
    EXPECT_EQ(SelectedItems(pane), std::set<LONG>{inFolder[1]});

    frame_->mvSelectItems(path + u"No Such Folder\\", {inFolder[0]});
    ui::PumpWaitingMessages();
    EXPECT_EQ(SelectedItems(pane), std::set<LONG>{inFolder[1]});
}

// Items made after their folder was listed - as New Item makes them and then
// selects them - are found: the folder is listed anew first.
TEST_F(FrameSelectionTest, ItemsMadeAfterTheFolderWasListedAreSelected) {
    const LONG folder = Number(
        "SELECT folder_id FROM documents WHERE doc_type = 4 AND deleted = 0 GROUP BY folder_id "
        "ORDER BY COUNT(*) DESC LIMIT 1");
    const std::u16string path = FolderPath(folder);
    ExpectLoginDialog();
    frame_->mvSelectItems(path, {});
    ui::PumpWaitingMessages();
    CActionPaneView* pane = Pane();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->mpoGetShownNode()) << "the pane lists the folder";

    // Made in the vault, not taken into the explorer's cache.
    ASSERT_EQ(pane->mpoGetDocument()->mhCreateNewItem(pane->mpoGetShownNode()), S_OK);
    const LONG made =
        Number("SELECT MAX(id) FROM documents WHERE doc_type = 4 AND folder_id = " + std::to_string(folder));
    frame_->mvSelectItems(path, {made});
    ui::PumpWaitingMessages();
    EXPECT_EQ(SelectedItems(pane), std::set<LONG>{made});
}

}  // namespace
