// The application object of the program, started as the program starts it,
// on the demo vault: Open In New Window on an item's row opens a second
// frame whose folder tree has that item's row focused; File > New Halvaran
// is enabled and opens a frame of its own. A check-out or an undo of
// check-outs stopped part way - by its progress window's Cancel, or by a
// close of the frame - leaves the rows showing what it did. The view server
// is connected once the first window has been painted. And the
// application's payload: the one it replaces is emptied for whoever still
// holds it.
#include "after_first_paint.h"
#include "halvaran_app.h"
#include "main_frame.h"

#include "explorer/panes/action_pane_view.h"

#include "explorer/views/item_folder_view.h"
#include "explorer/views/master_view.h"

#include "explorer/interaction/application_payload.h"
#include "explorer/interaction/drag_drop_container.h"

#include "explorer/commands/command_ids.h"

#include "explorer/document/report_record.h"

#include "explorer/data/item_data_loading.h"

#include "explorer_testing/demo_document.h"

#include "explorer/shell/halvaran_program.h"

#include "bellquist/enums.h"
#include "castavy/dialog_script.h"
#include "common/error_codes.h"
#include "com/runtime.h"
#include "common/settings_light.h"
#include "testsupport/child_process.h"
#include "testsupport/log_capture.h"
#include "testsupport/registry_values.h"
#include "ui/framework/doc_template.h"
#include "ui/menus.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/toolkit/report/report_columns.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_record.h"
#include "ui/toolkit/report/report_record_item.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "ui_testing/ui_test.h"
#include "vaultdb/schema.h"
#include "winapi/path_mapping.h"
#include "winapi/state_root.h"
#include "winapi/text.h"

#include <sys/stat.h>

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using BellquistLib::ItmObjectType_File;
using BellquistLib::ItmObjectType_Item;

class HalvaranAppSessionTest : public explorer_testing::DemoDocumentTest {
protected:
    HalvaranAppSessionTest() : DemoDocumentTest({u"ViewServer.dll"}) {}

    static void SetUpTestSuite() { SeedOncePerSuite(); }
    static void TearDownTestSuite() { DropSuiteSeed(); }

    // The fixture's document has logged in; the program's application object
    // takes over from the fixture's stand-in with the same vault list, and
    // starts as the program starts it: its first frame is the main window.
    void SetUp() override {
        DemoDocumentTest::SetUp();
        if (HasFatalFailure()) return;
        Start();
    }
    void TearDown() override {
        End();
        DemoDocumentTest::TearDown();
    }

    // The program's start, as main() runs it.
    void Start() {
        made_ = gpoMakeHalvaranApp();
        halvaran_ = dynamic_cast<CHalvaranApp*>(made_.get());
        ASSERT_NE(halvaran_, nullptr);
        halvaran_->SetVaultManager(app_->vaults);
        ASSERT_TRUE(halvaran_->InitInstance());
        viewServerAtStart_ = halvaran_->mbViewServerConnected();
        ui::PumpWaitingMessages();
        first_ = dynamic_cast<CMainFrame*>(halvaran_->m_pMainWnd);
        ASSERT_NE(first_, nullptr);
    }
    // The program's end: its windows closed, its exit run.
    void End() {
        if (halvaran_) {
            for (POSITION templates = halvaran_->GetFirstDocTemplatePosition(); templates;)
                halvaran_->GetNextDocTemplate(templates)->CloseAllDocuments(TRUE);
            ui::PumpWaitingMessages();
            MSG quit{};
            PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
            halvaran_->ExitInstance();
            // The start-up's AfxOleInit, which the program's exit ends.
            OleUninitialize();
        }
        first_ = nullptr;
        halvaran_ = nullptr;
        made_.reset();
    }

    std::vector<CMainFrame*> Frames() const {
        std::vector<CMainFrame*> frames;
        for (BroadcastFrame* frame : halvaran_->Frames()) frames.push_back(dynamic_cast<CMainFrame*>(frame));
        return frames;
    }
    static CItemFolderView* FolderView(CMainFrame* frame) {
        return frame ? dynamic_cast<CItemFolderView*>(frame->mpoGetItemFolderView()) : nullptr;
    }
    // The cached object of the focused row of `frame`'s folder tree; null
    // without one.
    static const CCacheObjInner* FocusedObject(CMainFrame* frame) {
        CItemFolderView* view = FolderView(frame);
        CXTPReportControl* control = view ? view->mpoGetReportControl() : nullptr;
        CXTPReportRow* row = control ? control->GetFocusedRow() : nullptr;
        auto* record = row ? DYNAMIC_DOWNCAST(CReportRecord, row->GetRecord()) : nullptr;
        return record && record->moNode && record->moNode->moCacheObj ? record->moNode->moCacheObj->moInner.get()
                                                                      : nullptr;
    }

    // Lets the program's message loop run until `done` holds, at most 20 s.
    static bool RunUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            ui_testing::ProcessEventsFor(10);
        }
        return true;
    }

    std::unique_ptr<CWinApp> made_;
    CHalvaranApp* halvaran_ = nullptr;  // made_, as the program's own class
    bool viewServerAtStart_ = false;    // connected when InitInstance returned
    CMainFrame* first_ = nullptr;       // Not owned.
};

// The item's row selected in the first frame's folder tree, Open In New
// Window run as the context menu runs it: a second frame, with a document
// of its own on the item's vault, whose tree is opened down to the item's
// row and has it focused. The first frame keeps its own row.
TEST_F(HalvaranAppSessionTest, OpenInNewWindowOpensASecondFrameWithTheItemsRowFocused) {
    const LONG folder = Number(
        "SELECT folder_id FROM documents WHERE doc_type = 4 AND deleted = 0 GROUP BY folder_id "
        "ORDER BY COUNT(*) DESC LIMIT 1");
    const LONG item =
        Number("SELECT id FROM documents WHERE doc_type = 4 AND deleted = 0 AND folder_id = " + std::to_string(folder) +
               " ORDER BY name_key DESC LIMIT 1");
    ASSERT_TRUE(OpenFolder(folder));
    RefPtr<CCacheObj> cached = Cached(ItmObjectType_Item, item);
    ASSERT_TRUE(cached) << "item " << item;

    CItemFolderView* firstTree = FolderView(first_);
    ASSERT_NE(firstTree, nullptr);
    CReportRecord* record = nullptr;
    ASSERT_EQ(firstTree->mhSelectPath(cache_->GetFolderPath(cached), &record, 1), S_OK);
    ASSERT_NE(record, nullptr);
    CXTPReportRow* row = firstTree->mpoGetReportControl()->GetRows()->Find(record);
    ASSERT_NE(row, nullptr);
    firstTree->mpoGetReportControl()->SetFocusedRow(row, FALSE);
    ASSERT_EQ(FocusedObject(first_)->mlID, item);

    EXPECT_EQ(firstTree->mhOnItemCommand(kCmdOpenInNewWindow), S_OK);
    ui::PumpWaitingMessages();

    const std::vector<CMainFrame*> frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    CMainFrame* second = frames[1];
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first_);
    auto* document = dynamic_cast<CHalvaranDoc*>(second->GetActiveDocument());
    ASSERT_NE(document, nullptr);
    EXPECT_NE(document, first_->GetActiveDocument());
    ASSERT_NE(document->mpoGetCurrentVault(), nullptr);
    EXPECT_EQ(*document->mpoGetCurrentVault(), vault_.viewId);
    const CCacheObjInner* focused = FocusedObject(second);
    ASSERT_NE(focused, nullptr) << "the new frame's tree has a focused row";
    EXPECT_EQ(focused->meType, ItmObjectType_Item);
    EXPECT_EQ(focused->mlID, item);
    EXPECT_EQ(FocusedObject(first_)->mlID, item);
}

// The admin tool adds an item to a folder the open frame's tree shows and
// deletes another, as a program of its own (the real vaultadmin, run as a
// child): the frame follows each change without a refresh asked for - the
// item rows under the folder are the folder's items in the vault database,
// the new one among them, the deleted one's row gone.
TEST_F(HalvaranAppSessionTest, ItemsAddedAndDeletedByTheAdminToolAreShownAndRemoved) {
    const LONG folder = Number(
        "SELECT folder_id FROM documents WHERE doc_type = 4 AND deleted = 0 GROUP BY folder_id "
        "ORDER BY COUNT(*) DESC LIMIT 1");
    auto itemsInVault = [&] {
        const std::vector<LONG> ids = Numbers(
            "SELECT id FROM documents WHERE doc_type = 4 AND deleted = 0 AND "
            "folder_id = " +
            std::to_string(folder));
        return std::set<LONG>(ids.begin(), ids.end());
    };
    // The item rows of the first frame's tree whose object is in `folder`.
    auto itemRows = [&] {
        std::set<LONG> shown;
        CXTPReportControl* control = FolderView(first_)->mpoGetReportControl();
        for (int index = 0; index < control->GetRows()->GetCount(); ++index) {
            auto* record = DYNAMIC_DOWNCAST(CReportRecord, control->GetRows()->GetAt(index)->GetRecord());
            RefPtr<CCacheObj> object = record && record->moNode ? record->moNode->moCacheObj : nullptr;
            if (object && object->moInner->meType == ItmObjectType_Item && object->mlGetParentProjectID() == folder)
                shown.insert(object->moInner->mlID);
        }
        return shown;
    };
    auto admin = [](const std::vector<std::string>& args) {
        testsupport::ChildProcess tool(testsupport::SiblingProgram("vaultadmin"), args);
        return tool.Wait(std::chrono::seconds(60)) == 0;
    };
    auto runUntil = &RunUntil;

    // The folder's row opened in the first frame's tree, down to one item.
    const std::set<LONG> before = itemsInVault();
    ASSERT_GE(before.size(), 2u);
    ASSERT_TRUE(OpenFolder(folder));
    RefPtr<CCacheObj> shownItem = Cached(ItmObjectType_Item, *before.begin());
    ASSERT_TRUE(shownItem);
    CReportRecord* record = nullptr;
    ASSERT_EQ(FolderView(first_)->mhSelectPath(cache_->GetFolderPath(shownItem), &record, 1), S_OK);
    ui::PumpWaitingMessages();
    ASSERT_EQ(itemRows(), before);

    const std::string vaultPath = winapi::ToUtf8([&] {
        auto database = vaultadmin::OpenRegisteredVault(kVault);
        std::unique_ptr<vaultdb::Statement> row;
        EXPECT_EQ(database->Prepare("SELECT vault_path FROM folders WHERE id = " + std::to_string(folder), row), S_OK);
        return row && row->Step() == S_OK ? row->ColumnText(0) : std::u16string();
    }());
    ASSERT_FALSE(vaultPath.empty());
    ASSERT_TRUE(admin({"add-item", "Demo", vaultPath, "ADM-1"}));
    const std::set<LONG> added = itemsInVault();
    ASSERT_EQ(added.size(), before.size() + 1);
    EXPECT_TRUE(runUntil([&] { return itemRows() == added; })) << "the new item's row is shown";

    const LONG gone = *std::prev(before.end());
    const std::string goneName = [&] {
        auto database = vaultadmin::OpenRegisteredVault(kVault);
        std::unique_ptr<vaultdb::Statement> row;
        EXPECT_EQ(database->Prepare("SELECT name FROM documents WHERE id = " + std::to_string(gone), row), S_OK);
        return row && row->Step() == S_OK ? winapi::ToUtf8(row->ColumnText(0)) : std::string();
    }();
    ASSERT_TRUE(admin({"delete-item", "Demo", goneName}));
    const std::set<LONG> after = itemsInVault();
    ASSERT_EQ(after.count(gone), 0u);
    EXPECT_TRUE(runUntil([&] { return itemRows() == after; })) << "the deleted item's row is removed";
}

// Many items added at once from outside (as an import writes them, in one
// transaction) to the folder chosen in the first frame's tree, which the
// pane lists; the vault event for the folder comes as the notification
// server brings it. Afterwards the folder's item rows in the tree and in the
// pane are the folder's items in the vault database, the rows shown before
// keep their order ahead of the new ones, and the folder's row stays the
// one selected.
TEST_F(HalvaranAppSessionTest, ManyItemsAddedFromOutsideAreShownInTheTreeAndThePane) {
    const LONG folder = Number(
        "SELECT folder_id FROM documents WHERE doc_type = 4 AND deleted = 0 GROUP BY folder_id "
        "ORDER BY COUNT(*) DESC LIMIT 1");
    auto itemsInVault = [&] {
        const std::vector<LONG> ids = Numbers(
            "SELECT id FROM documents WHERE doc_type = 4 AND deleted = 0 AND folder_id = " + std::to_string(folder));
        return std::set<LONG>(ids.begin(), ids.end());
    };
    // The ids of the item rows in `records` whose object is in `folder`, in
    // their order.
    auto itemRows = [&](CXTPReportRecords* records) {
        std::vector<LONG> shown;
        for (int index = 0; records && index < records->GetCount(); ++index) {
            auto* record = DYNAMIC_DOWNCAST(CReportRecord, records->GetAt(index));
            RefPtr<CCacheObj> object = record && record->moNode ? record->moNode->moCacheObj : nullptr;
            if (object && object->moInner->meType == ItmObjectType_Item && object->mlGetParentProjectID() == folder)
                shown.push_back(object->moInner->mlID);
        }
        return shown;
    };
    auto asSet = [](const std::vector<LONG>& ids) { return std::set<LONG>(ids.begin(), ids.end()); };
    auto runUntil = [](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            ui_testing::ProcessEventsFor(10);
        }
        return true;
    };

    // The folder's row chosen in the first frame's tree; the pane lists it.
    const std::set<LONG> before = itemsInVault();
    ASSERT_GE(before.size(), 2u);
    ASSERT_TRUE(OpenFolder(folder));
    CItemFolderView* tree = FolderView(first_);
    CXTPReportControl* treeControl = tree->mpoGetReportControl();
    CReportRecord* folderRecord = nullptr;
    ASSERT_EQ(tree->mhSelectPath(cache_->GetFolderPath(Cached(BellquistLib::ItmObjectType_ItemFolder, folder)),
                                 &folderRecord, 1),
              S_OK);
    ASSERT_NE(folderRecord, nullptr);
    treeControl->SetFocusedRow(treeControl->GetRows()->Find(folderRecord), FALSE);
    ui::PumpWaitingMessages();
    auto* pane = dynamic_cast<CMasterView*>(first_->mpoGetActionPaneView());
    ASSERT_NE(pane, nullptr);
    CXTPReportControl* paneControl = pane->mpoGetReportControl();
    auto treeRows = [&] { return itemRows(folderRecord->GetChilds()); };
    auto paneRows = [&] { return itemRows(paneControl->GetRecords()); };
    ASSERT_TRUE(runUntil([&] { return asSet(paneRows()) == before; })) << "the pane lists the folder";
    ASSERT_EQ(asSet(treeRows()), before);
    const std::vector<LONG> treeBefore = treeRows();
    const std::vector<LONG> paneBefore = paneRows();

    // 300 items written in one transaction, as the admin library writes one.
    constexpr int kAdded = 300;
    {
        auto database = vaultadmin::OpenRegisteredVault(kVault);
        const LONG admin = Number("SELECT created_by FROM documents WHERE folder_id = " + std::to_string(folder));
        ASSERT_EQ(database->Begin(), S_OK);
        for (int number = 1; number <= kAdded; ++number) {
            const std::u16string name = winapi::ToUtf16("BULK-" + std::to_string(1000 + number));
            const std::u16string fileName = name + u".<item>";
            std::unique_ptr<vaultdb::Statement> row;
            ASSERT_EQ(database->Prepare("INSERT INTO documents (folder_id, name, name_key, doc_type, latest_version, "
                                        "created_by, created_utc) VALUES (?, ?, ?, 4, 1, ?, 0) RETURNING id",
                                        row),
                      S_OK);
            row->BindInt32(1, folder);
            row->BindText(2, fileName);
            row->BindText(3, vaultdb::FoldKey(fileName));
            row->BindInt32(4, admin);
            ASSERT_EQ(row->Step(), S_OK);
            const LONG item = row->ColumnInt32(0);
            row.reset();
            ASSERT_EQ(
                database->Prepare("INSERT INTO items (document_id, item_number, item_name) VALUES (?, ?, ?)", row),
                S_OK);
            row->BindInt32(1, item);
            row->BindText(2, name);
            row->BindText(3, name);
            ASSERT_TRUE(SUCCEEDED(row->Step()));
            row.reset();
            ASSERT_EQ(database->Prepare("INSERT INTO document_versions (document_id, version, modified_utc, comment, "
                                        "user_id) VALUES (?, 1, 0, 'Item version', ?)",
                                        row),
                      S_OK);
            row->BindInt32(1, item);
            row->BindInt32(2, admin);
            ASSERT_TRUE(SUCCEEDED(row->Step()));
        }
        ASSERT_EQ(database->Commit(), S_OK);
    }
    const std::set<LONG> added = itemsInVault();
    ASSERT_EQ(added.size(), before.size() + kAdded);
    halvaran_->mvPostVaultEvent(kVault, folder);

    EXPECT_TRUE(runUntil([&] { return asSet(treeRows()) == added && asSet(paneRows()) == added; }))
        << "every item's row is shown, once";
    const std::vector<LONG> treeAfter = treeRows();
    const std::vector<LONG> paneAfter = paneRows();
    EXPECT_EQ(treeAfter.size(), added.size());
    EXPECT_EQ(paneAfter.size(), added.size());
    // The rows shown before keep their order ahead of the new ones.
    EXPECT_EQ(std::vector<LONG>(treeAfter.begin(), treeAfter.begin() + treeBefore.size()), treeBefore);
    EXPECT_EQ(std::vector<LONG>(paneAfter.begin(), paneAfter.begin() + paneBefore.size()), paneBefore);
    ASSERT_EQ(treeControl->GetSelectedRows()->GetCount(), 1);
    EXPECT_EQ(treeControl->GetSelectedRows()->GetAt(0)->GetRecord(), folderRecord);
}

// The rows under an item's row in the first frame's action pane: the ids of
// the item rows below it.
std::set<LONG> ItemRowsUnder(CXTPReportRecord* record) {
    std::set<LONG> ids;
    for (int index = 0; record && record->HasChildren() && index < record->GetChilds()->GetCount(); ++index) {
        auto* child = DYNAMIC_DOWNCAST(CReportRecord, record->GetChilds()->GetAt(index));
        if (child && child->moNode && child->moNode->moCacheObj &&
            child->moNode->moCacheObj->moInner->meType == ItmObjectType_Item)
            ids.insert(child->moNode->moCacheObj->moInner->mlID);
    }
    return ids;
}

// An assembly checked out, its file changed and checked in with a comment,
// each command run as the action pane's menu runs it, while the pane shows
// the assembly's row opened on its links and its BOM items were opened
// before under their own folders (so the cache knows them with their links
// and folders). After the check-in the row still shows every item the vault
// links to the assembly, and each of those rows its files.
TEST_F(HalvaranAppSessionTest, CheckInKeepsTheRowsOfTheItemsLinks) {
    const LONG assembly = DocumentId(u"ITM-00010.<item>");
    ASSERT_NE(assembly, 0);
    const std::string childrenOf = "SELECT child_id FROM links WHERE child_type = 4 AND parent_id = ";
    const std::vector<LONG> linked = Numbers(childrenOf + std::to_string(assembly));
    const std::set<LONG> bom(linked.begin(), linked.end());
    ASSERT_GE(bom.size(), 2u);
    auto filesOf = [&](LONG item) {
        const std::vector<LONG> ids =
            Numbers("SELECT child_id FROM links WHERE child_type = 6 AND parent_id = " + std::to_string(item));
        return std::set<LONG>(ids.begin(), ids.end());
    };
    // Each BOM item's row opened in its own folder: its links loaded.
    for (LONG item : bom) {
        ASSERT_TRUE(OpenFolder(FolderOf(item)));
        RefPtr<CCacheObj> cached = Cached(ItmObjectType_Item, item);
        ASSERT_TRUE(cached) << "item " << item;
        std::vector<RefPtr<CCacheObj>> links;
        ASSERT_GE(ExpandCacheObject(node_, NodeOf(cached), cache_, links), 0) << "item " << item;
    }

    // The assembly's folder chosen in the tree; the pane lists it.
    const LONG folder = FolderOf(assembly);
    ASSERT_TRUE(OpenFolder(folder));
    CItemFolderView* tree = FolderView(first_);
    CReportRecord* folderRecord = nullptr;
    ASSERT_EQ(tree->mhSelectPath(cache_->GetFolderPath(Cached(BellquistLib::ItmObjectType_ItemFolder, folder)),
                                 &folderRecord, 1),
              S_OK);
    ASSERT_NE(folderRecord, nullptr);
    tree->mpoGetReportControl()->SetFocusedRow(tree->mpoGetReportControl()->GetRows()->Find(folderRecord), FALSE);
    ui::PumpWaitingMessages();
    auto* pane = dynamic_cast<CMasterView*>(first_->mpoGetActionPaneView());
    ASSERT_NE(pane, nullptr);
    CXTPReportControl* control = pane->mpoGetReportControl();
    // The assembly's row in the pane (the record stays through a refresh).
    auto assemblyRecord = [&]() -> CReportRecord* {
        CXTPReportRecords* records = control->GetRecords();
        for (int index = 0; index < records->GetCount(); ++index) {
            auto* record = DYNAMIC_DOWNCAST(CReportRecord, records->GetAt(index));
            if (record && record->moNode && record->moNode->moCacheObj &&
                record->moNode->moCacheObj->moInner->meType == ItmObjectType_Item &&
                record->moNode->moCacheObj->moInner->mlID == assembly)
                return record;
        }
        return nullptr;
    };
    CReportRecord* record = assemblyRecord();
    ASSERT_NE(record, nullptr) << "the pane lists the assembly's folder";
    CXTPReportRow* row = control->GetRows()->Find(record);
    ASSERT_NE(row, nullptr);
    row->SetExpanded(TRUE);
    ui::PumpWaitingMessages();
    ASSERT_EQ(ItemRowsUnder(record), bom);
    // Each BOM item's row opened too.
    for (int index = 0; index < record->GetChilds()->GetCount(); ++index)
        if (CXTPReportRow* child = control->GetRows()->Find(record->GetChilds()->GetAt(index)))
            child->SetExpanded(TRUE);
    ui::PumpWaitingMessages();
    auto fileRowsUnder = [&](LONG item) {
        std::set<LONG> ids;
        for (int index = 0; index < record->GetChilds()->GetCount(); ++index) {
            auto* child = DYNAMIC_DOWNCAST(CReportRecord, record->GetChilds()->GetAt(index));
            if (!child || !child->moNode || child->moNode->moCacheObj->moInner->mlID != item) continue;
            for (int below = 0; child->HasChildren() && below < child->GetChilds()->GetCount(); ++below) {
                auto* file = DYNAMIC_DOWNCAST(CReportRecord, child->GetChilds()->GetAt(below));
                if (file && file->moNode && file->moNode->moCacheObj->moInner->meType == ItmObjectType_File)
                    ids.insert(file->moNode->moCacheObj->moInner->mlID);
            }
        }
        return ids;
    };
    for (LONG item : bom) ASSERT_EQ(fileRowsUnder(item), filesOf(item)) << "item " << item;

    // Checked out, as the pane's menu runs it: the vault's question confirmed.
    auto selectAssembly = [&] {
        CXTPReportRow* shown = control->GetRows()->Find(assemblyRecord());
        ASSERT_NE(shown, nullptr);
        control->GetSelectedRows()->Select(shown);
        control->SetFocusedRow(shown, FALSE);
    };
    selectAssembly();
    prompter_.AnswerMessageBox(IDOK);
    ASSERT_EQ(pane->mhOnItemCommand(kCmdCheckOut), S_OK);
    ui::PumpWaitingMessages();
    ASSERT_EQ(LockHolder(assembly), aliceId_);

    // Its assembly file changed in the view folder, then checked in with a
    // comment.
    const LONG file = Number("SELECT child_id FROM links WHERE child_type = 6 AND link_type = 1 AND parent_id = " +
                             std::to_string(assembly));
    const std::string fileName = [&] {
        auto database = vaultadmin::OpenRegisteredVault(kVault);
        std::unique_ptr<vaultdb::Statement> name;
        EXPECT_EQ(database->Prepare("SELECT name FROM documents WHERE id = " + std::to_string(file), name), S_OK);
        return name && name->Step() == S_OK ? winapi::ToUtf8(name->ColumnText(0)) : std::string();
    }();
    std::filesystem::path local;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ViewFolderOf(vault_)))
        if (entry.is_regular_file() && entry.path().filename() == fileName) local = entry.path();
    ASSERT_FALSE(local.empty()) << fileName << " in the view folder";
    std::ofstream(local, std::ios::app) << "shaft seat widened\n";
    prompter_.DriveDialog(castavy::kDialogName, [](ui::PromptedDialog& dialog) {
        EXPECT_TRUE(dialog.SetControlText(castavy::IDC_CASTAVY_COMMENT, u"Shaft seat widened"));
        EXPECT_TRUE(dialog.PressButton(IDOK));
    });
    selectAssembly();
    ASSERT_EQ(pane->mhOnItemCommand(kCmdCheckIn), S_OK);
    ui::PumpWaitingMessages();
    ASSERT_EQ(LockHolder(assembly), 0);

    // The vault still links the same items and files; the rows show them.
    const std::vector<LONG> after = Numbers(childrenOf + std::to_string(assembly));
    ASSERT_EQ(std::set<LONG>(after.begin(), after.end()), bom);
    record = assemblyRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(ItemRowsUnder(record), bom);
    for (LONG item : bom) EXPECT_EQ(fileRowsUnder(item), filesOf(item)) << "item " << item;
}

// The view and notification servers wait until the first window has been
// painted: InitInstance returns without them. Once painted, the program is
// connected all the same: another program's reset of the vault reaches it,
// and the vault, logged in to, is logged out.
TEST_F(HalvaranAppSessionTest, TheViewServerIsConnectedOnceTheFirstWindowHasBeenPainted) {
    EXPECT_FALSE(viewServerAtStart_) << "the first window does not wait for the view server";
    bool painted = false;
    gvRunAfterFirstPaint(first_->m_hWnd, [&] { painted = true; });
    ASSERT_TRUE(RunUntil([&] { return painted; }));
    EXPECT_TRUE(halvaran_->mbViewServerConnected());

    ASSERT_TRUE(node_->mbIsLoggedIn());
    testsupport::ChildProcess other(testsupport::SiblingProgram("vault_change_child"),
                                    {"reset", winapi::ToUtf8(kVault)});
    ASSERT_EQ(other.Wait(std::chrono::seconds(60)), 0);
    EXPECT_TRUE(RunUntil([&] { return !node_->mbIsLoggedIn(); })) << "the reset reached the program";
}

// File > New Halvaran: the update step enables it in a frame's File menu,
// and choosing it opens one more frame, with a document of its own that no
// vault was chosen for.
TEST_F(HalvaranAppSessionTest, NewFrameIsEnabledInTheFileMenuAndOpensAFrameOfItsOwn) {
    HMENU file = GetSubMenu(first_->GetMenu(), 0);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(GetMenuState(file, kCmdFileNew, MF_BYCOMMAND), static_cast<UINT>(-1));
    SendMessageW(first_->m_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), MAKELPARAM(0, 0));
    EXPECT_EQ(GetMenuState(file, kCmdFileNew, MF_BYCOMMAND) & MF_GRAYED, 0u);

    SendMessageW(first_->m_hWnd, WM_COMMAND, kCmdFileNew, 0);
    ui::PumpWaitingMessages();
    const std::vector<CMainFrame*> frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_NE(frames[1], nullptr);
    EXPECT_NE(frames[1], first_);
    EXPECT_TRUE(IsWindowVisible(frames[1]->m_hWnd));
    auto* document = dynamic_cast<CHalvaranDoc*>(frames[1]->GetActiveDocument());
    ASSERT_NE(document, nullptr);
    EXPECT_NE(document, first_->GetActiveDocument());
    EXPECT_EQ(document->mpoGetCurrentVault(), nullptr);
    EXPECT_EQ(document->moVaultManager, app_->vaults) << "the one vault list of the process";
}

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A FIFO in place of a file the start reads - the action pane's column file,
// the user's registry hive - never holds the start: an open of a FIFO for
// reading waits for a writer, for ever. The column file is left alone and the
// columns keep their defaults; the hive is set aside as damaged.
TEST_F(HalvaranAppSessionTest, AFifoInPlaceOfASettingsFileNeverHoldsTheStart) {
    End();
    // The action pane's column file, where the pane reads it.
    std::u16string columns = SettingsLight().goGetLocation(kAppDataDirectory) + u"ActionPaneColumnStates.dat";
    for (size_t at = columns.find(u"\\\\"); at != std::u16string::npos; at = columns.find(u"\\\\", at))
        columns.erase(at, 1);
    const std::string columnFile = winapi::ToPosixPath(columns);
    std::filesystem::remove(columnFile);
    ASSERT_EQ(::mkfifo(columnFile.c_str(), 0600), 0) << columnFile;
    Start();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(IsWindowVisible(first_->m_hWnd));
    End();

    const std::filesystem::path hive = winapi::UserHivePath();
    testsupport::ReplaceHiveFileByFifo(hive);
    prompter_.AnswerMessageBox(IDOK, [&](const ui::MessageBoxQuestion& question) {
        EXPECT_NE(question.text.find(u"Your settings could not be read"), std::u16string::npos);
        EXPECT_NE(question.text.find(winapi::ToUtf16(hive.string() + ".damaged")), std::u16string::npos);
    });
    Start();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(IsWindowVisible(first_->m_hWnd));
    EXPECT_EQ(prompter_.PendingAnswers(), 0u);
    struct stat status {};
    ASSERT_EQ(::lstat((hive.string() + ".damaged").c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// A damaged hive met at the start - the user's cut in half or random bytes,
// the machine's cut in half - is set aside beside itself with its bytes, a
// fresh one takes its place, a log line says so, and the user is told once
// over the main window: an error for the machine's, whose registered vaults
// and servers are lost. The next start says nothing.
TEST_F(HalvaranAppSessionTest, ADamagedHiveAtTheStartIsSetAsideAndTheUserToldOnce) {
    const std::filesystem::path userHive = winapi::UserHivePath();
    const std::filesystem::path machineHive = winapi::MachineHivePath();
    const std::string userText = FileBytes(userHive);
    const std::string machineText = FileBytes(machineHive);
    ASSERT_GT(userText.size(), 40u);
    ASSERT_GT(machineText.size(), 40u);
    struct Case {
        const char* label;
        std::filesystem::path hive;
        std::string bytes;
        std::string aside;
        const char16_t* says;
        UINT icon;
    };
    std::string random(4096, '\0');
    for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 2654435761u) >> 13);
    // The machine's last: its loss unregisters every server of the session.
    const Case cases[] = {
        {"the user's hive cut in half", userHive, userText.substr(0, userText.size() / 2),
         userHive.string() + ".damaged", u"Your settings could not be read", MB_ICONWARNING},
        {"the user's hive of random bytes", userHive, random, userHive.string() + ".damaged-2",
         u"Your settings could not be read", MB_ICONWARNING},
        {"the machine's hive cut in half", machineHive, machineText.substr(0, machineText.size() / 2),
         machineHive.string() + ".damaged", u"must be registered again", MB_ICONERROR},
    };
    for (const Case& c : cases) {
        End();
        testsupport::ReplaceHiveFile(c.hive, c.bytes);
        testsupport::LogCapture log;
        prompter_.AnswerMessageBox(IDOK, [&](const ui::MessageBoxQuestion& question) {
            EXPECT_NE(question.text.find(c.says), std::u16string::npos) << c.label;
            EXPECT_NE(question.text.find(winapi::ToUtf16(c.aside)), std::u16string::npos) << c.label;
            EXPECT_EQ(question.style & MB_ICONMASK, c.icon) << c.label;
            EXPECT_NE(question.owner, nullptr) << c.label << ": over the main window";
        });
        Start();
        ASSERT_FALSE(HasFatalFailure()) << c.label;
        EXPECT_EQ(prompter_.PendingAnswers(), 0u) << c.label << ": the user is told";
        EXPECT_EQ(FileBytes(c.aside), c.bytes) << c.label << ": the damaged bytes are kept";
        // A fresh hive in its place: none yet (made at its first write), or
        // one the program wrote.
        const std::string fresh = FileBytes(c.hive);
        EXPECT_TRUE(fresh.empty() || fresh.rfind("# registry hive 1\n", 0) == 0) << c.label << ": " << fresh;
        bool logged = false;
        for (const std::string& line : log.Messages())
            logged = logged || line.find("set aside as " + c.aside) != std::string::npos;
        EXPECT_TRUE(logged) << c.label;

        // Told once: the next start asks nothing (the prompter fails on any
        // question it was not given an answer for).
        End();
        Start();
        ASSERT_FALSE(HasFatalFailure()) << c.label;
        EXPECT_EQ(prompter_.AskedMessageBoxes().size(), static_cast<size_t>(&c - cases + 1)) << c.label;
    }
}

// The view a payload lands in, for the payload's target only.
class TargetView final : public MasterViewLink {
public:
    CXTPReportControl* mpoGetReportControl() const override { return nullptr; }
    CHalvaranDoc* mpoGetDocument() const override { return nullptr; }
    HWND mhGetWindow() const override { return nullptr; }
    bool mbIsActionPane() const override { return true; }
    RefPtr<CTreeNode> mpoGetShownNode() const override { return nullptr; }
    HRESULT mhSelectPath(const CString&, CReportRecord**, UINT) override { return E_NOTIMPL; }
};

// The payload a cut, copy or drag published, replaced: whoever still holds
// it (a paste that used it up, a drop) finds it empty. Published again, the
// same payload is kept whole.
TEST(HalvaranAppPayloadTest, TheReplacedPayloadIsEmptiedForEveryHolder) {
    ui_testing::EnsureApplication();
    std::unique_ptr<CWinApp> app = gpoMakeHalvaranApp();
    ASSERT_EQ(GetApplicationPayload(), dynamic_cast<ApplicationPayload*>(app.get()));

    TargetView view;
    std::unique_ptr<CReportRecord, void (*)(CReportRecord*)> target(
        new CReportRecord(), [](CReportRecord* record) { record->InternalRelease(); });
    RefPtr<CDragDropContainer> held(new CDragDropContainer(std::vector<std::u16string>{u"/tmp/a.part", u"/tmp/b.part"},
                                                           kPayloadFiles, target.get(), &view));
    ASSERT_EQ(held->mlKindFlags, static_cast<DWORD>(kHoldsPathsOnly));
    ASSERT_EQ(held->mlTargetViewKind, 2);
    // A node, as a payload of rows holds, and a paste under way.
    RefPtr<CCacheObjInner> inner(new CCacheObjInner(nullptr, ItmObjectType_Item, 7, nullptr, u"Pump"));
    held->moNodes.push_back(RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>(new CCacheObj(inner)))));
    held->mlSourceViewKind = 1;
    held->mlPasteMark = 8;

    gvSetClipboardContainer(held);
    gvSetClipboardContainer(held);
    EXPECT_EQ(held->mlOperation, kPayloadFiles) << "published again: kept";
    EXPECT_EQ(held->moPaths.size(), 2u);

    RefPtr<CDragDropContainer> next(
        new CDragDropContainer(std::vector<std::u16string>{u"/tmp/c.part"}, kPayloadFiles, nullptr, nullptr));
    gvSetClipboardContainer(next);
    EXPECT_EQ(GetClipboardContainer(), next);
    EXPECT_EQ(held->mlOperation, kPayloadNone);
    EXPECT_EQ(held->mlSourceViewKind, 0);
    EXPECT_EQ(held->mlTargetViewKind, 0);
    EXPECT_TRUE(held->moNodes.empty());
    EXPECT_TRUE(held->moPaths.empty());
    EXPECT_EQ(held->mpoTargetRecord, nullptr);
    EXPECT_EQ(held->mpoTargetView, nullptr);
    EXPECT_EQ(held->mlKindFlags, static_cast<DWORD>(kKindFlagsNotComputed));
    EXPECT_EQ(held->mlPasteMark, 0);
    EXPECT_EQ(next->moPaths.size(), 1u) << "the new payload is whole";

    // Emptied to nothing: the last payload goes empty too.
    gvSetClipboardContainer(nullptr);
    EXPECT_EQ(GetClipboardContainer(), nullptr);
    EXPECT_TRUE(next->moPaths.empty());
    EXPECT_EQ(next->mlOperation, kPayloadNone);
}

// Check Out and Undo Check Out of a folder's items from the first frame's
// views, stopped part way: by the progress window's Cancel button, or
// by a close of the frame, which asks whether the command stops.
class CommandCancelSessionTest : public HalvaranAppSessionTest {
protected:
    // The frame logs in to the vault at its first touch of it, as in the
    // program: the item server's change events then carry the program's
    // own view-server registration, and the program leaves them to the
    // refresh of the command that made them.
    CommandCancelSessionTest() { attachInSetUp_ = false; }

    void SetUp() override {
        HalvaranAppSessionTest::SetUp();
        if (HasFatalFailure()) return;
        folder_ = Number(
            "SELECT folder_id FROM documents WHERE doc_type = 4 AND deleted = 0 AND id NOT IN "
            "(SELECT document_id FROM locks) GROUP BY folder_id ORDER BY COUNT(*) DESC LIMIT 1");
        items_ = Numbers(
            "SELECT id FROM documents WHERE doc_type = 4 AND deleted = 0 AND id NOT IN (SELECT document_id FROM "
            "locks) AND folder_id = " +
            std::to_string(folder_));
        ASSERT_GE(items_.size(), 8u);
        ExpectLoginDialog();
        first_->mvSelectItems(FolderPath(folder_), {items_.begin(), items_.end()});
        ui::PumpWaitingMessages();
        ASSERT_NE(Pane(), nullptr);
        ASSERT_EQ(SelectedInPane(), All());
    }
    // The path of an item folder as the item server gives it: in the vault's
    // view folder, its vault path ("\\<items>\\A\\") after it.
    std::u16string FolderPath(LONG folder) {
        std::u16string root = node_->moRootPath;
        while (!root.empty() && root.back() == u'\\') root.pop_back();
        auto database = vaultadmin::OpenRegisteredVault(kVault);
        std::unique_ptr<vaultdb::Statement> row;
        EXPECT_EQ(database->Prepare("SELECT vault_path FROM folders WHERE id = " + std::to_string(folder), row), S_OK);
        if (!row || row->Step() != S_OK) return {};
        return root + row->ColumnText(0);
    }
    CActionPaneView* Pane() const {
        return first_ ? dynamic_cast<CActionPaneView*>(first_->mpoGetActionPaneView()) : nullptr;
    }
    static const CCacheObjInner* ItemOf(CXTPReportRow* row) {
        auto* record = row ? DYNAMIC_DOWNCAST(CReportRecord, row->GetRecord()) : nullptr;
        const CCacheObjInner* object = record && record->moNode && record->moNode->moCacheObj
                                           ? record->moNode->moCacheObj->moInner.get()
                                           : nullptr;
        return object && object->meType == ItmObjectType_Item ? object : nullptr;
    }
    std::set<LONG> SelectedInPane() const {
        std::set<LONG> ids;
        CXTPReportSelectedRows* rows = Pane()->mpoGetReportControl()->GetSelectedRows();
        for (int index = 0; index < rows->GetCount(); ++index)
            if (const CCacheObjInner* item = ItemOf(rows->GetAt(index))) ids.insert(item->mlID);
        return ids;
    }
    // The folder's items whose pane row shows them checked out.
    std::set<LONG> CheckedOutInRows() const {
        std::set<LONG> ids;
        CXTPReportControl* control = Pane()->mpoGetReportControl();
        CXTPReportColumn* column = control->GetColumns()->Find(kPaneColumnCheckedOutBy);
        EXPECT_TRUE(column);
        if (!column) return ids;
        const std::set<LONG> wanted = All();
        CXTPReportRows* rows = control->GetRows();
        for (int index = 0; index < rows->GetCount(); ++index) {
            const CCacheObjInner* item = ItemOf(rows->GetAt(index));
            if (!item || !wanted.contains(item->mlID)) continue;
            CXTPReportRecordItem* cell = rows->GetAt(index)->GetRecord()->GetItem(column);
            if (cell && !cell->GetCaption(column).IsEmpty()) ids.insert(item->mlID);
        }
        return ids;
    }
    // The folder's items checked out, as the vault holds them.
    std::set<LONG> CheckedOutInVault() {
        std::set<LONG> ids;
        for (LONG id : items_)
            if (LockHolder(id) != 0) ids.insert(id);
        return ids;
    }
    std::set<LONG> All() const { return {items_.begin(), items_.end()}; }

    // The command as the menu runs it in `view` (the action pane when null).
    // `atStep` is called once, with the progress window, as soon as its bar
    // passed as many steps as half the folder's items: the user acts part
    // way.
    HRESULT RunWatched(UINT id, const std::function<void(QWidget*)>& atStep, CMasterView* view = nullptr) {
        const int mark = static_cast<int>(items_.size() / 2);
        bool done = false;
        QTimer watcher;
        watcher.setInterval(0);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::allWidgets()) {
                auto* bar = qobject_cast<QProgressBar*>(widget);
                if (done || !bar || !bar->isVisible() || bar->maximum() <= mark || bar->value() < mark) continue;
                done = true;
                atStep(bar->window());
            }
        });
        watcher.start();
        const HRESULT hr = (view ? view : Pane())->mhOnItemCommand(id);
        watcher.stop();
        EXPECT_TRUE(done) << "the command showed its progress";
        return hr;
    }
    // The user's click on the Cancel button of the progress window `window`.
    static void PressCancel(QWidget* window) {
        QPushButton* cancel = nullptr;
        for (QPushButton* button : window->findChildren<QPushButton*>())
            if (button->window() == window && button->isVisible() && button->text() == QStringLiteral("Cancel"))
                cancel = button;
        ASSERT_TRUE(cancel) << "the progress window has a Cancel button";
        cancel->click();
    }

    // The vault's question naming the files, and the undo's confirmation.
    void ConfirmCheckOut() { prompter_.AnswerMessageBox(IDOK); }
    void ConfirmUndo() {
        prompter_.DriveDialog(castavy::kDialogName,
                              [](ui::PromptedDialog& dialog) { EXPECT_TRUE(dialog.PressButton(IDOK)); });
    }

    // Check Out run from `view` and cancelled part way, the rest checked out,
    // then Undo Check Out run from `view` and cancelled part way: after
    // each, the pane's rows show what the vault holds.
    void CancelCheckOutAndUndo(CMasterView* view) {
        ConfirmCheckOut();
        EXPECT_EQ(RunWatched(kCmdCheckOut, PressCancel, view), E_OXN_CANCELLED_BY_USER);
        ui::PumpWaitingMessages();
        std::set<LONG> locked = CheckedOutInVault();
        EXPECT_FALSE(locked.empty()) << "the check-out ran part way";
        EXPECT_LT(locked.size(), items_.size()) << "the check-out stopped";
        EXPECT_EQ(CheckedOutInRows(), locked);
        EXPECT_EQ(SelectedInPane(), All());

        // The rest checked out on the items' rows.
        ConfirmCheckOut();
        EXPECT_EQ(Pane()->mhOnItemCommand(kCmdCheckOut), S_OK);
        ui::PumpWaitingMessages();
        ASSERT_EQ(CheckedOutInVault(), All());
        EXPECT_EQ(CheckedOutInRows(), All());

        ConfirmUndo();
        EXPECT_EQ(RunWatched(kCmdUndoCheckOut, PressCancel, view), E_OXN_CANCELLED_BY_USER);
        ui::PumpWaitingMessages();
        locked = CheckedOutInVault();
        EXPECT_FALSE(locked.empty()) << "the undo stopped";
        EXPECT_LT(locked.size(), items_.size()) << "the undo ran part way";
        EXPECT_EQ(CheckedOutInRows(), locked);
        EXPECT_EQ(SelectedInPane(), All());
    }

    // Check Out with the frame closed part way, the close's question
    // answered `answer`: the frame outlives the command and closes once it
    // returned. The command's result.
    HRESULT CloseDuringCheckOut(int answer) {
        HWND frame = first_->GetSafeHwnd();
        ConfirmCheckOut();
        prompter_.AnswerMessageBox(answer, [](const ui::MessageBoxQuestion& question) {
            EXPECT_EQ(question.text, u"Cancel the running command?");
            EXPECT_EQ(question.style & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
        });
        const HRESULT hr = RunWatched(kCmdCheckOut, [&](QWidget*) { PostMessageW(frame, WM_CLOSE, 0, 0); });
        EXPECT_TRUE(IsWindow(frame)) << "the frame outlives the command";
        ui::PumpWaitingMessages();
        EXPECT_FALSE(IsWindow(frame)) << "then it closes";
        return hr;
    }

    LONG folder_ = 0;
    std::vector<LONG> items_;
};

// A check-out or an undo of check-outs cancelled in its progress window did
// the items it reached: the pane's rows show checked out exactly what the
// vault holds checked out, and its selection stays - whether the command
// ran on the items' rows in the pane or on their folder's row in the tree.
TEST_F(CommandCancelSessionTest, ACancelledCheckOutOrUndoOfItemsShowsWhatItDid) { CancelCheckOutAndUndo(Pane()); }

TEST_F(CommandCancelSessionTest, ACancelledCheckOutOrUndoOfAFolderShowsWhatItDid) {
    CancelCheckOutAndUndo(FolderView(first_));
}

// No lets the command run to its end, and the frame closes then.
TEST_F(CommandCancelSessionTest, AFrameClosedDuringACommandLetsItRunOnWhenTheUserSaysNo) {
    EXPECT_EQ(CloseDuringCheckOut(IDNO), S_OK);
    EXPECT_EQ(CheckedOutInVault(), All()) << "the check-out ran to its end";
}

// Yes stops the command as its Cancel button does, and the frame closes
// once the command has returned.
TEST_F(CommandCancelSessionTest, AFrameClosedDuringACommandStopsItWhenTheUserSaysYes) {
    EXPECT_EQ(CloseDuringCheckOut(IDYES), E_OXN_CANCELLED_BY_USER);
    const std::set<LONG> locked = CheckedOutInVault();
    EXPECT_FALSE(locked.empty());
    EXPECT_LT(locked.size(), items_.size()) << "the check-out stopped";
}

}  // namespace
