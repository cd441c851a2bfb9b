// The new item commands in a main frame on the demo vault, run as the menu
// runs them (the command sent to the frame): a generation cancelled in its
// dialog leaves the vault and the tree as they were; New Item makes an item
// numbered and started as the vault's other items, and the action pane
// shows it after its name is confirmed.
#include "main_frame_session_fixture.h"

#include "explorer/views/new_item_commands.h"
#include "explorer/views/rename_command.h"

#include "explorer/commands/command_ids.h"
#include "explorer/commands/item_command_handlers.h"

#include "explorer/data/batch_refresh.h"

#include "castavy/dialog_script.h"
#include "com_testing/register_server.h"
#include "ui/message_queue.h"
#include "winapi/path_mapping.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using BellquistLib::ItmObjectType_Item;
using BellquistLib::ItmObjectType_Vault;

class NewItemFrameTest : public main_frame_testing::MainFrameSessionTest {
protected:
    // The cases share one seeded vault, put back before each.
    static void SetUpTestSuite() { SeedOncePerSuite(); }
    static void TearDownTestSuite() { DropSuiteSeed(); }

    void SetUp() override {
        MainFrameSessionTest::SetUp();
        if (HasFatalFailure()) return;
        // The item generation server and its tree builder.
        for (const char16_t* server : {u"Hastrel.dll", u"Coravent.dll"})
            ASSERT_EQ(com_testing::RegisterServerLibrary(server), S_OK);
        gvInstallRenameCommand();
        gvInstallNewItemCommands();
        tree_ = FolderTree();
        ASSERT_TRUE(tree_ && Pane());
    }
    void TearDown() override {
        for (CommandHandler family :
             {CommandHandler::kRename, CommandHandler::kNewItem, CommandHandler::kNewItemFromFile})
            gvSetItemCommandHandler(family, nullptr);
        MainFrameSessionTest::TearDown();
    }

    // The frame shows the folder (the vault logged in to on the way).
    void ShowFolder(LONG folder) {
        ExpectLoginDialog();
        frame_->mvSelectItems(FolderPath(folder), {});
        ui::PumpWaitingMessages();
        ASSERT_TRUE(Pane()->mpoGetShownNode()) << "the pane lists the folder";
    }
    // The command as the menu sends it to the frame.
    void RunFromMenu(UINT id) {
        frame_->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
        ui::PumpWaitingMessages();
    }
    CXTPReportRow* VaultRow() {
        CXTPReportRows* rows = tree_->GetRows();
        for (int index = 0; index < rows->GetCount(); ++index)
            if (const CCacheObjInner* object = ObjectOf(rows->GetAt(index));
                object && object->meType == ItmObjectType_Vault)
                return rows->GetAt(index);
        return nullptr;
    }
    // The vault file `name` as a get leaves it in the view folder; its local
    // path.
    std::u16string LocalFile(const std::u16string& name) {
        auto database = vaultadmin::OpenRegisteredVault(kVault);
        std::unique_ptr<vaultdb::Statement> row;
        EXPECT_EQ(database->Prepare("SELECT f.vault_path FROM documents d JOIN folders f ON f.id = d.folder_id "
                                    "WHERE d.name = ? AND d.deleted = 0",
                                    row),
                  S_OK);
        if (!row) return {};
        row->BindText(1, name);
        if (row->Step() != S_OK) return {};
        std::u16string relative = row->ColumnText(0).substr(1) + name;
        for (char16_t& c : relative)
            if (c == u'\\') c = u'/';
        const std::filesystem::path file =
            std::filesystem::path(winapi::ToPosixPath(ViewFolder())) / winapi::ToUtf8(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "assembly file\n";
        return winapi::FromPosixPath(file.string());
    }
    // What the vault holds that a cancelled generation must not change.
    std::vector<LONG> VaultState() {
        return {Number("SELECT COUNT(*) FROM documents WHERE doc_type = 4 AND deleted = 0"),
                Number("SELECT COUNT(*) FROM counters WHERE state <> 0"), Number("SELECT COUNT(*) FROM folders"),
                Number("SELECT COUNT(*) FROM history")};
    }

    CXTPReportControl* tree_ = nullptr;  // the frame's item-folder view's
};

// On the vault's row: New > Item From File, an assembly chosen, the
// generation dialog cancelled. The vault holds what it held, and the tree's
// root keeps the vault's name, also after the row is refreshed.
TEST_F(NewItemFrameTest, ACancelledGenerationOnTheVaultRowChangesNothing) {
    ShowFolder(Number("SELECT id FROM folders WHERE vault_path = ?", u"\\<items>\\Assemblies\\"));
    CXTPReportRow* vault = VaultRow();
    ASSERT_TRUE(vault);
    tree_->GetSelectedRows()->Select(vault);
    tree_->SetFocusedRow(vault, FALSE);
    ui::PumpWaitingMessages();
    ASSERT_EQ(ObjectOf(vault)->moName, kVault);
    const std::vector<LONG> before = VaultState();

    const std::u16string assembly = LocalFile(u"A-00010.zvkasm");
    ASSERT_FALSE(assembly.empty());
    prompter_.ChooseFiles({assembly});
    bool asked = false;
    prompter_.DriveDialog(castavy::kDialogName, [&](ui::PromptedDialog& dialog) {
        asked = true;
        EXPECT_TRUE(dialog.PressButton(IDCANCEL));
    });
    RunFromMenu(kCmdNewItemFromFile);
    EXPECT_TRUE(asked) << "the generation dialog came up";

    EXPECT_EQ(VaultState(), before);
    vault = VaultRow();
    ASSERT_TRUE(vault);
    EXPECT_EQ(winapi::ToUtf8(ObjectOf(vault)->moName), winapi::ToUtf8(kVault));
    EXPECT_TRUE(tree_->GetSelectedRows()->Contains(vault)) << "the tree stays on the vault's row";

    // The program's refresh of the vault's row (the one the command ran
    // after a cancel too) reads its root folder, "<items>", from the vault:
    // the row keeps the vault's name.
    auto* record = DYNAMIC_DOWNCAST(CReportRecord, vault->GetRecord());
    ASSERT_TRUE(record && record->moNode && record->moNode->moCacheObj);
    ASSERT_EQ(RefreshNs::RunBatchListRefresh(node_->mpoGetCache(), {record->moNode->moCacheObj}, nullptr), S_OK);
    EXPECT_EQ(winapi::ToUtf8(record->moNode->moCacheObj->moInner->moName), winapi::ToUtf8(kVault));
}

// New Item in a folder: the item proposed and made carries the next number
// in the width of the vault's numbers and starts in the workflow's initial
// state as the admin tool's items do; Enter on the proposed name leaves the
// action pane showing the new item, selected.
TEST_F(NewItemFrameTest, ANewItemIsNumberedAndStartedAsTheVaultsItemsAndShownAfterEnter) {
    const LONG folder = Number("SELECT id FROM folders WHERE vault_path = ?", u"\\<items>\\Purchased\\");
    ShowFolder(folder);
    const LONG lastCounter = Number("SELECT MAX(id) FROM counters");
    char expected[32];
    std::snprintf(expected, sizeof(expected), "ITM-%05ld", static_cast<long>(lastCounter + 1));
    ASSERT_EQ(Number("SELECT COUNT(*) FROM counters WHERE name = ?", u"ITM-00001"), 1) << "five digits in the seed";

    const std::string inFolder =
        "SELECT MAX(id) FROM documents WHERE doc_type = 4 AND deleted = 0 AND folder_id = " + std::to_string(folder);
    const LONG last = Number(inFolder);
    RunFromMenu(kCmdNewItem);
    const LONG made = Number(inFolder);
    ASSERT_GT(made, last) << "an item was made";

    auto database = vaultadmin::OpenRegisteredVault(kVault);
    std::unique_ptr<vaultdb::Statement> row;
    ASSERT_EQ(database->Prepare("SELECT d.name, i.item_number, COALESCE(s.name, ''), COALESCE(v.state_id, 0), "
                                "COALESCE(d.state_id, 0) FROM documents d JOIN items i ON i.document_id = d.id "
                                "JOIN document_versions v ON v.document_id = d.id AND v.version = 1 "
                                "LEFT JOIN workflow_states s ON s.id = d.state_id WHERE d.id = " +
                                    std::to_string(made),
                                row),
              S_OK);
    ASSERT_EQ(row->Step(), S_OK);
    EXPECT_EQ(winapi::ToUtf8(row->ColumnText(0)), std::string(expected) + ".<item>");
    EXPECT_EQ(winapi::ToUtf8(row->ColumnText(1)), expected);
    EXPECT_EQ(winapi::ToUtf8(row->ColumnText(2)), "Work in Progress");
    EXPECT_EQ(row->ColumnInt32(3), row->ColumnInt32(4)) << "its first version in the same state";
    row.reset();
    database.reset();

    // The proposed name is in an editor; Enter keeps it.
    CXTPReportControl* pane = ControlOf(Pane());
    CXTPReportControl* editing = tree_->IsEditMode() ? tree_ : pane;
    ASSERT_TRUE(editing->IsEditMode()) << "the new row's name is edited";
    CWnd* editor = editing->GetInplaceEdit();
    ASSERT_TRUE(editor);
    CString proposed;
    editor->GetWindowText(proposed);
    EXPECT_EQ(winapi::ToUtf8(proposed.GetString()), expected);
    editor->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    ui::PumpWaitingMessages();

    EXPECT_EQ(Number("SELECT COUNT(*) FROM documents WHERE id = " + std::to_string(made) + " AND name = ?",
                     winapi::ToUtf16(std::string(expected) + ".<item>")),
              1);
    bool listed = false;
    for (int index = 0; index < pane->GetRows()->GetCount(); ++index)
        if (const CCacheObjInner* object = ObjectOf(pane->GetRows()->GetAt(index));
            object && object->meType == ItmObjectType_Item && object->mlID == made)
            listed = true;
    EXPECT_TRUE(listed) << "the action pane shows the new item";
    EXPECT_EQ(SelectedItems(Pane()), std::set<LONG>{made});
}

}  // namespace
