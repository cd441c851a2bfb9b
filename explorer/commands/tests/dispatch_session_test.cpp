// The dispatcher on the demo vault: a command on a selection attaches the
// vault through the login dialog, reaches its handler with the selection
// and refreshes the selection; a failing or raising handler is shown once
// and leaves the vault, the document and the cache as they were.
#include "explorer/commands/auto_command.h"
#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"

#include "explorer/data/cache.h"
#include "explorer/data/command_in_progress.h"

#include "explorer_testing/command_windows.h"
#include "explorer_testing/demo_document.h"

#include "common/error_catalogue.h"
#include "common/error_codes.h"

#include "com/com_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace BellquistLib;
using command_testing::CommandWindows;
using command_testing::FolderTestView;

namespace {

class DispatchSessionTest : public explorer_testing::DemoDocumentTest {
protected:
    DispatchSessionTest() { attachInSetUp_ = false; }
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
    }
    void TearDown() override {
        windows_.reset();
        DemoDocumentTest::TearDown();
    }

    // The vault's row as the folder tree shows it before the first attach.
    RefPtr<CTreeNode> VaultRow() {
        RefPtr<CCacheObj> root;
        node_->mpoGetCache()->mbFindObject({ItmObjectType_Vault, node_->mlGetRootID(), -1}, root);
        EXPECT_TRUE(root);
        return NodeOf(root);
    }

    HRESULT Run(LONG id) {
        ItmMenuContext context(id);
        return ghExecuteItemCommand(windows_->view, context);
    }

    std::unique_ptr<CommandWindows<FolderTestView>> windows_;
};

TEST_F(DispatchSessionTest, ACommandOnASelectionAttachesTheVaultReachesItsHandlerAndRefreshesTheSelection) {
    const RefPtr<CTreeNode> row = VaultRow();
    windows_->view->selected = {row};
    ASSERT_FALSE(node_->mbIsLoggedIn());

    struct Seen {
        bool loggedIn = false;
        bool busy = false;
        bool cache = false;
        std::vector<RefPtr<CTreeNode>> selection;
        CHalvaranDoc* document = nullptr;
    };
    std::vector<Seen> seen;
    ScopedItemCommandHandler checkOut(CommandHandler::kCheckOut, [&](CCommandManager& command, bool&) {
        seen.push_back({node_->mbIsLoggedIn(), gbCommandInProgress, doc_->GetVaultCache(vault_.viewId) != nullptr,
                        command.GetSelectedNodes(), command.mpoGetDocument()});
        return S_OK;
    });
    ExpectLoginDialog();

    EXPECT_EQ(Run(kCmdCheckOut), S_OK);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].loggedIn) << "the handler runs on the attached vault";
    EXPECT_TRUE(seen[0].busy);
    EXPECT_TRUE(seen[0].cache);
    EXPECT_EQ(seen[0].selection, std::vector<RefPtr<CTreeNode>>{row});
    EXPECT_EQ(seen[0].document, doc_.get());
    EXPECT_TRUE(node_->mbIsLoggedIn());
    // One vault row in the folder view: the folder the pane shows too.
    EXPECT_EQ(windows_->frame->refreshes, std::vector<bool>{true});
    EXPECT_FALSE(gbCommandInProgress);
}

TEST_F(DispatchSessionTest, AFailingOrRaisingHandlerIsShownOnceAndChangesNothing) {
    // The first command attaches.
    ExpectLoginDialog();
    ASSERT_EQ(Run(kCmdRefresh), S_OK);
    cache_ = doc_->GetVaultCache(vault_.viewId);
    ASSERT_NE(cache_, nullptr);
    RefPtr<CTreeNode> folder = OpenFolder(FolderOf(DocumentId(u"ITM-00007.<item>")));
    ASSERT_TRUE(folder);
    windows_->view->selected = {folder};
    windows_->frame->refreshes.clear();

    const std::size_t cached = cache_->Objects().size();
    const LONG locks = Number("SELECT COUNT(*) FROM locks");
    const std::vector<LONG> documents = Numbers("SELECT id FROM documents ORDER BY id");
    struct Case {
        const char* what;
        std::function<HRESULT()> handler;
    };
    const Case kCases[] = {
        {"a failing handler", [] { return E_ITEM_INVALID_TARGET; }},
        {"a raising handler", []() -> HRESULT { _com_issue_error(E_ITEM_INVALID_TARGET); }},
    };
    for (const Case& item : kCases) {
        ScopedItemCommandHandler checkOut(CommandHandler::kCheckOut,
                                          [&](CCommandManager&, bool&) { return item.handler(); });
        int shown = 0;
        prompter_.AnswerMessageBox(IDOK, [&](const ui::MessageBoxQuestion& question) {
            ++shown;
            EXPECT_EQ(question.text, ErrorText(E_ITEM_INVALID_TARGET)) << item.what;
        });

        EXPECT_EQ(Run(kCmdCheckOut), E_ITEM_INVALID_TARGET) << item.what;

        EXPECT_EQ(shown, 1) << item.what;
        EXPECT_TRUE(windows_->frame->refreshes.empty()) << item.what;
        EXPECT_EQ(cache_->Objects().size(), cached) << item.what;
        EXPECT_EQ(Number("SELECT COUNT(*) FROM locks"), locks) << item.what;
        EXPECT_EQ(Numbers("SELECT id FROM documents ORDER BY id"), documents) << item.what;
        EXPECT_EQ(*doc_->mpoGetCurrentVault(), vault_.viewId) << item.what;
        EXPECT_TRUE(node_->mbIsLoggedIn()) << item.what;
        EXPECT_FALSE(gbCommandInProgress) << item.what;
    }
}

}  // namespace
