// The keys of a main frame on the demo vault, pressed as a user presses
// them in the focused list of the action pane or in the "Folders" tree:
// F2 edits the row's name, Delete asks and deletes, Ctrl+C then Ctrl+V on a
// folder moves the item there (the copy staying for further pastes), F5
// reads the shown objects from the vault again, Ctrl+A selects every row.
#include "frame_client.h"
#include "main_frame_session_fixture.h"
#include "view_permissions.h"

#include "explorer/views/rename_command.h"

#include "explorer/interaction/application_payload.h"
#include "explorer/interaction/clipboard_container_check.h"
#include "explorer/interaction/paste_container_commands.h"
#include "explorer/interaction/paste_link_commands.h"

#include "explorer/commands/command_menus.h"
#include "explorer/commands/delete_revision_commands.h"
#include "explorer/commands/item_command_handlers.h"

#include "explorer_testing/payload_application.h"

#include "ui/message_box.h"
#include "winapi/system_time.h"
#include "ui/message_queue.h"
#include "winapi/text.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

class FrameKeysTest : public main_frame_testing::MainFrameSessionTest {
protected:
    static void SetUpTestSuite() { SeedOncePerSuite(); }
    static void TearDownTestSuite() { DropSuiteSeed(); }

    std::unique_ptr<explorer_testing::FakeApplication> MakeApplication() override {
        return std::make_unique<explorer_testing::PayloadApplication>();
    }

    void SetUp() override {
        MainFrameSessionTest::SetUp();
        if (HasFatalFailure()) return;
        // The program's rights rules and command handlers, as it installs
        // them at its start.
        gvSetPermissionsSource(goViewPermissions);
        gvInstallClipboardContainerCheck();
        gvInstallDeleteRevisionCommands();
        gvInstallPasteLinkCommands();
        gvInstallRenameCommand();
        gvInstallPasteContainerCommands();
        ASSERT_EQ(QApplication::activeWindow(), frame_->Widget()) << "the keys go to the active window";

        folder_ = Number(
            "SELECT folder_id FROM documents WHERE doc_type = 4 AND deleted = 0 GROUP BY folder_id "
            "ORDER BY COUNT(*) DESC LIMIT 1");
        items_ = Numbers("SELECT id FROM documents WHERE doc_type = 4 AND deleted = 0 AND folder_id = " +
                         std::to_string(folder_) + " ORDER BY name_key");
        ASSERT_GE(items_.size(), 2u);
    }
    void TearDown() override {
        gvSetClipboardContainer(nullptr);
        gvSetPermissionsSource({});
        for (CommandHandler family : {CommandHandler::kCheckClipboardContainer, CommandHandler::kDelete,
                                      CommandHandler::kIncrementRevision, CommandHandler::kAutoCheckOut,
                                      CommandHandler::kPreloadTrees, CommandHandler::kRename, CommandHandler::kPaste})
            gvSetItemCommandHandler(family, nullptr);
        MainFrameSessionTest::TearDown();
    }

    // The frame shows `folder` (logging in on the way) with `items` selected
    // in the pane, whose list has the keyboard focus.
    void ShowInPane(LONG folder, const std::set<LONG>& items) {
        ExpectLoginDialog();
        frame_->mvSelectItems(FolderPath(folder), items);
        ui::PumpWaitingMessages();
        ASSERT_EQ(SelectedItems(Pane()), items);
        Focus(ControlOf(Pane()));
    }
    static void Focus(CXTPReportControl* control) {
        ASSERT_TRUE(control);
        control->SetFocus();
        ASSERT_EQ(QApplication::focusWidget(), control->Widget());
    }
    // The key pressed and released in the widget with the focus, and the
    // commands it posted run.
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        ui::PumpWaitingMessages();
    }
    // The name of the item `id` as the pane's row shows it; empty without a row.
    std::u16string PaneName(LONG id) {
        CXTPReportRows* rows = ControlOf(Pane())->GetRows();
        for (int index = 0; index < rows->GetCount(); ++index) {
            const CCacheObjInner* object = ObjectOf(rows->GetAt(index));
            if (object && object->meType == BellquistLib::ItmObjectType_Item && object->mlID == id)
                return object->moName;
        }
        return {};
    }
    LONG Deleted(LONG item) { return Number("SELECT deleted FROM documents WHERE id = " + std::to_string(item)); }

    LONG folder_ = 0;
    std::vector<LONG> items_;  // the folder's items, by name
};

TEST_F(FrameKeysTest, F2EditsTheNameOfTheFocusedRowInPlace) {
    const LONG item = items_.front();
    ShowInPane(folder_, {item});
    CXTPReportControl* control = ControlOf(Pane());
    ASSERT_FALSE(control->IsEditMode());

    Press(Qt::Key_F2);

    ASSERT_TRUE(control->IsEditMode()) << "F2 opens the editor";
    CString text;
    control->GetInplaceEdit()->GetWindowText(text);
    const std::u16string name = PaneName(item);
    EXPECT_EQ(winapi::ToUtf8(text.GetString()), winapi::ToUtf8(name.substr(0, name.find(u'.'))));
    // Delete in the editor is the text's own: the item stays.
    Press(Qt::Key_Delete);
    EXPECT_TRUE(prompter_.AskedMessageBoxes().empty());
    Press(Qt::Key_Escape);
    EXPECT_FALSE(control->IsEditMode());
    EXPECT_EQ(Deleted(item), 0);
}

// Delete asks first; the answer decides.
TEST_F(FrameKeysTest, DeleteAsksAndDeletesOnlyWhenTheUserSaysOK) {
    struct Case {
        const char* what;
        int answer;
        LONG deleted;
    };
    const Case cases[] = {{"cancel", IDCANCEL, 0}, {"OK", IDOK, 1}};
    const LONG item = items_.front();
    ShowInPane(folder_, {item});
    for (const Case& c : cases) {
        bool asked = false;
        prompter_.AnswerMessageBox(c.answer, [&asked](const ui::MessageBoxQuestion&) { asked = true; });
        Press(Qt::Key_Delete);
        EXPECT_TRUE(asked) << c.what;
        EXPECT_EQ(Deleted(item), c.deleted) << c.what;
    }
}

// The user copies an item in the pane and pastes it onto another folder in
// the tree, then onto a third: each paste moves it, and the copy stays.
TEST_F(FrameKeysTest, CtrlCThenCtrlVOnAFolderMovesTheItemThereAndTheCopyStays) {
    const LONG item = items_.front();
    const std::vector<LONG> targets =
        Numbers("SELECT id FROM folders WHERE vault_path LIKE '\\<items>\\_%' AND id <> " + std::to_string(folder_) +
                " ORDER BY vault_path LIMIT 2");
    ASSERT_EQ(targets.size(), 2u);
    ShowInPane(folder_, {item});
    Press(Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(GetClipboardContainer()) << "Ctrl+C copies the item";

    for (LONG target : targets) {
        frame_->mvSelectItems(FolderPath(target), {});
        ui::PumpWaitingMessages();
        ASSERT_EQ(SelectedItems(frame_->mpoGetItemFolderView()), std::set<LONG>{target});
        Focus(FolderTree());
        Press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(FolderOf(item), target);
        EXPECT_TRUE(GetClipboardContainer()) << "a copy stays for further pastes";
    }
    EXPECT_TRUE(prompter_.AskedMessageBoxes().empty());
}

// F5 reads the shown objects from the vault again: the frame's refresh of
// its selection runs, which the frame stamps with its tick. (The test's
// application has no frames to broadcast to; the program shows the new
// names.) The showing of the folder refreshed once already.
TEST_F(FrameKeysTest, F5RefreshesTheFramesSelection) {
    ShowInPane(folder_, {items_.front()});
    const DWORD shown = frame_->mdwGetLastRefreshTick();
    ASSERT_NE(shown, 0u);
    // The stamp is in milliseconds: the next one differs.
    const DWORD start = GetTickCount();
    while (GetTickCount() == start) {}

    Press(Qt::Key_F5);

    EXPECT_NE(frame_->mdwGetLastRefreshTick(), shown);
}

TEST_F(FrameKeysTest, CtrlASelectsEveryRowOfThePane) {
    ShowInPane(folder_, {items_.front()});
    Press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(SelectedItems(Pane()), std::set<LONG>(items_.begin(), items_.end()));
}

}  // namespace
