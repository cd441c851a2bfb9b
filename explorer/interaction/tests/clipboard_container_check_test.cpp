// The dispatcher's check of the application's payload (codes 26 and 27):
// the payload and the view's vault are required, and the export of a
// payload that holds nothing makes no array to destroy.
#include "explorer/interaction/clipboard_container_check.h"

#include "explorer/interaction/application_payload.h"

#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"

#include "explorer_testing/command_windows.h"
#include "explorer_testing/item_objects.h"
#include "explorer_testing/logged_in_document.h"

#include "common/error_codes.h"

#include "ui/framework/win_app.h"
#include "ui_testing/ui_test.h"

#include <gtest/gtest.h>

using namespace item_objects;

namespace {

class PayloadApplication : public CWinApp, public ApplicationPayload {
public:
    void mvSetDragDropContainer(RefPtr<CDragDropContainer> payload) override { payload_ = std::move(payload); }
    RefPtr<CDragDropContainer> mpoGetDragDropContainer() const override { return payload_; }

private:
    RefPtr<CDragDropContainer> payload_;
};

class ClipboardContainerCheckTest : public LoggedInDocumentTest {
protected:
    void SetUp() override {
        LoggedInDocumentTest::SetUp();
        if (HasFatalFailure()) return;
        ui_testing::EnsureApplication();
        doc_->mvSetCurrentVault(node_->moViewID);
    }
    HRESULT Check(command_testing::CommandTestView* view, UINT code) {
        ItmMenuContext context(static_cast<LONG>(code));
        return CCommandManager(view, &context).ExecuteCommand();
    }
};

TEST_F(ClipboardContainerCheckTest, ThePayloadAndTheViewsVaultAreRequiredAndAnEmptyExportMakesNoArray) {
    ScopedItemCommandHandler check(CommandHandler::kCheckClipboardContainer, &ghCheckClipboardContainer);
    command_testing::CommandWindows<command_testing::FolderTestView> windows(doc_.get());
    ASSERT_TRUE(windows.view);
    PayloadApplication app;
    // No payload.
    EXPECT_EQ(Check(windows.view, kCmdCheckClipboardContainer), E_OXN_NULL_VALUE);

    // A payload of nodes that holds none: nothing exported, nothing to destroy.
    RefPtr<CDragDropContainer> empty(
        new CDragDropContainer(std::vector<std::u16string>{}, kPayloadCopy, nullptr, nullptr));
    empty->mbHoldsNodes = true;
    app.mvSetDragDropContainer(empty);
    // The view must show a vault.
    EXPECT_EQ(Check(windows.view, kCmdCheckClipboardContainer), E_POINTER);
    windows.view->vault = node_;
    EXPECT_EQ(Check(windows.view, kCmdCheckClipboardContainer2), S_OK);

    // A payload of paths is exported and the array destroyed at once.
    app.mvSetDragDropContainer(RefPtr<CDragDropContainer>(new CDragDropContainer(
        std::vector<std::u16string>{u"/work/pump.part"}, kPayloadFiles, nullptr, nullptr)));
    EXPECT_EQ(Check(windows.view, kCmdCheckClipboardContainer), S_OK);
    windows.view->vault = nullptr;
    app.mvSetDragDropContainer(nullptr);
}

}  // namespace
