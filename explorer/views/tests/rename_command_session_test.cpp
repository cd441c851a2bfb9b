// Renaming on the demo vault through the dispatcher, as the end of a row's
// in-place editing runs it: refused names give their message and keep the
// old name in the vault; a rename reaches the vault with the item extension
// and the cache takes the new name; a name too long changes nothing.
#include "explorer/views/rename_command.h"

#include "explorer/commands/auto_command.h"
#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"

#include "explorer_testing/command_windows.h"
#include "explorer_testing/demo_document.h"

#include "common/error_catalogue.h"
#include "common/error_codes.h"

#include "ui/message_box.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace BellquistLib;
using command_testing::CommandWindows;
using command_testing::FolderTestView;

namespace {

constexpr char16_t kItem[] = u"ITM-00007.<item>";

class RenameSessionTest : public explorer_testing::DemoDocumentTest {
protected:
    // The cases share one seeded vault, put back before each.
    static void SetUpTestSuite() { SeedOncePerSuite(); }
    static void TearDownTestSuite() { DropSuiteSeed(); }
    void SetUp() override {
        DemoDocumentTest::SetUp();
        if (HasFatalFailure()) return;
        doc_->mvSetCurrentVault(vault_.viewId);
        windows_ = std::make_unique<CommandWindows<FolderTestView>>(doc_.get());
        ASSERT_TRUE(windows_->view);
        windows_->view->vault = node_;
        id_ = DocumentId(kItem);
        ASSERT_TRUE(OpenFolder(FolderOf(id_)));
        item_ = Cached(ItmObjectType_Item, id_);
        ASSERT_TRUE(item_);
        windows_->view->selected = {NodeOf(item_)};
    }
    void TearDown() override {
        item_ = nullptr;
        windows_.reset();
        DemoDocumentTest::TearDown();
    }

    HRESULT Rename(const std::u16string& name) {
        ItmMenuContext context(kCmdRename);
        context.moNewName = _bstr_t(name.c_str());
        return ghExecuteItemCommand(windows_->view, context);
    }
    std::u16string NameInVault() {
        auto database = vaultadmin::OpenRegisteredVault(kVault);
        std::unique_ptr<vaultdb::Statement> row;
        EXPECT_EQ(database->Prepare("SELECT name FROM documents WHERE id = " + std::to_string(id_), row), S_OK);
        return row && row->Step() == S_OK ? row->ColumnText(0) : u"";
    }

    ScopedItemCommandHandler installed_{CommandHandler::kRename,
                                        [](CCommandManager& command, bool&) { return ghRename(command, nullptr); }};
    std::unique_ptr<CommandWindows<FolderTestView>> windows_;
    LONG id_ = 0;
    RefPtr<CCacheObj> item_;
};

TEST_F(RenameSessionTest, ARefusedNameGivesItsMessageAndKeepsTheOldName) {
    struct Case {
        const char16_t* name;
        const char16_t* message;  // null: none
    };
    const Case kCases[] = {
        {u"Pump\\Housing", u"\"Pump\\Housing\" is not a valid Item Name.\nThe name may not contain: \"\\\"!"},
        {u"  Pump.<item> ",
         u"\"Pump.<item>\" is not a valid Item Name.\nThe name may not contain: \".<item> <items>\"!"},
        {u"Pump.<ITEM>", u"\"Pump.<ITEM>\" is not a valid Item Name.\nThe name may not contain: \".<item> <items>\"!"},
        {u"a<Items>b", u"\"a<Items>b\" is not a valid Item Name.\nThe name may not contain: \".<item> <items>\"!"},
        {u"   ", nullptr},
        {u"  ITM-00007 ", nullptr},  // the shown name, unchanged after the trim
    };
    for (const Case& item : kCases) {
        int shown = 0;
        if (item.message) {
            prompter_.AnswerMessageBox(IDOK, [&](const ui::MessageBoxQuestion& question) {
                ++shown;
                EXPECT_EQ(question.text, item.message);
                EXPECT_EQ(question.style, static_cast<UINT>(MB_ICONEXCLAMATION | MB_OK));
            });
        }
        EXPECT_EQ(Rename(item.name), S_OK) << winapi::ToUtf8(item.name);
        EXPECT_EQ(shown, item.message ? 1 : 0) << winapi::ToUtf8(item.name);
        EXPECT_EQ(NameInVault(), kItem) << winapi::ToUtf8(item.name);
        EXPECT_EQ(item_->moInner->moName, kItem);
    }
}

TEST_F(RenameSessionTest, AnItemIsRenamedWithItsExtensionInTheVaultAndTheCache) {
    EXPECT_EQ(Rename(u"  Pump housing "), S_OK);

    EXPECT_EQ(NameInVault(), u"Pump housing.<item>");
    EXPECT_EQ(item_->moInner->moName, u"Pump housing.<item>");
    EXPECT_EQ(NodeOf(item_)->GetDisplayName(), CString(u"Pump housing"));
}

TEST_F(RenameSessionTest, WithoutTheRightAMessageIsShownAndNothingRenamed) {
    // Checked out by the designer: no one else may rename it.
    const LONG designers = DocumentId(u"ITM-00025.<item>");
    ASSERT_TRUE(OpenFolder(FolderOf(designers)));
    const RefPtr<CCacheObj> item = Cached(ItmObjectType_Item, designers);
    ASSERT_TRUE(item);
    windows_->view->selected = {NodeOf(item)};
    int shown = 0;
    prompter_.AnswerMessageBox(IDOK, [&](const ui::MessageBoxQuestion& question) {
        ++shown;
        EXPECT_EQ(question.text, u"You lack permission to rename this item");
        EXPECT_EQ(question.style, static_cast<UINT>(MB_OK));
    });

    EXPECT_EQ(Rename(u"Pump"), S_OK);

    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM documents WHERE id = " + std::to_string(designers) +
                     " AND name = 'ITM-00025.<item>'"),
              1);
}

TEST_F(RenameSessionTest, ANameTooLongChangesNothing) {
    int shown = 0;
    prompter_.AnswerMessageBox(IDOK, [&](const ui::MessageBoxQuestion& question) {
        ++shown;
        EXPECT_EQ(question.text, ErrorText(E_OXN_PATH_TOO_LONG));
    });

    EXPECT_EQ(Rename(std::u16string(255, u'n')), E_OXN_PATH_TOO_LONG);

    EXPECT_EQ(shown, 1);
    EXPECT_EQ(NameInVault(), kItem);
    EXPECT_EQ(item_->moInner->moName, kItem);
}

}  // namespace
