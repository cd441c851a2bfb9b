// The new item commands on the demo vault, run by the dispatcher on the
// action pane as the user runs them: New Item From File with the file
// picker and the item generation server's file-reference dialog, and New
// Item in the current folder. The vault's database says what was made.
#include "explorer/views/new_item_commands.h"

#include "explorer/interaction/application_payload.h"
#include "explorer/interaction/master_view_link.h"

#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"

#include "explorer/document/report_record.h"

#include "explorer_testing/command_windows.h"
#include "explorer_testing/demo_document.h"
#include "explorer_testing/payload_application.h"
#include "explorer_testing/report_test_view.h"

#include "castavy/dialog_script.h"
#include "com/bstr.h"
#include "explorer/data/item_data_loading.h"
#include "com_testing/register_server.h"
#include "common/error_codes.h"
#include "ui/framework/create_context.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/toolkit/report/report_columns.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "ui/window.h"
#include "vaultadmin/demo_seeding.h"
#include "winapi/path_mapping.h"
#include "winapi/text.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace BellquistLib;

namespace {

constexpr char16_t kFolder[] = u"\\<items>\\Purchased\\";
constexpr char16_t kItem[] = u"ITM-00004.<item>";
constexpr char16_t kPart[] = u"P-00004.zvkprt";

// The file picker the question makes (as the default prompter shows it:
// Qt's file dialog with the question's title, folder and types), for the
// documentation.
void SavePickerPicture(const ui::FileQuestion& question, const std::u16string& shownFolder) {
    QStringList filters;
    const QStringList parts = QString::fromStdU16String(question.filter).split(u'|', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(parts[i].section(u'(', 0, 0).trimmed(),
                                                 QString(parts[i + 1]).replace(u';', u' '));
    QFileDialog dialog(nullptr, QString::fromStdU16String(question.title),
                       QString::fromStdU16String(question.initialFolder));
    dialog.setNameFilters(filters);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.resize(760, 440);
    // The user has gone to the folder of the files; the picture waits for
    // its listing.
    auto* model = dialog.findChild<QFileSystemModel*>();
    QEventLoop listed;
    if (model) QObject::connect(model, &QFileSystemModel::directoryLoaded, &listed, &QEventLoop::quit);
    dialog.setDirectory(QString::fromStdU16String(shownFolder));
    if (model) listed.exec();
    QCoreApplication::processEvents();
    const QImage shot = dialog.grab().toImage();
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("file_picker.png"));
    EXPECT_TRUE(shot.save(path));
    std::cout << "file picker: " << path.toStdString() << std::endl;
}

class NewItemSessionTest : public explorer_testing::DemoDocumentTest {
protected:
    // The cases share one seeded vault, put back before each.
    static void SetUpTestSuite() { SeedOncePerSuite(); }
    static void TearDownTestSuite() { DropSuiteSeed(); }
    // The application keeps the clipboard's payload; the document is attached
    // to the vault in the base's set-up.
    std::unique_ptr<explorer_testing::FakeApplication> MakeApplication() override {
        return std::make_unique<explorer_testing::PayloadApplication>();
    }

    void SetUp() override {
        DemoDocumentTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char16_t* server : {u"Hastrel.dll", u"Coravent.dll"})
            ASSERT_EQ(com_testing::RegisterServerLibrary(server), S_OK);
        doc_->mvSetCurrentVault(vault_.viewId);
        windows_ = std::make_unique<explorer_testing::ReportTestWindows>(doc_.get());
        ASSERT_TRUE(windows_->pane);
        frame_ = windows_->frame;
        folderView_ = windows_->folderView;
        pane_ = windows_->pane;
        folderView_->vault = pane_->vault = node_;
        gvInstallNewItemCommands();

        folderId_ = Number("SELECT id FROM folders WHERE vault_path = ?", kFolder);
        folder_ = OpenFolder(folderId_);
        ASSERT_TRUE(folder_);
        folderView_->Show({new CReportRecord(folder_, doc_.get())}, 1);
    }
    void TearDown() override {
        gvSetClipboardContainer(nullptr);
        for (CommandHandler family : {CommandHandler::kNewItem, CommandHandler::kNewItemFromFile})
            gvSetItemCommandHandler(family, nullptr);
        windows_.reset();
        folder_ = nullptr;
        DemoDocumentTest::TearDown();
    }

    HRESULT Run(UINT id) {
        ItmMenuContext context(static_cast<LONG>(id));
        return CCommandManager(pane_, &context).ExecuteCommand();
    }
    RefPtr<CTreeNode> ItemNode(const std::u16string& name) {
        const LONG id = DocumentId(name);
        if (!OpenFolder(FolderOf(id))) return {};
        const RefPtr<CCacheObj> cached = Cached(ItmObjectType_Item, id);
        return cached ? NodeOf(cached) : RefPtr<CTreeNode>();
    }
    // The items of the folder in the vault.
    std::set<LONG> ItemsOfFolder() {
        const std::vector<LONG> ids = Numbers(
            "SELECT id FROM documents WHERE doc_type = 4 AND deleted = 0 AND "
            "folder_id = " +
            std::to_string(folderId_));
        return {ids.begin(), ids.end()};
    }
    // The gearbox's files as a get leaves them in the view folder; the
    // assembly's local path.
    std::u16string GearboxAssembly() {
        std::u16string assembly;
        for (const char16_t* name : {vaultadmin::kDemoGearboxAssembly, vaultadmin::kDemoGearboxSubAssembly,
                                     u"GB-1100 Housing.zvkprt", u"GB-1200 Shaft.zvkprt"}) {
            std::u16string relative = std::u16string(vaultadmin::kDemoGearboxFolder).substr(1) + name;
            for (char16_t& c : relative)
                if (c == u'\\') c = u'/';
            const std::filesystem::path file =
                std::filesystem::path(winapi::ToPosixPath(node_->moRootPath)) / winapi::ToUtf8(relative);
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file) << "gearbox file\n";
            if (assembly.empty()) assembly = winapi::FromPosixPath(file.string());
        }
        return assembly;
    }
    // New Item From File run with the gearbox's assembly picked and the
    // generation dialog confirmed: the items it made in the folder, and the
    // one selection the frame was asked for (the folder and those items).
    void ExpectItemsGeneratedFromTheGearboxAndSelected() {
        const std::set<LONG> before = ItemsOfFolder();
        prompter_.ChooseFiles({GearboxAssembly()});
        prompter_.DriveDialog(castavy::kDialogName,
                              [](ui::PromptedDialog& dialog) { EXPECT_TRUE(dialog.PressButton(IDOK)); });
        EXPECT_EQ(Run(kCmdNewItemFromFile), S_OK);
        ExpectTheFrameSelectsTheItemsMadeSince(before);
    }
    // Items were made in the folder since `before`, and the frame was asked
    // once to select exactly them in it.
    void ExpectTheFrameSelectsTheItemsMadeSince(const std::set<LONG>& before) {
        std::set<LONG> made;
        for (LONG id : ItemsOfFolder())
            if (!before.contains(id)) made.insert(id);
        EXPECT_FALSE(made.empty());
        ASSERT_EQ(frame_->selections.size(), 1u);
        EXPECT_EQ(frame_->selections.front().first, FolderPath());
        EXPECT_EQ(frame_->selections.front().second, made);
    }
    std::u16string GearboxFolder() {
        return winapi::FromPosixPath(
            (std::filesystem::path(winapi::ToPosixPath(node_->moRootPath)) / "Projects" / "Gearbox").string());
    }
    std::u16string FolderPath() {
        BSTR path = nullptr;
        EXPECT_EQ(folder_->moCacheObj->moInner->mpoItem->get_Path(&path), S_OK);
        std::u16string text = com::BstrText(path);
        SysFreeString(path);
        return text;
    }

    std::unique_ptr<explorer_testing::ReportTestWindows> windows_;
    command_testing::RecordingFrame* frame_ = nullptr;  // the windows'
    explorer_testing::FolderReportView* folderView_ = nullptr;
    explorer_testing::PaneReportView* pane_ = nullptr;
    LONG folderId_ = 0;
    RefPtr<CTreeNode> folder_;
};

// With nothing selected in the action pane, the files picked generate items
// into the folder the folder view shows; the folder view then shows that
// folder with exactly the new items selected. The user's pending copy stays
// published.
TEST_F(NewItemSessionTest, ItemsGeneratedFromPickedFilesGoIntoTheCurrentFolderAndAreSelected) {
    RefPtr<CDragDropContainer> pending(
        new CDragDropContainer(static_cast<CXTPReportSelectedRows*>(nullptr), kPayloadCopy, nullptr));
    gvSetClipboardContainer(pending);
    const std::u16string assembly = GearboxAssembly();
    const std::set<LONG> before = ItemsOfFolder();

    prompter_.ChooseFiles({assembly}, [&](const ui::FileQuestion& question) {
        EXPECT_EQ(question.title, u"Select Files to Generate Items for");
        EXPECT_NE(question.filter.find(u"*.zvkasm"), std::u16string::npos);
        SavePickerPicture(question, GearboxFolder());
    });
    prompter_.DriveDialog(castavy::kDialogName, [](ui::PromptedDialog& dialog) {
        // The dialog as the user sees it, for the documentation.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->windowTitle().toStdU16String() != dialog.Caption()) continue;
            const QImage shot = widget->grab().toImage();
            const QString path =
                QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("generation_dialog.png"));
            EXPECT_TRUE(shot.save(path));
            std::cout << "file-reference dialog: " << path.toStdString() << std::endl;
            break;
        }
        EXPECT_GE(castavy::FindRow(dialog, vaultadmin::kDemoGearboxAssembly), 0);
        EXPECT_TRUE(dialog.PressButton(IDOK));
    });

    EXPECT_EQ(Run(kCmdNewItemFromFile), S_OK);
    ExpectTheFrameSelectsTheItemsMadeSince(before);
    EXPECT_EQ(GetClipboardContainer(), pending) << "the user's copy is kept";
}

// Items generated into a folder selected in the action pane, while the
// folder view has nothing selected: the frame shows that folder with them
// selected (the folder the command was given, not the folder view's
// selection, which a rebuild of its rows may also lose).
TEST_F(NewItemSessionTest, ItemsGeneratedIntoAFolderSelectedInThePaneAreShownThereWhateverTheFolderViewShows) {
    folderView_->report.GetSelectedRows()->Clear();
    pane_->Show({new CReportRecord(folder_, doc_.get())}, 1);
    ExpectItemsGeneratedFromTheGearboxAndSelected();
}

TEST_F(NewItemSessionTest, ACancelledPickerMakesNothing) {
    const std::set<LONG> before = ItemsOfFolder();
    prompter_.ChooseFiles({});
    EXPECT_EQ(Run(kCmdNewItemFromFile), E_OXN_CANCELLED_BY_USER);
    EXPECT_EQ(ItemsOfFolder(), before);
    EXPECT_TRUE(frame_->selections.empty());
}

// With a file selected, items are generated from it into the current folder
// row's folder: no file is picked, no folder is shown; the part file of an
// item makes the file-reference dialog come up. An item selected is no file
// to generate from: the files picked go into the current folder instead.
TEST_F(NewItemSessionTest, WithAFileSelectedItemsAreGeneratedFromItAndWithAnItemFromPickedFiles) {
    const RefPtr<CTreeNode> item = ItemNode(kItem);
    ASSERT_TRUE(item);
    std::vector<RefPtr<CCacheObj>> linked;
    ASSERT_EQ(ExpandCacheObject(node_, item, cache_, linked), S_OK);
    RefPtr<CTreeNode> part;
    for (const RefPtr<CCacheObj>& object : linked)
        if (object->moInner->moName == kPart) part = NodeOf(object);
    ASSERT_TRUE(part);

    pane_->Show({new CReportRecord(part, doc_.get())}, 1);
    bool asked = false;
    prompter_.DriveDialog(castavy::kDialogName, [&](ui::PromptedDialog& dialog) {
        asked = true;
        EXPECT_GE(castavy::FindRow(dialog, kPart), 0);
        EXPECT_TRUE(dialog.PressButton(IDCANCEL));
    });
    const HRESULT fromPart = Run(kCmdNewItemFromFile);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(fromPart == S_OK || fromPart == S_FALSE || fromPart == E_OXN_CANCELLED_BY_USER) << std::hex << fromPart;

    EXPECT_TRUE(frame_->selections.empty()) << "no folder generation";

    pane_->Show({new CReportRecord(item, doc_.get())}, 1);
    ExpectItemsGeneratedFromTheGearboxAndSelected();
}

// New Item makes one item in the current folder (the folder view's selected
// folder), which the vault then holds, checked out to the user.
TEST_F(NewItemSessionTest, NewItemMakesOneItemInTheCurrentFolder) {
    const std::set<LONG> before = ItemsOfFolder();
    app_->log.clear();
    EXPECT_EQ(Run(kCmdNewItem), S_OK);
    // The other frames are offered the folder; this one, its sender, shows
    // the new row already.
    ASSERT_FALSE(app_->log.empty());
    EXPECT_EQ(app_->log.front(),
              "refresh " + std::to_string(reinterpret_cast<UINT_PTR>(frame_->GetSafeHwnd())) + " cache");
    const std::set<LONG> after = ItemsOfFolder();
    ASSERT_EQ(after.size(), before.size() + 1);
    for (LONG id : after)
        if (!before.contains(id)) {
            EXPECT_EQ(LockHolder(id), aliceId_);
            EXPECT_TRUE(Cached(ItmObjectType_Item, id)) << "the new item is cached";
        }
}

}  // namespace
