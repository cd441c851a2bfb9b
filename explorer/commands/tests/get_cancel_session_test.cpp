// Get Latest Version of an item folder of 200 files through the dispatcher
// on the demo vault: the vault shows the get in its progress window, and
// the user's Cancel there stops it. Nothing is shown for the cancel, every
// file in the view folder is whole under its own name, none is left
// half-written, and the views show what was got before the cancel.
#include "explorer/commands/auto_command.h"
#include "explorer/commands/command_ids.h"
#include "explorer/commands/get_version_commands.h"
#include "explorer/commands/item_command_handlers.h"

#include "explorer/data/cache.h"
#include "explorer/data/item_helpers.h"
#include "explorer/document/halvaran_doc.h"

#include "explorer_testing/command_windows.h"
#include "explorer_testing/demo_document.h"

#include "common/error_codes.h"

#include "com/owned_safearray.h"

#include "vaultdb/archive.h"
#include "vaultdb/schema.h"
#include "vaultdb/transaction.h"
#include "winapi/path_mapping.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

using namespace BellquistLib;
using command_testing::CommandWindows;
using command_testing::FolderTestView;
namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 200;
constexpr int kCancelFrom = 100;  // the bar's position at which the user clicks Cancel

class GetCancelSessionTest : public explorer_testing::DemoDocumentTest {
protected:
    void SetUp() override {
        DemoDocumentTest::SetUp();
        if (HasFatalFailure()) return;
        gvInstallGetVersionCommands();
        doc_->mvSetCurrentVault(vault_.viewId);
        windows_ = std::make_unique<CommandWindows<FolderTestView>>(doc_.get());
        ASSERT_TRUE(windows_->view);
        windows_->view->vault = node_;
        folder_ = FolderOf(DocumentId(u"ITM-00007.<item>"));
        ASSERT_NE(folder_, 0);
        auto database = vaultadmin::OpenRegisteredVault(kVault);
        vaultdb::Transaction transaction(*database);
        ASSERT_EQ(transaction.Begin(), S_OK);
        for (int i = 0; i < kFiles; ++i) {
            const std::u16string name = u"S-" + winapi::ToUtf16(std::to_string(10000 + i)) + u".zvkprt";
            std::unique_ptr<vaultdb::Statement> insert;
            ASSERT_EQ(database->Prepare("INSERT INTO documents (folder_id, name, name_key, doc_type, latest_version) "
                                        "VALUES (?, ?, ?, 6, 1) RETURNING id",
                                        insert),
                      S_OK);
            insert->BindInt32(1, folder_);
            insert->BindText(2, name);
            insert->BindText(3, vaultdb::FoldKey(name));
            ASSERT_EQ(insert->Step(), S_OK);
            const int32_t id = insert->ColumnInt32(0);
            insert.reset();
            // Large enough that a copy cut short would show.
            std::string contents(32 * 1024, static_cast<char>('a' + i % 26));
            contents += " of " + winapi::ToUtf8(name);
            ASSERT_EQ(vaultdb::StoreDocumentVersion(*database, {id, 1, 46000.0, u"", aliceId_}, contents.data(),
                                                    contents.size()),
                      S_OK);
            expected_[winapi::ToUtf8(name)] = contents;
        }
        ASSERT_EQ(transaction.Commit(), S_OK);
        ASSERT_TRUE(OpenFolder(folder_));
    }
    HRESULT Run() {
        ItmMenuContext context(kCmdGetLatestVersion);
        return ghExecuteItemCommand(windows_->view, context);
    }
    void TearDown() override {
        gvSetItemCommandHandler(CommandHandler::kGetLatestVersion, {});
        gvSetItemCommandHandler(CommandHandler::kGetVersion, {});
        windows_.reset();
        DemoDocumentTest::TearDown();
    }

    // The files of the view folder below the vault's view, by name.
    std::map<std::string, fs::path> ViewFiles() const {
        std::map<std::string, fs::path> files;
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(ViewFolderOf(vault_), error))
            if (entry.is_regular_file()) files[entry.path().filename().string()] = entry.path();
        return files;
    }
    LONG LatestVersion(LONG document) {
        return Number("SELECT latest_version FROM documents WHERE id = " + std::to_string(document));
    }
    // The cached object of a file, under whichever item it hangs; null when
    // the cache does not hold it.
    RefPtr<CCacheObj> CachedFile(LONG id) {
        for (const auto& [key, inner] : cache_->Objects())
            if (key.meObjectType == ItmObjectType_File && key.mlObjectID == id)
                return Cached(ItmObjectType_File, id, key.mlConfigID);
        return nullptr;
    }
    static std::string Contents(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::unique_ptr<CommandWindows<FolderTestView>> windows_;
    LONG folder_ = 0;
    std::map<std::string, std::string> expected_;  // name -> contents
};

TEST_F(GetCancelSessionTest, ACancelInTheProgressWindowStopsTheGetWithWholeFilesOnly) {
    const std::map<std::string, fs::path> before = ViewFiles();
    RefPtr<CCacheObj> row = Cached(ItmObjectType_ItemFolder, folder_);
    ASSERT_TRUE(row);
    // The folder's items with their files in the cache, as the views hold
    // them once opened.
    SAFEARRAY* made = nullptr;
    ASSERT_EQ(ItemsToSafeArray({row->moInner->mpoItem.GetInterfacePtr()}, &made), S_OK);
    const com::OwnedSafeArray shown(made);
    ASSERT_EQ(doc_->mhBatchGetTrees(vault_.viewId, shown.get(), true, false, nullptr), S_OK);
    const LONG part = DocumentId(u"P-00007.zvkprt");
    const RefPtr<CCacheObj> cachedPart = CachedFile(part);
    ASSERT_TRUE(cachedPart);
    // Another user checks a new version of the part in meanwhile: the
    // cached part is stale until the get brings its item (the folder's items
    // come before its other files, so before the cancel).
    const LONG newVersion = LatestVersion(part) + 1;
    {
        auto database = vaultadmin::OpenRegisteredVault(kVault);
        vaultdb::Transaction transaction(*database);
        ASSERT_EQ(transaction.Begin(), S_OK);
        const std::string contents = "the part, widened elsewhere";
        ASSERT_EQ(vaultdb::StoreDocumentVersion(*database, {part, newVersion, 46001.0, u"", aliceId_}, contents.data(),
                                                contents.size()),
                  S_OK);
        ASSERT_EQ(database->Execute("UPDATE documents SET latest_version = " + std::to_string(newVersion) +
                                    " WHERE id = " + std::to_string(part)),
                  S_OK);
        ASSERT_EQ(transaction.Commit(), S_OK);
    }
    windows_->view->selected = {NodeOf(row)};
    // The user watches the bar and clicks Cancel once it passed the mark; the
    // window lets messages through at every file.
    bool clicked = false;
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (clicked || !window->isVisible()) continue;
            auto* bar = window->findChild<QProgressBar*>();
            if (!bar || bar->maximum() < kFiles || bar->value() < kCancelFrom) continue;
            // Its picture, as the user saw it, beside the test program.
            window->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath("get_progress.png"), "PNG");
            for (QPushButton* button : window->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("Cancel")) {
                    button->click();
                    clicked = true;
                }
        }
    });
    watcher.start();
    prompter_.AnswerMessageBox(IDOK);  // the vault's question naming the files

    EXPECT_EQ(Run(), E_OXN_CANCELLED_BY_USER);

    watcher.stop();
    EXPECT_TRUE(clicked) << "the vault showed the get with a bar and Cancel";
    EXPECT_EQ(prompter_.AskedMessageBoxes().size(), 1u) << "a cancel is not shown as a failure";
    std::size_t got = 0;
    for (const auto& [name, path] : ViewFiles()) {
        if (before.contains(name)) continue;
        ASSERT_TRUE(expected_.contains(name)) << name << ": no other file, no temporary copy";
        EXPECT_EQ(Contents(path), expected_[name]) << name;
        ++got;
    }
    // The folder's other files (its items' parts) run in the same bar.
    EXPECT_GT(got, 0u);
    EXPECT_LT(got, std::size_t(kFiles)) << "the get stopped";

    // The items got before the cancel came back: the cached part, the same
    // object, shows the vault's new version without a reload, and no local
    // copy, as the get stopped before the parts.
    EXPECT_EQ(CachedFile(part)->moInner, cachedPart->moInner);
    LONG latest = 0;
    EXPECT_EQ(cachedPart->moInner->mpoItem->get_LatestVersion(&latest), S_OK);
    EXPECT_EQ(latest, newVersion);
    EXPECT_LT(cachedPart->moInner->mlGetLocalVersion(), 1);
    EXPECT_TRUE(windows_->frame->refreshes.empty()) << "no reload after a cancel";
}

}  // namespace
