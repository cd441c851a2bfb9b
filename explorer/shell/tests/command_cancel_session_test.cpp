// A close of a real main frame on the demo vault while Check Out or Undo
// Check Out of a folder's items runs from its action pane: the frame asks
// whether the command stops first.
#include "main_frame_session_fixture.h"

#include "explorer/commands/check_out_commands.h"
#include "explorer/commands/command_ids.h"
#include "explorer/commands/item_command_handlers.h"

#include "bellquist/enums.h"
#include "castavy/dialog_script.h"
#include "common/error_codes.h"
#include "ui/message_box.h"
#include "ui/window_functions.h"

#include <QApplication>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

class CommandCancelSessionTest : public main_frame_testing::MainFrameSessionTest {
protected:
    void SetUp() override {
        MainFrameSessionTest::SetUp();
        if (HasFatalFailure()) return;
        gvInstallCheckOutCommands();
        folder_ = Number(
            "SELECT folder_id FROM documents WHERE doc_type = 4 AND deleted = 0 AND id NOT IN "
            "(SELECT document_id FROM locks) GROUP BY folder_id ORDER BY COUNT(*) DESC LIMIT 1");
        items_ = Numbers("SELECT id FROM documents WHERE doc_type = 4 AND deleted = 0 AND folder_id = " +
                         std::to_string(folder_));
        ASSERT_GE(items_.size(), 4u);
        ExpectLoginDialog();
        frame_->mvSelectItems(FolderPath(folder_), {items_.begin(), items_.end()});
        ui::PumpWaitingMessages();
        ASSERT_EQ(SelectedItems(Pane()), std::set<LONG>(items_.begin(), items_.end()));
    }
    void TearDown() override {
        gvSetItemCommandHandler(CommandHandler::kCheckOut, {});
        gvSetItemCommandHandler(CommandHandler::kUndoCheckOut, {});
        gvSetItemCommandHandler(CommandHandler::kCheckIn, {});
        gvSetItemCommandHandler(CommandHandler::kChangeState, {});
        gvSetItemCommandHandler(CommandHandler::kFetchSelectedTrees, {});
        MainFrameSessionTest::TearDown();
    }

    // The command as the menu runs it in the action pane; `atStep` is called
    // once, the first time a progress window's bar reached half its range,
    // with that window.
    HRESULT RunWatched(UINT id, const std::function<void(QWidget*)>& atStep) {
        bool done = false;
        QTimer watcher;
        watcher.setInterval(0);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (done || !window->isVisible()) continue;
                auto* bar = window->findChild<QProgressBar*>();
                if (!bar || bar->maximum() < 4 || bar->value() < bar->maximum() / 2) continue;
                done = true;
                atStep(window);
            }
        });
        watcher.start();
        const HRESULT hr = Pane()->mhOnItemCommand(id);
        watcher.stop();
        EXPECT_TRUE(done) << "the command showed its progress";
        return hr;
    }

    // The folder's items checked out, as the vault holds them.
    std::set<LONG> CheckedOutInVault() {
        std::set<LONG> ids;
        for (LONG id : items_)
            if (LockHolder(id) != 0) ids.insert(id);
        return ids;
    }
    void ConfirmUndo() {
        prompter_.DriveDialog(castavy::kDialogName,
                              [](ui::PromptedDialog& dialog) { EXPECT_TRUE(dialog.PressButton(IDOK)); });
    }

    LONG folder_ = 0;
    std::vector<LONG> items_;
};

// A close of the frame while the command runs asks whether it stops: No
// lets it run to its end with the frame open; Yes stops it as its Cancel
// button does, and the frame closes once the command has returned.
TEST_F(CommandCancelSessionTest, AClosedFrameAsksWhetherTheRunningCommandStops) {
    const std::size_t all = items_.size();
    HWND frame = frame_->GetSafeHwnd();
    auto close = [&](QWidget*) { PostMessageW(frame, WM_CLOSE, 0, 0); };
    auto asked = [](const ui::MessageBoxQuestion& question) {
        EXPECT_EQ(question.text, u"Cancel the running command?");
    };

    prompter_.AnswerMessageBox(IDOK);
    prompter_.AnswerMessageBox(IDNO, asked);
    EXPECT_EQ(RunWatched(kCmdCheckOut, close), S_OK);
    ui::PumpWaitingMessages();
    EXPECT_EQ(CheckedOutInVault().size(), all) << "the check-out ran to its end";
    ASSERT_TRUE(IsWindow(frame));

    ConfirmUndo();
    prompter_.AnswerMessageBox(IDYES, asked);
    EXPECT_EQ(RunWatched(kCmdUndoCheckOut, close), E_OXN_CANCELLED_BY_USER);
    const std::set<LONG> locked = CheckedOutInVault();
    EXPECT_FALSE(locked.empty()) << "the undo stopped";
    EXPECT_LT(locked.size(), all);
    EXPECT_TRUE(IsWindow(frame)) << "the frame outlives the command";
    ui::PumpWaitingMessages();
    EXPECT_FALSE(IsWindow(frame)) << "then it closes";
    frame_ = nullptr;
}

}  // namespace
