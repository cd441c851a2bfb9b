// Files copied in a Linux file manager (its file list, "text/uri-list", on
// the clipboard) pasted on an item row of the demo vault, as the program
// runs it: the view helper publishes the files as the payload on the row,
// the paste command runs its automatic steps and links them. The vault's
// database and the item cache file are read back.
#include "explorer/views/master_view_helper.h"

#include "explorer/interaction/application_payload.h"
#include "explorer/interaction/paste_container_commands.h"
#include "explorer/interaction/paste_link_commands.h"

#include "explorer/commands/auto_command.h"
#include "explorer/commands/command_ids.h"
#include "explorer/commands/item_command_handlers.h"

#include "explorer/document/report_record.h"

#include "explorer_testing/demo_document.h"
#include "explorer_testing/item_cache_file_reader.h"
#include "explorer_testing/payload_application.h"
#include "explorer_testing/report_test_view.h"

#include "castavy/dialog_script.h"
#include "com_testing/register_server.h"
#include "common/error_codes.h"
#include "vaultadmin/demo_seeding.h"
#include "winapi/path_mapping.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

using namespace BellquistLib;

namespace {

constexpr char16_t kItem[] = u"ITM-00007.<item>";
constexpr char16_t kFile[] = u"GB-1100 Housing.zvkprt";

class FileManagerPasteSessionTest : public explorer_testing::DemoDocumentTest {
protected:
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
        windows_->folderView->vault = windows_->pane->vault = node_;
        installed_ = std::make_unique<Installed>();
    }
    void TearDown() override {
        gvSetClipboardContainer(nullptr);
        installed_.reset();
        windows_.reset();
        DemoDocumentTest::TearDown();
    }

    // The file as a get leaves it in the view folder; its POSIX path.
    std::string FileInViewFolder(const std::u16string& name) {
        std::u16string relative = std::u16string(vaultadmin::kDemoGearboxFolder).substr(1) + name;
        for (char16_t& c : relative)
            if (c == u'\\') c = u'/';
        const std::filesystem::path file =
            std::filesystem::path(winapi::ToPosixPath(node_->moRootPath)) / winapi::ToUtf8(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "housing\n";
        return file.string();
    }

    struct Installed {
        ScopedItemCommandHandler checkOut{CommandHandler::kAutoCheckOut, &ghAutoCheckOutParents};
        ScopedItemCommandHandler preload{CommandHandler::kPreloadTrees, &ghPreloadTrees};
        ScopedItemCommandHandler paste{CommandHandler::kPaste,
                                       [](CCommandManager& command, bool&) { return ghPasteContainer(command); }};
    };
    std::unique_ptr<Installed> installed_;
    std::unique_ptr<explorer_testing::ReportTestWindows> windows_;
};

TEST_F(FileManagerPasteSessionTest, FilesCopiedInAFileManagerBecomeLinksOfTheItemTheyArePastedOn) {
    const LONG itemId = DocumentId(kItem);
    ASSERT_TRUE(OpenFolder(FolderOf(itemId)));
    const RefPtr<CCacheObj> item = Cached(ItmObjectType_Item, itemId);
    ASSERT_TRUE(item);
    windows_->pane->Show({new CReportRecord(NodeOf(item), doc_.get())}, 1);

    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(FileInViewFolder(kFile)))});
    ASSERT_TRUE(mime->hasFormat(QStringLiteral("text/uri-list")));
    QGuiApplication::clipboard()->setMimeData(mime);
    ASSERT_TRUE(CMasterViewHelper(windows_->pane).PasteFromClipboard());
    ASSERT_TRUE(GetClipboardContainer());

    prompter_.DriveDialog(castavy::kDialogName, [](ui::PromptedDialog& dialog) {
        // The dialog as the user sees it, for the documentation.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->windowTitle().toStdU16String() != dialog.Caption()) continue;
            const QString path =
                QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("add_files_dialog.png"));
            EXPECT_TRUE(widget->grab().toImage().save(path));
            std::cout << "file-reference dialog: " << path.toStdString() << std::endl;
            break;
        }
        EXPECT_GE(castavy::FindRow(dialog, kFile), 0);
        EXPECT_TRUE(dialog.PressButton(IDOK));
    });
    ItmMenuContext context(static_cast<LONG>(kCmdEditPaste));
    EXPECT_EQ(ghExecuteItemCommand(windows_->pane, context), S_OK);

    EXPECT_EQ(LockHolder(itemId), aliceId_) << "checked out before its links changed";
    const auto read = explorer_testing::ItemCacheFileReader(vault_.vaultId, kVault).ChildrenOf(kItem);
    ASSERT_EQ(read.hr, S_OK);
    bool linked = false;
    for (const auto& child : read.children)
        linked = linked || (child.name == kFile && child.linkOperation == LinkOp_New);
    EXPECT_TRUE(linked);
    EXPECT_FALSE(GetClipboardContainer()) << "the pasted files are used up";
}

}  // namespace
