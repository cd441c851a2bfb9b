// History, Properties, Browse To and View File over item objects of the
// item server: which selections do nothing, which program starts with
// which argument vector (a recording launcher in the platform's place), the
// linked file an item stands for, and the two paths of the properties page.
#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"
#include "explorer/commands/object_info_commands.h"

#include "explorer/support/process_launcher.h"

#include "explorer_testing/command_windows.h"
#include "explorer_testing/item_objects.h"
#include "explorer_testing/logged_in_document.h"
#include "explorer_testing/recording_launcher.h"

#include "common/error_codes.h"

#include "ui_testing/scripted_prompter.h"
#include "ui_testing/ui_test.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace item_objects;
using command_testing::CommandWindows;

namespace {

class ObjectInfoCommandsTest : public LoggedInDocumentTest {
protected:
    void SetUp() override {
        LoggedInDocumentTest::SetUp();
        if (HasFatalFailure()) return;
        ui_testing::EnsureApplication();
        doc_->mvSetCurrentVault(node_->moViewID);
        gvInstallObjectInfoCommands();
        windows_ = std::make_unique<CommandWindows<command_testing::FolderTestView>>(doc_.get());
        ASSERT_TRUE(windows_->view);
        windows_->view->vault = node_;
    }
    void TearDown() override {
        for (CommandHandler family : {CommandHandler::kHistory, CommandHandler::kProperties, CommandHandler::kBrowseTo,
                                      CommandHandler::kViewFile})
            gvSetItemCommandHandler(family, {});
        windows_.reset();
        LoggedInDocumentTest::TearDown();
    }
    HRESULT Run(LONG id) {
        ItmMenuContext context(id);
        return CCommandManager(windows_->view, &context).ExecuteCommand();
    }
    // The array the file manager is asked to show.
    static std::u16string ShownItems(const std::vector<std::u16string>& call) {
        return call.size() > 11 ? call[11] : std::u16string();
    }

    explorer_testing::RecordingLauncher launcher_;
    ScopedProcessLauncher installed_{launcher_};
    ui_testing::ScriptedPrompter prompter_;
    ui::ScopedPrompter prompterScope_{prompter_};
    std::unique_ptr<CommandWindows<command_testing::FolderTestView>> windows_;
};

TEST_F(ObjectInfoCommandsTest, AnyOtherNumberOfRowsThanOneDoesNothing) {
    const CComPtr<IItmObject> one = File(20, 3, 1, u"a.txt"), two = File(21, 3, 1, u"b.txt");
    for (const auto& selection : {std::vector<RefPtr<CTreeNode>>{}, {NodeOf(one), NodeOf(two)}})
        for (LONG id : {kCmdHistory, kCmdProperties, kCmdBrowseTo, kCmdViewFile}) {
            windows_->view->selected = selection;
            EXPECT_EQ(Run(id), S_OK) << id << " of " << selection.size();
        }
    EXPECT_TRUE(launcher_.started.empty());
    EXPECT_TRUE(launcher_.asked.empty());
    EXPECT_TRUE(prompter_.RunDialogs().empty());
}

TEST_F(ObjectInfoCommandsTest, BrowseToShowsTheFileInTheFileManagerOrElseOpensItsFolder) {
    ObjectRecord record = FileRecord(20, 3, 1, u"plate, rev \"B\".txt");
    record.path = u"/home/u/View/Parts/plate, rev \"B\".txt";
    windows_->view->selected = {NodeOf(Make(record))};

    EXPECT_EQ(Run(kCmdBrowseTo), S_OK);
    ASSERT_EQ(launcher_.asked.size(), 1u);
    EXPECT_EQ(launcher_.asked[0].front(), u"gdbus");
    EXPECT_EQ(ShownItems(launcher_.asked[0]), u"['file:///home/u/View/Parts/plate%2C%20rev%20%22B%22.txt']")
        << "the path never breaks out of its quotes";
    EXPECT_TRUE(launcher_.started.empty()) << "the file manager answered";

    // No file manager on the bus: the folder opens the desktop's way.
    launcher_.fileManagerAnswers = false;
    EXPECT_EQ(Run(kCmdBrowseTo), S_OK);
    ASSERT_EQ(launcher_.started.size(), 1u);
    EXPECT_EQ(launcher_.started[0], (std::vector<std::u16string>{u"xdg-open", u"/home/u/View/Parts"}));
}

// An item that stands for a linked file (flag bit 0) shows that file in the
// item's folder; without the flag, or without a name, the item itself.
TEST_F(ObjectInfoCommandsTest, BrowseToOfAnItemWithFlagBitZeroSelectsItsLinkedFile) {
    struct Case {
        LONG flags;
        const char16_t* linked;
        const char16_t* shown;
    };
    const Case kCases[] = {
        {1, u"bracket.zvkprt", u"['file:///home/u/View/Parts/bracket.zvkprt']"},
        {3, u"bracket.zvkprt", u"['file:///home/u/View/Parts/bracket.zvkprt']"},
        {0, u"bracket.zvkprt", u"['file:///home/u/View/Parts/ITM-7.%3Citem%3E']"},
        {1, u"", u"['file:///home/u/View/Parts/ITM-7.%3Citem%3E']"},
    };
    for (const Case& c : kCases) {
        ObjectRecord record = ItemRecord(10, 3, u"ITM-7");
        record.path = u"/home/u/View\\Parts\\ITM-7.<item>";
        record.flags = c.flags;
        record.linkedFile = c.linked;
        windows_->view->selected = {NodeOf(Make(record))};
        launcher_.asked.clear();
        EXPECT_EQ(Run(kCmdBrowseTo), S_OK);
        ASSERT_EQ(launcher_.asked.size(), 1u) << c.flags;
        EXPECT_EQ(ShownItems(launcher_.asked[0]), c.shown) << c.flags << " " << winapi::ToUtf8(c.linked);
    }

    // A path of any length takes its linked file: no buffer caps it.
    const std::u16string deep = u"/home/u/" + std::u16string(600, u'd');
    ObjectRecord record = ItemRecord(11, 3, u"ITM-8");
    record.path = deep + u"/ITM-8.<item>";
    record.flags = 1;
    record.linkedFile = u"plate.zvkprt";
    windows_->view->selected = {NodeOf(Make(record))};
    launcher_.asked.clear();
    EXPECT_EQ(Run(kCmdBrowseTo), S_OK);
    ASSERT_EQ(launcher_.asked.size(), 1u);
    EXPECT_EQ(ShownItems(launcher_.asked[0]), u"['file://" + deep + u"/plate.zvkprt']");
}

TEST_F(ObjectInfoCommandsTest, ViewFileOpensAFileButNoFolder) {
    ObjectRecord file = FileRecord(20, 3, 1, u"plate.pdf");
    file.path = u"/home/u/View/Parts/plate.pdf";
    for (const CComPtr<IItmObject>& folder : {Folder(3, 1, u"Parts"), Vault(1)}) {
        windows_->view->selected = {NodeOf(folder)};
        EXPECT_EQ(Run(kCmdViewFile), S_OK);
    }
    EXPECT_TRUE(launcher_.started.empty());

    windows_->view->selected = {NodeOf(Make(file))};
    EXPECT_EQ(Run(kCmdViewFile), S_OK);
    ASSERT_EQ(launcher_.started.size(), 1u);
    EXPECT_EQ(launcher_.started[0], (std::vector<std::u16string>{u"xdg-open", u"/home/u/View/Parts/plate.pdf"}));

    // Without the view's vault, or for a row the item server never made.
    windows_->view->vault = nullptr;
    EXPECT_EQ(Run(kCmdViewFile), E_POINTER);
    windows_->view->vault = node_;
    windows_->view->selected = {RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>(new CCacheObj(RefPtr<CCacheObjInner>(
        new CCacheObjInner(node_->mpoGetCache(), BellquistLib::ItmObjectType_File, 99, nullptr, u"x"))))))};
    EXPECT_EQ(Run(kCmdViewFile), E_ITEM_INVALID_OBJECT);
    EXPECT_EQ(launcher_.started.size(), 1u);
}

// History and Properties without the vault's connection and vault object
// (a vault attached by the scripted item manager): nothing is shown.
TEST_F(ObjectInfoCommandsTest, HistoryAndPropertiesNeedTheViewsVault) {
    windows_->view->selected = {NodeOf(Item(10, 3, u"ITM-1"))};
    EXPECT_EQ(Run(kCmdHistory), S_OK);
    EXPECT_EQ(Run(kCmdProperties), S_OK);
    windows_->view->vault = nullptr;
    EXPECT_EQ(Run(kCmdHistory), E_POINTER);
    EXPECT_EQ(Run(kCmdProperties), E_POINTER);
    EXPECT_TRUE(prompter_.RunDialogs().empty());
}

TEST(PropertiesPathsTest, EachKindGetsItsTwoPaths) {
    struct Case {
        const char* what;
        LONG type;
        const char16_t* path;
        const char16_t* first;
        const char16_t* second;
    };
    const Case kCases[] = {
        {"an item", BellquistLib::ItmObjectType_Item, u"C:\\View\\<items>\\Parts\\Screws\\ITM-1.<item>", u"C:\\View\\",
         u"Parts\\Screws\\"},
        {"an item under its root in another case", BellquistLib::ItmObjectType_Item,
         u"c:\\view\\<items>\\Parts\\ITM-1.<item>", u"C:\\View\\", u"Parts\\"},
        {"an item outside the items folder", BellquistLib::ItmObjectType_Item, u"C:\\View\\Parts\\ITM-1.<item>",
         u"C:\\View\\", u"Parts\\"},
        // The prefix is checked: an item elsewhere keeps its whole folder.
        {"an item under another root", BellquistLib::ItmObjectType_Item, u"D:\\Else\\<items>\\ITM-1.<item>",
         u"C:\\View\\", u"D:\\Else\\<items>\\"},
        {"an item as long as its prefix", BellquistLib::ItmObjectType_Item, u"C:\\View\\<items>\\", u"C:\\View\\",
         u"C:\\View\\"},
        {"an item folder", BellquistLib::ItmObjectType_ItemFolder, u"C:\\View\\<items>\\Parts\\", u"C:\\View\\",
         u"<items>\\Parts\\"},
        {"the vault", BellquistLib::ItmObjectType_Vault, u"C:\\View\\", u"C:\\View\\", u"C:\\View\\"},
        {"a file", BellquistLib::ItmObjectType_File, u"C:\\View\\Cad\\plate.zvkprt", u"C:\\View\\Cad",
         u"C:\\View\\Cad\\plate.zvkprt"},
    };
    for (const Case& c : kCases) {
        const PropertiesPaths paths = goPropertiesPaths(c.type, c.path, u"C:\\View\\");
        EXPECT_EQ(paths.first, c.first) << c.what;
        EXPECT_EQ(paths.second, c.second) << c.what;
    }
}

}  // namespace
