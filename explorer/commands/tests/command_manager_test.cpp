// The dispatcher over a document logged in with the scripted item manager:
// every id of the command table reaches its handler and refreshes as its
// row says, the busy flag, the refusals before a handler, exceptions in a
// handler, the seam of handlers not installed, and the automatic steps.
#include "explorer_testing/command_windows.h"

#include "explorer/commands/application_windows.h"
#include "explorer/commands/auto_command.h"
#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"

#include "explorer/data/command_in_progress.h"

#include "explorer_testing/item_objects.h"
#include "explorer_testing/logged_in_document.h"

#include "com_testing/pending_error_info.h"

#include "common/error_catalogue.h"
#include "common/error_codes.h"

#include "com/bstr.h"
#include "com/com_error.h"
#include "com/error_info.h"
#include "ui/clipboard.h"
#include "ui/framework/win_app.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/toolkit/report/report_record.h"
#include "ui/toolkit/report/report_record_item_text.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "ui_testing/scripted_prompter.h"
#include "ui_testing/ui_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace BellquistLib;
using namespace item_objects;
using command_testing::CommandWindows;
using command_testing::FolderTestView;
using command_testing::PaneTestView;
using command_testing::PlainTestView;

namespace {

// The families the item-command handlers provide, by name.
const char* FamilyName(CommandHandler family) {
    switch (family) {
        case CommandHandler::kNewItem: return "new item";
        case CommandHandler::kCheckOut: return "check out";
        case CommandHandler::kCheckIn: return "check in";
        case CommandHandler::kHistory: return "history";
        case CommandHandler::kPaste: return "paste";
        case CommandHandler::kChangeState: return "change state";
        case CommandHandler::kViewFile: return "view file";
        case CommandHandler::kDelete: return "delete";
        case CommandHandler::kGetVersion: return "get version";
        case CommandHandler::kUndoCheckOut: return "undo check out";
        case CommandHandler::kBrowseTo: return "browse to";
        case CommandHandler::kNewItemFromFile: return "new item from file";
        case CommandHandler::kRename: return "rename";
        case CommandHandler::kRemoveFromItem: return "remove from item";
        case CommandHandler::kIncrementRevision: return "increment revision";
        case CommandHandler::kGetLatestVersion: return "get latest version";
        case CommandHandler::kChangeLinkType: return "change link type";
        case CommandHandler::kUpdateFromFile: return "update from file";
        case CommandHandler::kProperties: return "properties";
        case CommandHandler::kAutoCheckOut: return "auto check out";
        case CommandHandler::kPreloadTrees: return "preload trees";
        case CommandHandler::kFetchSelectedTrees: return "fetch selected trees";
        case CommandHandler::kCheckClipboardContainer: return "check payload";
        default: return "?";
    }
}

// Installs a handler for every family that records "<family> <id>" and
// returns `result` (setting the refresh mark, which only Change State's row
// reads).
class RecordingHandlers {
public:
    RecordingHandlers() {
        for (int family = static_cast<int>(kFirstHandlerFamily); family < kCommandHandlerCount; ++family) {
            const auto kind = static_cast<CommandHandler>(family);
            scopes_.push_back(std::make_unique<ScopedItemCommandHandler>(
                kind, [this, kind](CCommandManager& command, bool& refreshMark) {
                    calls.push_back(std::string(FamilyName(kind)) + " " +
                                    std::to_string(command.mpoGetContext()->mlCommandId));
                    busyInside.push_back(gbCommandInProgress);
                    refreshMark = true;
                    return result;
                }));
        }
    }

    std::vector<std::string> calls;
    std::vector<bool> busyInside;
    HRESULT result = S_OK;

private:
    std::vector<std::unique_ptr<ScopedItemCommandHandler>> scopes_;
};

class CommandManagerTest : public LoggedInDocumentTest {
protected:
    void SetUp() override {
        LoggedInDocumentTest::SetUp();
        if (HasFatalFailure()) return;
        ui_testing::EnsureApplication();
        doc_->mvSetCurrentVault(node_->moViewID);
        folder_ = NodeOf(Make(FolderRecord(5, 1, u"Pumps")));
        secondFolder_ = NodeOf(Make(FolderRecord(6, 1, u"Valves")));
        item_ = NodeOf(Make(ItemRecord(7, 5, u"ITM-7")));
        file_ = NodeOf(Make(FileRecord(61, 5, 2, u"pump.part")));
    }
    void TearDown() override {
        folder_ = secondFolder_ = item_ = file_ = nullptr;
        LoggedInDocumentTest::TearDown();
    }

    template <class View>
    HRESULT Run(View* view, LONG id) {
        ItmMenuContext context(id);
        CCommandManager command(view, &context);
        return command.ExecuteCommand();
    }

    ui_testing::ScriptedPrompter prompter_;
    RefPtr<CTreeNode> folder_, secondFolder_, item_, file_;
};

// The Parts' dispatch table, run in the action pane on a folder row and a
// file row: the family reached (none: the dispatcher's own or no action),
// the refresh after success (-1 none, else its includeCurrentFolder) and
// the automatic steps before the command.
TEST_F(CommandManagerTest, EachIdReachesItsHandlerAndRefreshesAsItsRowSays) {
    CommandWindows<PaneTestView> windows(doc_.get());
    ASSERT_TRUE(windows.view);
    windows.view->selected = {folder_, file_};
    struct Row {
        UINT id;
        const char* family;
        int refresh;
        UINT steps;
    };
    const Row kRows[] = {
        {8, "paste", -1, 0},
        {26, "check payload", -1, 0},
        {27, "check payload", -1, 0},
        {38, "", -1, 0},
        {32775, "", -1, 0},
        {32776, "new item", -1, 0},
        {32777, "check out", 0, 0},
        {32778, "check in", -1, 0},
        {32779, "history", -1, 0},
        {32780, "", -1, 0},
        {32788, "", -1, 0},
        {32789, "", -1, 0},
        {32790, "paste", -1, 15},
        {32792, "", -1, 0},
        {32793, "change state", 0, 0},
        {32794, "", -1, 0},
        {32796, "", -1, 0},
        {32798, "", -1, 0},
        {32801, "", -1, 0},
        {32802, "", -1, 0},
        {32803, "", -1, 0},
        {32804, "", -1, 0},
        {32805, "", -1, 0},
        {32808, "view file", -1, 0},
        {32809, "", -1, 0},
        {32813, "", -1, 5},
        {32814, "delete", 0, 0},
        {32879, "", -1, 0},
        {32885, "get version", -1, 0},
        {32900, "undo check out", 0, 0},
        {32915, "", -1, 0},
        {32917, "", -1, 0},
        {32918, "", -1, 0},
        {32921, "browse to", -1, 0},
        {32922, "new item from file", -1, 0},
        {32927, "rename", -1, 0},
        {32928, "", 1, 0},
        {32929, "delete", 1, 0},
        {32931, "", -1, 0},
        {32932, "remove from item", 1, 5},
        {32933, "increment revision", 0, 0},
        {32934, "get latest version", -1, 0},
        {32940, "change link type", -1, 1},
        {32941, "update from file", 0, 0},
        {32942, "delete", 1, 0},
        {32943, "properties", -1, 0},
        {32945, "", -1, 0},
        {32946, "", -1, 0},
        {35001, "", -1, 0},
        {49152, "", -1, 0},
        {50000, "paste", -1, 15},
        {50001, "", -1, 5},
        {50003, "auto check out", -1, 0},
        {50004, "auto check out", -1, 0},
        {50005, "", -1, 0},
        {50006, "", -1, 0},
        {50007, "preload trees", -1, 0},
        {50008, "preload trees", -1, 0},
        {50010, "fetch selected trees", -1, 0},
        {51200, "", -1, 0},
        {53248, "", -1, 0},
        {57613, "", -1, 0},
        {57634, "", -1, 0},
        {57635, "", -1, 5},
        {57637, "paste", -1, 15},
        {57642, "", -1, 0},
        {57664, "", -1, 0},
        {57665, "", -1, 0},
    };
    EXPECT_EQ(std::size(kRows), goCommandTable().size()) << "every row of the table is checked";
    for (const Row& row : kRows) {
        RecordingHandlers handlers;
        windows.frame->refreshes.clear();
        EXPECT_EQ(Run(windows.view, row.id), S_OK) << row.id;
        const std::vector<std::string> expected =
            *row.family ? std::vector<std::string>{std::string(row.family) + " " + std::to_string(row.id)}
                        : std::vector<std::string>{};
        EXPECT_EQ(handlers.calls, expected) << row.id;
        EXPECT_EQ(handlers.busyInside, std::vector<bool>(expected.size(), true)) << row.id;
        const std::vector<bool> refreshes = row.refresh < 0 ? std::vector<bool>{} : std::vector<bool>{row.refresh == 1};
        EXPECT_EQ(windows.frame->refreshes, refreshes) << row.id;
        EXPECT_EQ(guAutoStepsOf(row.id), row.steps) << row.id;
        EXPECT_FALSE(gbCommandInProgress) << row.id;
    }
    // The dispatcher's own: Add Files To Item asked the view (its failure
    // is not the command's), the submenu picks handed the argument on.
    EXPECT_EQ(windows.view->addFiles, 1);
    EXPECT_EQ(windows.view->picks, (std::vector<LONG>{0, 0, 0}));
}

TEST_F(CommandManagerTest, TheRefreshFollowsTheResultTheViewAndItsSelection) {
    CommandWindows<FolderTestView> windows(doc_.get());
    ASSERT_TRUE(windows.view);
    RecordingHandlers handlers;
    auto refreshesAfter = [&](std::vector<RefPtr<CTreeNode>> selection, LONG id, HRESULT result,
                              HRESULT expected) {
        windows.view->selected = std::move(selection);
        windows.frame->refreshes.clear();
        handlers.calls.clear();
        handlers.result = result;
        EXPECT_EQ(Run(windows.view, id), expected) << id;
        return windows.frame->refreshes;
    };
    using Refreshes = std::vector<bool>;
    // Check Out on one folder row includes the folder; on two, or on an item, not.
    EXPECT_EQ(refreshesAfter({folder_}, kCmdCheckOut, S_OK, S_OK), Refreshes{true});
    EXPECT_EQ(refreshesAfter({folder_, secondFolder_}, kCmdCheckOut, S_OK, S_OK), Refreshes{false});
    EXPECT_EQ(refreshesAfter({item_}, kCmdCheckOut, S_OK, S_OK), Refreshes{false});
    // Check Out of nothing still refreshes.
    EXPECT_EQ(refreshesAfter({}, kCmdCheckOut, S_OK, S_OK), Refreshes{false});
    // Refresh always includes the folder.
    EXPECT_EQ(refreshesAfter({folder_, secondFolder_}, kCmdRefresh, S_OK, S_OK), Refreshes{true});
    // Change State refreshes after a failure when its handler set the mark.
    EXPECT_EQ(refreshesAfter({folder_}, kCmdChangeState, E_OXN_STATE_NOT_FOUND, E_OXN_STATE_NOT_FOUND),
              Refreshes{true});
    // A failed Check Out, a Delete that did nothing: no refresh.
    EXPECT_EQ(refreshesAfter({folder_}, kCmdCheckOut, E_FAIL, E_FAIL), Refreshes{});
    EXPECT_EQ(refreshesAfter({folder_}, kCmdDelete, S_FALSE, S_FALSE), Refreshes{});
    // Remove From Item outside the action pane: refused, no handler, no refresh.
    EXPECT_EQ(refreshesAfter({file_}, kCmdRemoveFromItem, S_OK, E_ITEM_INVALID_SOURCE), Refreshes{});
    // Change Link Type without a file row runs nothing.
    EXPECT_EQ(refreshesAfter({item_}, kCmdChangeLinkType, S_OK, S_OK), Refreshes{});
    EXPECT_TRUE(handlers.calls.empty());
}

// The action pane lives in a frame of its own inside the main frame (the
// items area): its commands refresh the selection through the main frame.
TEST_F(CommandManagerTest, AViewInsideAFrameOfItsOwnRefreshesThroughTheMainFrame) {
    CommandWindows<FolderTestView> windows(doc_.get());
    ASSERT_TRUE(windows.frame);
    auto* inner = new CFrameWnd;  // deletes itself with its window
    ASSERT_TRUE(inner->Create(nullptr, u"items area", WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, 80}, windows.frame));
    CCreateContext context;
    context.m_pCurrentDoc = doc_.get();
    auto* pane = new PaneTestView;  // deleted with its window
    ASSERT_TRUE(
        pane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50}, inner, AFX_IDW_PANE_FIRST, &context));
    ASSERT_EQ(pane->GetParentFrame(), inner);
    RecordingHandlers handlers;
    pane->selected = {item_};

    EXPECT_EQ(Run(pane, kCmdCheckOut), S_OK);

    EXPECT_EQ(windows.frame->refreshes, std::vector<bool>{false});
}

TEST_F(CommandManagerTest, NothingRunsWithoutADocumentOrWhenTheAttachFails) {
    RecordingHandlers handlers;
    // A view whose document is not the explorer's.
    CDocument other;
    {
        CommandWindows<PlainTestView> windows(&other);
        ASSERT_TRUE(windows.view);
        EXPECT_EQ(Run(windows.view, kCmdCheckOut), E_POINTER);
        EXPECT_TRUE(windows.frame->refreshes.empty());
    }
    // No view at all.
    ItmMenuContext context(kCmdCheckOut);
    EXPECT_EQ(CCommandManager(nullptr, &context).ExecuteCommand(), E_OXN_NULL_VALUE);
    // A current vault the document does not know: the attach's failure.
    CommandWindows<FolderTestView> windows(doc_.get());
    doc_->mvSetCurrentVault(com::MakeGuid("3A0D2E17-5B7C-4E41-9D0B-2C6F1A7E9B01"));
    EXPECT_EQ(Run(windows.view, kCmdCheckOut), E_OXN_MISSING_VIEW_INFO);
    EXPECT_TRUE(handlers.calls.empty());
    EXPECT_TRUE(windows.frame->refreshes.empty());
    EXPECT_FALSE(gbCommandInProgress);
}

TEST_F(CommandManagerTest, AHandlerThatIsNotInstalledFailsAndTheUserIsToldOnce) {
    CommandWindows<FolderTestView> windows(doc_.get());
    windows.view->selected = {folder_};
    ASSERT_FALSE(goGetItemCommandHandler(CommandHandler::kCheckOut)) << "no check-out is installed here";
    prompter_.AnswerMessageBox(IDOK, [](const ui::MessageBoxQuestion& question) {
        EXPECT_EQ(question.text, ErrorText(E_NOTIMPL));
    });
    ItmMenuContext context(kCmdCheckOut);
    EXPECT_EQ(ghExecuteItemCommand(windows.view, context), E_NOTIMPL);
    EXPECT_TRUE(windows.frame->refreshes.empty()) << "nothing ran, so nothing is refreshed";
}

TEST_F(CommandManagerTest, AnExceptionInAHandlerIsCaughtReportedOnceAndClearsTheFlag) {
    CommandWindows<FolderTestView> windows(doc_.get());
    windows.view->selected = {folder_};
    struct Case {
        const char* what;
        std::function<void()> raise;
        HRESULT expected;
        std::u16string description;
    };
    const Case kCases[] = {
        {"a COM error", [] { _com_issue_error(E_ITEM_INVALID_TARGET); }, E_ITEM_INVALID_TARGET, u"<none>"},
        {"a failed allocation", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY, u"<none>"},
        {"any other exception", [] { throw std::runtime_error("broken"); }, E_FAIL, u"broken"},
    };
    for (const Case& item : kCases) {
        ScopedItemCommandHandler raising(CommandHandler::kCheckOut, [&](CCommandManager&, bool&) -> HRESULT {
            item.raise();
            return S_OK;
        });
        prompter_.AnswerMessageBox(IDOK, [&](const ui::MessageBoxQuestion& question) {
            EXPECT_EQ(question.text, ErrorText(item.expected)) << item.what;
        });
        ItmMenuContext context(kCmdCheckOut);
        EXPECT_EQ(CCommandManager(windows.view, &context).mhExecuteAndShow(), item.expected) << item.what;
        // What the exception said waits for the caller in the thread's error info.
        EXPECT_EQ(com_testing::TakePendingDescription(), item.description) << item.what;
        EXPECT_FALSE(gbCommandInProgress) << item.what;
        EXPECT_TRUE(windows.frame->refreshes.empty()) << item.what;
    }
}

TEST_F(CommandManagerTest, ANestedCommandKeepsTheFlagSetUntilTheOuterOneReturns) {
    CommandWindows<FolderTestView> windows(doc_.get());
    std::vector<bool> flags;
    ScopedItemCommandHandler outer(CommandHandler::kCheckIn, [&](CCommandManager& command, bool&) {
        // A command started from a modal loop inside this one.
        ItmMenuContext inner(kCmdRefresh);
        EXPECT_EQ(CCommandManager(command.mpoGetView(), &inner).ExecuteCommand(), S_OK);
        flags.push_back(gbCommandInProgress);
        return S_OK;
    });
    EXPECT_EQ(Run(windows.view, kCmdCheckIn), S_OK);
    EXPECT_EQ(flags, std::vector<bool>{true});
    EXPECT_FALSE(gbCommandInProgress);
}

TEST_F(CommandManagerTest, ASubmenuPickHandsTheConvertedIdToTheViewAndAFailedConversionIsRaised) {
    CommandWindows<FolderTestView> windows(doc_.get());
    windows.view->pickResult = S_FALSE;
    ItmMenuContext pick(kCmdSubmenuPick2);
    pick.moArgument.vt = VT_BSTR;
    pick.moArgument.bstrVal = SysAllocString(u"51210");
    EXPECT_EQ(CCommandManager(windows.view, &pick).ExecuteCommand(), S_FALSE);
    EXPECT_EQ(windows.view->picks, std::vector<LONG>{51210});

    ItmMenuContext bad(kCmdSubmenuPick);
    bad.moArgument.vt = VT_BSTR;
    bad.moArgument.bstrVal = SysAllocString(u"no number");
    const HRESULT hr = CCommandManager(windows.view, &bad).ExecuteCommand();
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(windows.view->picks.size(), 1u);
}

TEST_F(CommandManagerTest, CopyPutsTheRowsTextOnTheClipboardAndNeverAFileList) {
    CommandWindows<PaneTestView> windows(doc_.get());
    CXTPReportControl control;
    control.AddColumn(new CXTPReportColumn(0, u"Name", 100));
    CXTPReportRecord* record = control.AddRecord(new CXTPReportRecord);
    record->AddItem(new CXTPReportRecordItemText(u"pump.part"));
    control.Populate();
    control.GetSelectedRows()->Select(control.GetRows()->GetAt(0));
    windows.view->control = &control;
    for (UINT id : {kCmdEditCopy, kCmdCopyLink}) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        CloseClipboard();
        EXPECT_EQ(Run(windows.view, id), S_OK) << id;
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT)) << id;
        // A file list would make the views' clipboard watch paste files.
        EXPECT_FALSE(IsClipboardFormatAvailable(CF_HDROP)) << id;
    }
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
}

class WindowsApplication : public CWinApp, public ApplicationWindows {
public:
    void mvOpenNodeInNewWindow(RefPtr<CTreeNode> node) override { opened.push_back(std::move(node)); }
    std::vector<RefPtr<CTreeNode>> opened;
};

TEST_F(CommandManagerTest, OpenInNewWindowOpensOneSelectedItem) {
    CommandWindows<PaneTestView> windows(doc_.get());
    // Without the application's windows the command cannot run.
    windows.view->selected = {item_};
    EXPECT_EQ(Run(windows.view, kCmdOpenInNewWindow), E_NOTIMPL);
    {
        WindowsApplication app;
        EXPECT_EQ(Run(windows.view, kCmdOpenInNewWindow), S_OK);
        ASSERT_EQ(app.opened.size(), 1u);
        EXPECT_EQ(app.opened[0], item_);
        // A folder row, or two rows: nothing to open.
        windows.view->selected = {folder_};
        EXPECT_EQ(Run(windows.view, kCmdOpenInNewWindow), S_OK);
        windows.view->selected = {item_, item_};
        EXPECT_EQ(Run(windows.view, kCmdOpenInNewWindow), S_OK);
        EXPECT_EQ(app.opened.size(), 1u);
        // No row at all.
        windows.view->selected.clear();
        EXPECT_EQ(Run(windows.view, kCmdOpenInNewWindow), E_POINTER);
    }
}

TEST_F(CommandManagerTest, TheAutomaticStepsRunInOrderAndTheFirstFailureStopsThemAndTheCommand) {
    CommandWindows<PaneTestView> windows(doc_.get());
    windows.view->selected = {file_};
    RecordingHandlers handlers;
    // Paste: all four steps, then the command.
    ItmMenuContext paste(kCmdPaste);
    EXPECT_EQ(ghExecuteItemCommand(windows.view, paste), S_OK);
    EXPECT_EQ(handlers.calls, (std::vector<std::string>{"preload trees 50007", "auto check out 50003",
                                                         "preload trees 50008", "auto check out 50004",
                                                         "paste 32790"}));
    // Change Link Type: only the check-out of the payload's parents.
    handlers.calls.clear();
    ItmMenuContext linkType(kCmdChangeLinkType);
    EXPECT_EQ(ghExecuteItemCommand(windows.view, linkType), S_OK);
    EXPECT_EQ(handlers.calls, (std::vector<std::string>{"auto check out 50003", "change link type 32940"}));

    // A failing step: the rest and the command do not run; shown once.
    ScopedItemCommandHandler failing(CommandHandler::kAutoCheckOut, [&](CCommandManager& command, bool&) {
        handlers.calls.push_back("refused " + std::to_string(command.mpoGetContext()->mlCommandId));
        return E_ITEM_INVALID_TARGET;
    });
    handlers.calls.clear();
    prompter_.AnswerMessageBox(IDOK, [](const ui::MessageBoxQuestion& question) {
        EXPECT_EQ(question.text, ErrorText(E_ITEM_INVALID_TARGET));
    });
    ItmMenuContext cut(kCmdCut);
    EXPECT_EQ(ghExecuteItemCommand(windows.view, cut), E_ITEM_INVALID_TARGET);
    EXPECT_EQ(handlers.calls, (std::vector<std::string>{"preload trees 50007", "refused 50003"}));

    // The steps of a run: recorded check-outs, done, and the after-steps.
    CPreAutoCheckOut steps(windows.view, 15);
    ScopedItemCommandHandler succeeding(CommandHandler::kAutoCheckOut, [](CCommandManager&, bool&) { return S_OK; });
    EXPECT_EQ(steps.mlGetTiming(), 1);
    EXPECT_EQ(steps.mhRun(), S_OK);
    EXPECT_EQ(steps.mlGetDone(), 1);
    EXPECT_EQ(steps.moGetStepsDone(), (std::set<LONG>{50003, 50004}));
    EXPECT_EQ(steps.mhUndo(), S_OK);
}

}  // namespace
