// Get Version and History from the action pane of a main frame on the demo
// vault, each run as the pane's menu runs it: a version got of an item is the
// version its files have in the view folder and the version its rows show;
// the history of a BOM is the BOM's own, not that of the document that
// happens to carry the same id.
#include "main_frame_session_fixture.h"

#include "explorer/commands/command_ids.h"
#include "explorer/commands/get_version_commands.h"
#include "explorer/commands/item_command_handlers.h"
#include "explorer/commands/itm_menu_context.h"
#include "explorer/commands/object_info_commands.h"

#include "bellquist/enums.h"
#include "ui/message_queue.h"
#include "ui/prompter.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/toolkit/report/report_columns.h"
#include "ui/toolkit/report/report_record.h"
#include "ui/toolkit/report/report_record_item.h"
#include "ui/toolkit/report/report_records.h"
#include "winapi/path_mapping.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using BellquistLib::ItmObjectType_BOM;
using BellquistLib::ItmObjectType_File;
using BellquistLib::ItmObjectType_Item;

class VersionAndHistoryFrameTest : public main_frame_testing::MainFrameSessionTest {
protected:
    void SetUp() override {
        MainFrameSessionTest::SetUp();
        if (HasFatalFailure()) return;
        gvInstallGetVersionCommands();
        gvInstallObjectInfoCommands();
    }
    void TearDown() override {
        for (CommandHandler family :
             {CommandHandler::kGetLatestVersion, CommandHandler::kGetVersion, CommandHandler::kHistory,
              CommandHandler::kProperties, CommandHandler::kBrowseTo, CommandHandler::kViewFile})
            gvSetItemCommandHandler(family, nullptr);
        MainFrameSessionTest::TearDown();
    }

    // The frame shows the item's folder with the item selected in the pane,
    // its row opened on its links.
    CReportRecord* ShowItem(LONG item) {
        const std::u16string path = FolderPath(FolderOf(item));
        EXPECT_FALSE(path.empty());
        ExpectLoginDialog();
        frame_->mvSelectItems(path, {item});
        ui::PumpWaitingMessages();
        EXPECT_EQ(SelectedItems(Pane()), std::set<LONG>{item});
        CReportRecord* row = Record(ControlOf(Pane())->GetRecords(), ItmObjectType_Item, item);
        if (!row) return nullptr;
        CXTPReportRow* shown = ControlOf(Pane())->GetRows()->Find(row);
        EXPECT_TRUE(shown);
        if (shown) shown->SetExpanded(TRUE);
        ui::PumpWaitingMessages();
        return row;
    }
    static CReportRecord* Record(CXTPReportRecords* records, LONG type, LONG id) {
        for (int index = 0; index < records->GetCount(); ++index) {
            auto* record = DYNAMIC_DOWNCAST(CReportRecord, records->GetAt(index));
            if (!record || !record->moNode || !record->moNode->moCacheObj) continue;
            const CCacheObjInner* inner = record->moNode->moCacheObj->moInner.get();
            if (inner->meType == type && inner->mlID == id) return record;
        }
        return nullptr;
    }
    // The text of a column of a row of the pane.
    std::u16string Caption(CXTPReportRecord* record, int column) {
        CXTPReportColumn* shown = ControlOf(Pane())->GetColumns()->Find(column);
        if (!record || !shown) return u"(no such row or column)";
        return std::u16string(record->GetItem(shown)->GetCaption(shown).GetString());
    }
    // Runs a command on the pane's selection as its menu does.
    HRESULT RunFromPane(ItmMenuContext& context) {
        const HRESULT hr = Pane()->mhExecuteCommand(context);
        ui::PumpWaitingMessages();
        return hr;
    }
    // The local copy of a document in the view folder.
    std::string LocalContents(LONG document) {
        auto database = vaultadmin::OpenRegisteredVault(kVault);
        std::unique_ptr<vaultdb::Statement> row;
        EXPECT_EQ(database->Prepare("SELECT f.vault_path || d.name FROM documents d JOIN folders f ON f.id = "
                                    "d.folder_id WHERE d.id = " +
                                        std::to_string(document),
                                    row),
                  S_OK);
        if (!row || row->Step() != S_OK) return "(no such document)";
        std::ifstream in(winapi::ToPosixPath(ViewFolder() + row->ColumnText(0)), std::ios::binary);
        if (!in) return "(no local copy)";
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// Get Version "1" of an item whose version 2 is the latest, and whose file
// has two versions: the file's version 1 lands in the view folder, and both
// the item's row and its file's row read 1/2 - the version on disk against
// the latest. The question before the get names the version of each file.
TEST_F(VersionAndHistoryFrameTest, GetVersionGetsThatVersionAndTheRowsShowIt) {
    const LONG item = Number(
        "SELECT d.id FROM documents d JOIN links l ON l.parent_id = d.id AND l.child_type = 6 AND l.link_type = 1 "
        "JOIN documents f ON f.id = l.child_id WHERE d.doc_type = 4 AND d.deleted = 0 AND d.latest_version = 2 AND "
        "f.latest_version = 2 AND d.id NOT IN (SELECT document_id FROM locks) AND f.id NOT IN (SELECT document_id "
        "FROM locks) ORDER BY d.id");
    ASSERT_NE(item, 0) << "the demo has such an item";
    const LONG file = Number("SELECT child_id FROM links WHERE child_type = 6 AND link_type = 1 AND parent_id = " +
                             std::to_string(item));
    auto database = vaultadmin::OpenRegisteredVault(kVault);
    std::unique_ptr<vaultdb::Statement> named;
    ASSERT_EQ(database->Prepare("SELECT name FROM documents WHERE id = " + std::to_string(file), named), S_OK);
    ASSERT_EQ(named->Step(), S_OK);
    const std::u16string name = named->ColumnText(0);
    named.reset();
    database.reset();

    CReportRecord* row = ShowItem(item);
    ASSERT_TRUE(row);
    ASSERT_EQ(Caption(row, kPaneColumnVersion), u"-/2") << "nothing of the item in the view folder yet";

    std::u16string question;
    prompter_.AnswerMessageBox(IDOK, [&](const ui::MessageBoxQuestion& asked) { question = asked.text; });
    ItmMenuContext context(static_cast<LONG>(kCmdGetVersion));
    context.moArgument.vt = VT_UI8;  // as the Get Version submenu's entry holds it
    context.moArgument.ullVal = 1;
    EXPECT_EQ(RunFromPane(context), S_OK);

    EXPECT_EQ(prompter_.AskedMessageBoxes().size(), 1u);
    EXPECT_NE(question.find(name + u" (version 1)"), std::u16string::npos) << winapi::ToUtf8(question);
    EXPECT_EQ(LocalContents(file), "demo file " + winapi::ToUtf8(name) + " version 1\n");
    row = Record(ControlOf(Pane())->GetRecords(), ItmObjectType_Item, item);
    ASSERT_TRUE(row);
    EXPECT_EQ(Caption(row, kPaneColumnVersion), u"1/2") << "the item";
    CReportRecord* fileRow = Record(row->GetChilds(), ItmObjectType_File, file);
    ASSERT_TRUE(fileRow) << "the item's row lists its file";
    EXPECT_EQ(Caption(fileRow, kPaneColumnVersion), u"1/2") << winapi::ToUtf8(name);
}

// History of the row "A-00010 BOM": the BOM's own rows of the vault's
// history, not those of the document whose id is the BOM's id.
TEST_F(VersionAndHistoryFrameTest, TheHistoryOfABomIsItsOwn) {
    const LONG bom = Number("SELECT id FROM boms WHERE name = 'A-00010 BOM'");
    ASSERT_NE(bom, 0);
    const LONG item = Number("SELECT parent_id FROM links WHERE child_type = 7 AND child_id = " + std::to_string(bom));
    ASSERT_NE(item, 0);
    const std::string ofBom =
        "SELECT COUNT(*) FROM history WHERE object_type = 7 AND object_id = " + std::to_string(bom);
    const LONG documentRows =
        Number("SELECT COUNT(*) FROM history WHERE object_type IN (4, 6) AND object_id = " + std::to_string(bom));
    ASSERT_GT(documentRows, 0) << "a document shares the BOM's id and has a history";

    CReportRecord* row = ShowItem(item);
    ASSERT_TRUE(row);
    CReportRecord* bomRow = Record(row->GetChilds(), ItmObjectType_BOM, bom);
    ASSERT_TRUE(bomRow) << "the item's row lists its BOM";
    CXTPReportControl* control = ControlOf(Pane());
    control->Populate();
    CXTPReportRow* shown = control->GetRows()->Find(bomRow);
    ASSERT_TRUE(shown);
    control->GetSelectedRows()->Clear();
    control->GetSelectedRows()->Add(shown);
    Pane()->mvOnSelectionChanged(true, true);

    std::u16string heading, count;
    prompter_.DriveDialog("ItemHistory", [&](ui::PromptedDialog& dialog) {
        heading = dialog.ControlText(1101);
        count = dialog.ControlText(1103);
        EXPECT_TRUE(dialog.PressButton(IDCANCEL));
    });
    ItmMenuContext context(static_cast<LONG>(kCmdHistory));
    EXPECT_EQ(RunFromPane(context), S_OK);

    EXPECT_NE(heading.find(u"A-00010 BOM"), std::u16string::npos) << winapi::ToUtf8(heading);
    const LONG rows = Number(ofBom);
    EXPECT_EQ(count, rows == 1 ? u"1 entry" : winapi::ToUtf16(std::to_string(rows)) + u" entries");
}

}  // namespace
