// The item-folder view on the demo vault: its first update lists the vault;
// opening a row attaches the vault at its first touch and loads the row's
// children once through the document; item folders come before items; a
// selection makes the row's vault the current one; the user's item commands
// reach the dispatcher through the one entry, Delete with Shift held as
// destroy, and a failure is shown once.
#include "explorer/views/item_folder_view.h"

#include "explorer/views/master_view_frame_link.h"
#include "explorer/views/placeholder_record.h"

#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"
#include "explorer/commands/itm_menu_context.h"
#include "explorer/document/halvaran_doc.h"
#include "explorer/document/report_record.h"

#include "explorer_testing/command_windows.h"
#include "explorer_testing/demo_document.h"

#include "item_folder_view_fixture.h"

#include "bellquist/enums.h"
#include "ui/framework/create_context.h"
#include "ui/input.h"
#include "ui/message_queue.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/toolkit/report/report_columns.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "ui/window_messages.h"
#include "ui/window_styles.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace BellquistLib;

namespace {

using namespace item_folder_view_testing;

TEST_F(ItemFolderViewTest, TheTreeShowsTheVaultItsFoldersAndItemsLoadedOnce) {
    // The first update: the vault, not attached yet, with children to open,
    // in the one tree column (its header hidden, its caption the view's).
    ASSERT_EQ(ChildNames(nullptr), std::vector<std::string>{"Demo"});
    ASSERT_EQ(control_->GetColumns()->GetCount(), 1);
    EXPECT_EQ(std::u16string(control_->GetColumns()->GetAt(0)->GetCaption().GetString()), u"Item Folder View");
    CXTPReportRecord* vault = control_->GetRecords()->GetAt(0);
    EXPECT_TRUE(gbHasPlaceholderChild(vault));
    EXPECT_FALSE(node_->mbIsLoggedIn());

    // Opening it logs in (the login dialog) and lists its item folders by
    // name, then its items.
    ExpectLoginDialog();
    Open(vault);
    ASSERT_TRUE(node_->mbIsLoggedIn());
    cache_ = doc_->GetVaultCache(vault_.viewId);
    std::vector<std::string> folders =
        Names("SELECT name FROM folders WHERE parent_id = " + std::to_string(node_->mlGetRootID()));
    std::sort(folders.begin(), folders.end());
    ASSERT_FALSE(folders.empty());
    std::vector<std::string> shown = ShownChildNames(vault);
    ASSERT_GE(shown.size(), folders.size());
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + static_cast<long>(folders.size())), folders);

    // A folder's items, under its subfolders, loaded when it is opened.
    CReportRecord* assemblies = ChildNamed(vault, u"Assemblies");
    ASSERT_TRUE(assemblies);
    ASSERT_TRUE(gbHasPlaceholderChild(assemblies));
    Open(assemblies);
    EXPECT_FALSE(gbHasPlaceholderChild(assemblies));
    const LONG assemblyId = DocumentId(u"ITM-00010.<item>");
    std::vector<std::string> items =
        Names("SELECT name FROM documents WHERE folder_id = " + std::to_string(FolderOf(assemblyId)) +
              " AND name LIKE '%.<item>'");
    std::sort(items.begin(), items.end());
    std::vector<std::string> assemblyRows = ShownChildNames(assemblies);
    std::vector<std::string> itemRows;
    for (const std::string& name : assemblyRows)
        if (name.size() > 7 && name.compare(name.size() - 7, 7, ".<item>") == 0) itemRows.push_back(name);
    EXPECT_EQ(itemRows, items);

    // The assembly's links: the items it lists, loaded once.
    CReportRecord* assembly = ChildNamed(assemblies, u"ITM-00010.<item>");
    ASSERT_TRUE(assembly);
    ASSERT_TRUE(gbHasPlaceholderChild(assembly));
    Open(assembly);
    ASSERT_FALSE(gbHasPlaceholderChild(assembly));
    const std::vector<std::string> links = ShownChildNames(assembly);
    EXPECT_NE(std::find(links.begin(), links.end(), "ITM-00008.<item>"), links.end())
        << ::testing::PrintToString(links);
    std::vector<CXTPReportRecord*> loaded;
    for (int index = 0; index < assembly->GetChilds()->GetCount(); ++index)
        loaded.push_back(assembly->GetChilds()->GetAt(index));
    control_->GetRows()->Find(assembly)->SetExpanded(FALSE);
    Open(assembly);
    std::vector<CXTPReportRecord*> again;
    for (int index = 0; index < assembly->GetChilds()->GetCount(); ++index)
        again.push_back(assembly->GetChilds()->GetAt(index));
    EXPECT_EQ(again, loaded) << "the rows of a loaded item are not made again";

    // Selecting a folder makes its vault the document's current one, and
    // the frame follows the view's selection once the view's update comes.
    frame_->followed.clear();
    Select(assemblies);
    ASSERT_TRUE(doc_->mpoGetCurrentVault());
    EXPECT_TRUE(*doc_->mpoGetCurrentVault() == vault_.viewId);
    ui::PumpWaitingMessages();
    EXPECT_EQ(frame_->followed, std::vector<CView*>{view_});
}

TEST_F(ItemFolderViewTest, ALoadThatFailsKeepsTheRowToOpenAgain) {
    CXTPReportRecord* vault = control_->GetRecords()->GetAt(0);
    // The login cancelled: no message (the user chose it), the row closed
    // with its placeholder, nothing loaded.
    prompter_.DriveDialog(pruvane::kLoginDialogId, [](ui::PromptedDialog& dialog) { dialog.PressButton(IDCANCEL); });
    Open(vault);
    EXPECT_FALSE(node_->mbIsLoggedIn());
    EXPECT_TRUE(gbHasPlaceholderChild(vault));
    EXPECT_FALSE(control_->GetRows()->Find(vault)->IsExpanded());

    // Opened again with the right password: the folders.
    ExpectLoginDialog();
    Open(vault);
    EXPECT_TRUE(node_->mbIsLoggedIn());
    EXPECT_FALSE(gbHasPlaceholderChild(vault));
    EXPECT_FALSE(ShownChildNames(vault).empty());
}

TEST_F(ItemFolderViewTest, FoldersComeBeforeItemsThenNamesInOrder) {
    ExpectLoginDialog();
    Open(control_->GetRecords()->GetAt(0));
    ASSERT_TRUE(node_->mbIsLoggedIn());
    CXTPReportRecord* vault = control_->GetRecords()->GetAt(0);
    CReportRecord* mechanical = ChildNamed(vault, u"Mechanical");
    ASSERT_TRUE(mechanical);
    Open(mechanical);
    const std::vector<std::string> rows = ShownChildNames(mechanical);
    ASSERT_FALSE(rows.empty());
    auto isItem = [](const std::string& name) {
        return name.size() > 7 && name.compare(name.size() - 7, 7, ".<item>") == 0;
    };
    const auto firstItem = std::find_if(rows.begin(), rows.end(), isItem);
    EXPECT_NE(firstItem, rows.begin()) << "Mechanical has subfolders, shown first";
    EXPECT_TRUE(std::all_of(firstItem, rows.end(), isItem));
    EXPECT_TRUE(std::is_sorted(rows.begin(), firstItem));
    EXPECT_TRUE(std::is_sorted(firstItem, rows.end()));
}

TEST_F(ItemFolderViewTest, ItemCommandsGoThroughTheOneEntryAndAFailureIsShownOnce) {
    ExpectLoginDialog();
    Open(control_->GetRecords()->GetAt(0));
    ASSERT_TRUE(node_->mbIsLoggedIn());
    CXTPReportRecord* vault = control_->GetRecords()->GetAt(0);
    CReportRecord* mechanical = ChildNamed(vault, u"Mechanical");
    ASSERT_TRUE(mechanical);
    Select(mechanical);

    std::vector<LONG> ran;
    HRESULT result = S_OK;
    ScopedItemCommandHandler deletes(CommandHandler::kDelete, [&](CCommandManager& command, bool&) {
        ran.push_back(command.mpoGetContext()->mlCommandId * 10 + command.mpoGetContext()->mlViewKind);
        return result;
    });
    bool shift = false;
    ui::SetKeyStateSource([&](int key) { return key == VK_SHIFT && shift; });

    // Delete, then Delete with Shift held: destroy; both from the folder
    // view (kind 1), and reported handled.
    EXPECT_TRUE(view_->OnCmdMsg(kCmdDelete, CN_COMMAND, nullptr, nullptr));
    shift = true;
    EXPECT_TRUE(view_->OnCmdMsg(kCmdDelete, CN_COMMAND, nullptr, nullptr));
    shift = false;
    EXPECT_EQ(ran, (std::vector<LONG>{LONG(kCmdDelete) * 10 + 1, LONG(kCmdDestroy) * 10 + 1}));

    // A failure: one message box.
    result = E_FAIL;
    prompter_.AnswerMessageBox(IDOK);
    EXPECT_EQ(view_->mhOnItemCommand(kCmdDelete), E_FAIL);

    // Select All selects nothing more in the single-selection tree.
    EXPECT_EQ(view_->mhOnItemCommand(kCmdEditSelectAll), S_OK);
    EXPECT_EQ(control_->GetSelectedRows()->GetCount(), 1);
    // Editing in place is the view's, commands of the frame are not.
    EXPECT_TRUE(CMasterView::mbIsViewCommand(kCmdRename));
    EXPECT_TRUE(CMasterView::mbIsViewCommand(kCmdNewItemFolder));
    EXPECT_FALSE(CMasterView::mbIsViewCommand(kCmdAppExit));
    EXPECT_TRUE(CMasterView::mbIsViewCommand(kCmdCheckOut));
}

// A vault that could not be logged in to when its row was opened: the row
// closes, and while the tree has the focus the frame's bar offers what
// needs no selection (a folder's bar, nothing permitted on the row).
TEST_F(ItemFolderViewTest, ARowWhoseVaultCouldNotBeLoggedInToShowsTheBarForNothingSelected) {
    using Bar = SelectionFrame::Bar;
    CXTPReportRecord* vault = control_->GetRecords()->GetAt(0);
    FocusTree();
    prompter_.DriveDialog(pruvane::kLoginDialogId, [](ui::PromptedDialog& dialog) { dialog.PressButton(IDCANCEL); });
    Open(vault);
    EXPECT_FALSE(node_->mbIsLoggedIn());
    EXPECT_FALSE(control_->GetRows()->Find(vault)->IsExpanded());
    EXPECT_EQ(frame_->bars, (std::vector<Bar>{Bar{2, false}}));
}

// The children of a row a drag rests on (the control opens the row, then
// asks the view for them): a failed load closes the row again and keeps its
// placeholder, so a later try loads them; a load announces the row to every
// view, the tree's bar showing the folder's commands.
TEST_F(ItemFolderViewTest, APlaceholderGivesWayToTheLoadedChildrenOrTheRowClosesAgain) {
    using Bar = SelectionFrame::Bar;
    auto* vault = DYNAMIC_DOWNCAST(CReportRecord, control_->GetRecords()->GetAt(0));
    ASSERT_TRUE(vault && gbHasPlaceholderChild(vault));
    MasterViewControlLink& link = *view_;
    FocusTree();
    // The vault the user works in (a drag starts from a row of it).
    doc_->mvSetCurrentVault(vault_.viewId);

    prompter_.DriveDialog(pruvane::kLoginDialogId, [](ui::PromptedDialog& dialog) { dialog.PressButton(IDCANCEL); });
    vault->SetExpanded(TRUE);
    link.mvReplacePlaceholder(vault, DYNAMIC_DOWNCAST(CReportRecord, vault->GetChilds()->GetAt(0)));
    EXPECT_FALSE(node_->mbIsLoggedIn());
    EXPECT_FALSE(vault->IsExpanded());
    EXPECT_TRUE(gbHasPlaceholderChild(vault));
    EXPECT_TRUE(frame_->bars.empty());

    ExpectLoginDialog();
    vault->SetExpanded(TRUE);
    link.mvReplacePlaceholder(vault, DYNAMIC_DOWNCAST(CReportRecord, vault->GetChilds()->GetAt(0)));
    EXPECT_TRUE(node_->mbIsLoggedIn());
    EXPECT_FALSE(gbHasPlaceholderChild(vault));
    EXPECT_TRUE(control_->GetRows()->Find(vault)->IsExpanded());
    EXPECT_FALSE(ShownChildNames(vault).empty());
    EXPECT_EQ(frame_->bars, (std::vector<Bar>{Bar{2, true}}));
}

// The rows the tree chooses as a click would: a vault's row attaches its
// vault (the login), the row selected; a vault row found by its name
// without regard to case.
TEST_F(ItemFolderViewTest, ARowChosenByTheViewIsClickedAndVaultRowsAreFoundByName) {
    EXPECT_EQ(view_->mpoFindNodeRecord(u"dEMO"), control_->GetRecords()->GetAt(0));
    EXPECT_EQ(view_->mpoFindNodeRecord(u"Elsewhere"), nullptr);

    auto* vault = DYNAMIC_DOWNCAST(CReportRecord, control_->GetRecords()->GetAt(0));
    ASSERT_TRUE(vault);
    ExpectLoginDialog();
    view_->mvSelectRecord(vault);
    EXPECT_TRUE(node_->mbIsLoggedIn()) << "attached as by a click";
    ASSERT_EQ(control_->GetSelectedRows()->GetCount(), 1);
    EXPECT_EQ(control_->GetSelectedRows()->GetAt(0)->GetRecord(), vault);
    EXPECT_EQ(control_->GetFocusedRow()->GetRecord(), vault);
}

}  // namespace
