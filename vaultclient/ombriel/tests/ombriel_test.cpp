// The history dialog and the properties page over the stored-procedure
// layer's seeded vault: which history rows an object shows and in which
// order, what the page reads of a document and of a folder, and the
// connection's references after each dialog.
#include "history_dialog.h"
#include "history_rows.h"
#include "object_facts.h"
#include "properties_dialog.h"

#include "ombriel/item_history.h"
#include "ombriel/object_properties.h"

#include "vault_seed.h"

#include "ui_testing/scripted_prompter.h"
#include "ui_testing/ui_test.h"
#include "ui/window_messages.h"
#include "winapi/text.h"
#include "vaultdb/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vennacle_test;

namespace {

class OmbrielTest : public VennacleTest {
protected:
    void SetUp() override { ui_testing::EnsureApplication(); }

    void Log(vaultdb::HistoryAction action, int32_t type, int32_t id, std::optional<int32_t> version, double time,
             std::u16string_view comment = u"") {
        ASSERT_EQ(vaultdb::WriteHistoryRow(*vault_.db, {action, type, id, version, vault_.alice, time, comment}), S_OK);
    }
    // The connection's references: one more is taken and given back.
    ULONG References() {
        Mgr().AddRef();
        return Mgr().Release();
    }

    ui_testing::ScriptedPrompter prompter_;
    ui::ScopedPrompter scope_{prompter_};
};

// A document's rows newest first, and never the rows of the folder that
// shares its id.
TEST_F(OmbrielTest, TheHistoryOfADocumentIsItsOwnNewestFirst) {
    const int32_t plate = vault_.plate;
    Log(vaultdb::kHistoryAdd, vaultdb::kObjectFile, plate, 1, 46000.0);
    Log(vaultdb::kHistoryCheckIn, vaultdb::kObjectFile, plate, 2, 46001.0, u"Holes moved");
    Log(vaultdb::kHistoryDelete, vaultdb::kObjectFile, plate, std::nullopt, 46002.0);
    Log(vaultdb::kHistoryRename, vaultdb::kObjectItemFolder, plate, std::nullopt, 46003.0);
    Log(vaultdb::kHistoryAdd, vaultdb::kObjectFile, vault_.bracket, 1, 46004.0);

    std::vector<ombriel::HistoryEntry> entries;
    ASSERT_EQ(ombriel::ReadObjectHistory(*vault_.db, 0, vault_.cadFolder, plate, entries), S_OK);

    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].action, u"Deleted");
    EXPECT_EQ(entries[0].version, u"");
    EXPECT_EQ(entries[1].action, u"Checked in");
    EXPECT_EQ(entries[1].version, u"2");
    EXPECT_EQ(entries[1].comment, u"Holes moved");
    EXPECT_EQ(entries[1].user, u"Alice");
    EXPECT_EQ(entries[2].action, u"Added");

    // A document met under another folder is still found by its id.
    ASSERT_EQ(ombriel::ReadObjectHistory(*vault_.db, 0, 999, plate, entries), S_OK);
    EXPECT_EQ(entries.size(), 3u);

    // A BOM numbers its ids apart from documents: with its kind given, each
    // has its own rows; a document's never take the BOM's.
    Log(vaultdb::kHistoryRename, vaultdb::kObjectBom, plate, std::nullopt, 46004.5);
    ASSERT_EQ(ombriel::ReadObjectHistory(*vault_.db, vaultdb::kObjectBom, vault_.cadFolder, plate, entries), S_OK);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].action, u"Renamed");
    for (LONG kind : {LONG{0}, LONG{vaultdb::kObjectFile}}) {
        ASSERT_EQ(ombriel::ReadObjectHistory(*vault_.db, kind, vault_.cadFolder, plate, entries), S_OK);
        EXPECT_EQ(entries.size(), 3u) << kind;
    }
    ASSERT_EQ(ombriel::ReadObjectHistory(*vault_.db, vaultdb::kObjectItem, vault_.cadFolder, plate, entries), S_OK);
    EXPECT_TRUE(entries.empty()) << "the file's rows are no item's";

    // A folder has its own rows, whatever document shares its id.
    Log(vaultdb::kHistoryRename, vaultdb::kObjectItemFolder, vault_.cadFolder, std::nullopt, 46005.0);
    Log(vaultdb::kHistoryCheckIn, vaultdb::kObjectFile, vault_.cadFolder, 3, 46006.0);
    ASSERT_EQ(ombriel::ReadObjectHistory(*vault_.db, 0, vaultdb::kRootFolderId, vault_.cadFolder, entries), S_OK);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].action, u"Renamed");
}

TEST_F(OmbrielTest, TheDialogShowsThePathTheRowsAndTheirCountAndKeepsTheConnectionBalanced) {
    Log(vaultdb::kHistoryAdd, vaultdb::kObjectFile, vault_.bracket, 1, 46000.0);
    Log(vaultdb::kHistoryCheckIn, vaultdb::kObjectFile, vault_.bracket, 2, 46001.5, u"Thicker");
    const ULONG before = References();
    std::vector<std::vector<std::u16string>> shown;
    std::u16string heading, count;
    prompter_.DriveDialog(ombriel::kHistoryDialogName, [&](ui::PromptedDialog& dialog) {
        shown = dynamic_cast<ombriel::HistoryDialog&>(dialog).ShownRows();
        heading = dialog.ControlText(ombriel::IDC_HISTORY_PATH);
        count = dialog.ControlText(ombriel::IDC_HISTORY_COUNT);
        EXPECT_TRUE(dialog.PressButton(IDCANCEL));
    });

    gvShowItemHistory(u"C:\\View\\Cad\\bracket.zvkprt", vaultdb::kObjectFile, vault_.cadFolder, vault_.bracket,
                      vault_.alice, &Mgr(), nullptr, nullptr);

    EXPECT_EQ(prompter_.RunDialogs().size(), 1u);
    EXPECT_EQ(heading, u"C:\\View\\Cad\\bracket.zvkprt");
    EXPECT_EQ(count, u"2 entries");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0],
              (std::vector<std::u16string>{u"2", u"Checked in", ombriel::ShownTime(46001.5), u"Alice", u"Thicker"}));
    EXPECT_EQ(shown[1][1], u"Added");
    EXPECT_EQ(References(), before);

    // Without a connection nothing is shown.
    gvShowItemHistory(u"x", vaultdb::kObjectFile, 1, 1, 1, nullptr, nullptr, nullptr);
    EXPECT_EQ(prompter_.RunDialogs().size(), 1u);
}

TEST_F(OmbrielTest, ThePageOfADocumentReadsItsVersionStateRevisionAndLock) {
    Sql(*vault_.db, "INSERT INTO workflows (name, name_key) VALUES ('Release', 'release')");
    Sql(*vault_.db,
        "INSERT INTO workflow_states (workflow_id, name, name_key, is_initial) VALUES (1, 'Approved', 'approved', 1)");
    Sql(*vault_.db, "UPDATE documents SET state_id = 1 WHERE id = ?", {vault_.bracket});
    Sql(*vault_.db, "UPDATE document_versions SET revision = 'B' WHERE document_id = ? AND version = 2",
        {vault_.bracket});
    Sql(*vault_.db,
        "INSERT INTO locks (document_id, user_id, view_guid, computer, locked_path) VALUES (?, ?, '{}', 'bench-3', "
        "'C:\\View\\Cad\\')",
        {vault_.bracket, vault_.bob});

    ombriel::ObjectFacts facts;
    ASSERT_EQ(ombriel::ReadObjectFacts(*vault_.db, vaultdb::kObjectFile, vault_.cadFolder, vault_.bracket, facts),
              S_OK);
    EXPECT_TRUE(facts.found);
    EXPECT_EQ(facts.name, u"bracket.zvkprt");
    EXPECT_EQ(facts.type, u"File");
    EXPECT_EQ(facts.vaultPath, u"\\Cad\\bracket.zvkprt");
    EXPECT_EQ(facts.version, u"2");
    EXPECT_EQ(facts.revision, u"B");
    EXPECT_EQ(facts.state, u"Approved");
    EXPECT_EQ(facts.checkedOutBy, u"Bob on bench-3");

    const ULONG before = References();
    std::u16string caption, folderId, itemId, checkedOut;
    prompter_.DriveDialog(ombriel::kPropertiesDialogName, [&](ui::PromptedDialog& dialog) {
        caption = dialog.Caption();
        folderId = dialog.ControlText(ombriel::IDC_PROPERTIES_FOLDER_ID);
        itemId = dialog.ControlText(ombriel::IDC_PROPERTIES_ITEM_ID);
        checkedOut = dialog.ControlText(ombriel::IDC_PROPERTIES_CHECKED_OUT_BY);
        EXPECT_TRUE(dialog.PressButton(IDOK));
    });
    gvShowObjectProperties(u"C:\\View\\Cad", u"C:\\View\\Cad\\bracket.zvkprt", vaultdb::kObjectFile, vault_.cadFolder,
                           vault_.bracket, &Mgr(), nullptr);
    EXPECT_EQ(caption, u"bracket.zvkprt Properties");
    EXPECT_EQ(folderId, winapi::ToUtf16(std::to_string(vault_.cadFolder)));
    EXPECT_EQ(itemId, winapi::ToUtf16(std::to_string(vault_.bracket)));
    EXPECT_EQ(checkedOut, u"Bob on bench-3");
    EXPECT_EQ(References(), before);
}

// Names and users from the vault show their formatting characters as marks,
// in the caption and the fields alike: a right-to-left override cannot
// reorder them.
TEST_F(OmbrielTest, ThePageShowsFormattingCharactersOfNamesAsMarks) {
    Sql(*vault_.db, "UPDATE documents SET name = ? WHERE id = ?",
        {std::u16string(u"ITM-\u202Egpj.exe"), vault_.bracket});
    Sql(*vault_.db,
        "INSERT INTO locks (document_id, user_id, view_guid, computer, locked_path) VALUES (?, ?, '{}', ?, "
        "'C:\\View\\Cad\\')",
        {vault_.bracket, vault_.bob, std::u16string(u"bench\n3")});
    std::u16string caption, name, vaultPath, checkedOut;
    prompter_.DriveDialog(ombriel::kPropertiesDialogName, [&](ui::PromptedDialog& dialog) {
        caption = dialog.Caption();
        name = dialog.ControlText(ombriel::IDC_PROPERTIES_NAME);
        vaultPath = dialog.ControlText(ombriel::IDC_PROPERTIES_VAULT_PATH);
        checkedOut = dialog.ControlText(ombriel::IDC_PROPERTIES_CHECKED_OUT_BY);
        EXPECT_TRUE(dialog.PressButton(IDOK));
    });
    gvShowObjectProperties(u"C:\\View\\Cad", u"C:\\View\\Cad\\ITM-\u202Egpj.exe", vaultdb::kObjectFile,
                           vault_.cadFolder, vault_.bracket, &Mgr(), nullptr);
    EXPECT_EQ(caption, u"ITM-<U+202E>gpj.exe Properties");
    EXPECT_EQ(name, u"ITM-<U+202E>gpj.exe");
    EXPECT_EQ(vaultPath, u"\\Cad\\ITM-<U+202E>gpj.exe");
    EXPECT_EQ(checkedOut, u"Bob on bench\u240A3");
}

TEST_F(OmbrielTest, ThePageOfAFolderAndOfAnObjectTheVaultNoLongerHolds) {
    struct Case {
        const char* what;
        LONG kind, folder, item;
        const char16_t* name;
        const char16_t* type;
        const char16_t* vaultPath;
        const char16_t* version = u"";
    };
    const Case kCases[] = {
        {"an item folder", vaultdb::kObjectItemFolder, vault_.partsFolder, 0, u"Parts", u"Item folder",
         u"\\<items>\\Parts\\"},
        {"the items root", vaultdb::kObjectItemFolder, vault_.itemsFolder, 0, u"<items>", u"Items root",
         u"\\<items>\\"},
        {"a plain folder", vaultdb::kObjectProject, vault_.cadFolder, 0, u"Cad", u"Folder", u"\\Cad\\"},
        {"a deleted document", vaultdb::kObjectFile, vault_.cadFolder, 424242, u"gone.zvkprt", u"Not in the vault",
         u""},
        // BOMs number their ids apart from documents: the BOM that shares
        // the file's id is read as itself, not as the file.
        {"a BOM sharing a file's id", vaultdb::kObjectBom, vault_.partsFolder, vault_.bracket, u"A-1 BOM", u"BOM",
         u"\\<items>\\Parts\\A-1 BOM", u"2"},
    };
    Sql(*vault_.db, "UPDATE vault SET root_item_folder_id = ?", {vault_.itemsFolder});
    Sql(*vault_.db,
        "INSERT INTO boms (id, document_id, folder_id, name, latest_version) VALUES (?, ?, ?, 'A-1 BOM', 2)",
        {vault_.bracket, vault_.bracket, vault_.partsFolder});
    for (const Case& c : kCases) {
        ombriel::ObjectFacts facts;
        ASSERT_EQ(ombriel::ReadObjectFacts(*vault_.db, c.kind, c.folder, c.item, facts), S_OK) << c.what;
        const ombriel::PropertiesPage page =
            ombriel::MakePropertiesPage(facts, u"C:\\View\\", u"C:\\View\\Cad\\gone.zvkprt", c.folder, c.item);
        EXPECT_EQ(page.name, c.name) << c.what;
        EXPECT_EQ(page.type, c.type) << c.what;
        EXPECT_EQ(page.vaultPath, c.vaultPath) << c.what;
        EXPECT_EQ(page.version, c.version) << c.what;
        EXPECT_EQ(page.itemId, winapi::ToUtf16(std::to_string(c.item))) << c.what;
    }
}

}  // namespace
