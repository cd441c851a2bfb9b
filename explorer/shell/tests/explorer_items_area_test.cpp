// The main frame's items area as the program makes it: the items-and-preview
// frame with the action pane above the card preview, inside the frame (not a
// window of its own), handing the frame its action pane, clearing the
// preview for it and hiding and showing the preview for its Card Preview
// switch.
#include "explorer_items_area.h"
#include "frame_client.h"
#include "main_frame.h"
#include "main_frame_resources.h"

#include "explorer/panes/action_pane_view.h"
#include "explorer/panes/items_and_preview_frame.h"
#include "explorer/panes/preview_frame.h"

#include "explorer/views/item_folder_view.h"
#include "explorer/views/master_view.h"

#include "explorer/commands/command_ids.h"

#include "explorer/data/command_in_progress.h"

#include "explorer/document/halvaran_doc.h"

#include "testsupport/fresh_machine.h"
#include "ui/framework/doc_template.h"
#include "ui/framework/win_app.h"
#include "ui/message_queue.h"
#include "ui/string_table.h"
#include "ui/window_functions.h"
#include "ui_testing/ui_test.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class ItemsAreaApplication : public CWinApp, public ApplicationRefresh {
public:
    ItemsAreaApplication()
        : CWinApp(u"HalvaranItemsAreaTest"),
          ApplicationRefresh([](CCache*, std::vector<RefPtr<CCacheObj>>&, RefreshNs::RefreshItemI*) { return S_OK; }) {}
    RefPtr<CVaultManager> GetVaultManager() override { return vaults; }
    void SetVaultManager(RefPtr<CVaultManager> shared) override { vaults = std::move(shared); }
    CViewServerEventHandler* GetViewServerEventHandler() override { return nullptr; }

    RefPtr<CVaultManager> vaults;
};

// A CCmdUI that keeps the check mark the update handler set.
class CheckProbe : public CCmdUI {
public:
    explicit CheckProbe(UINT id) { m_nID = id; }
    void SetCheck(int check) override { checked = check; }
    int checked = -1;
};

// The windows made as children of `parent` itself.
std::vector<HWND> ChildWindowsOf(HWND parent) {
    struct Search {
        HWND parent;
        std::vector<HWND> found;
    } search{parent, {}};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM lParam) -> BOOL {
            auto* state = reinterpret_cast<Search*>(lParam);
            if (GetParent(child) == state->parent) state->found.push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int HeightOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect.bottom - rect.top;
}

class ExplorerItemsAreaTest : public ui_testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        gvRegisterMainFrameResources();
        ui::RegisterString(kMainFrameResource, u"Halvaran\n\nHalvaran\n\n\nHalvaran.Document\nHalvaran.Document");
        previousPane_ = CItemsAndPreviewFrame::SetActionPaneClass(RUNTIME_CLASS(CActionPaneView));
        gvSetMainFrameViewClasses({nullptr, RUNTIME_CLASS(CExplorerItemsArea)});
        app_ = std::make_unique<ItemsAreaApplication>();
        template_ = new CMultiDocTemplate(kMainFrameResource, RUNTIME_CLASS(CHalvaranDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CItemFolderView));
        app_->AddDocTemplate(template_);
    }
    void TearDown() override {
        template_->CloseAllDocuments(TRUE);
        ui::PumpWaitingMessages();
        MSG quit{};
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        app_.reset();
        gvSetMainFrameViewClasses({});
        CItemsAndPreviewFrame::SetActionPaneClass(previousPane_);
        UiTest::TearDown();
    }

    CMainFrame* OpenFrame() {
        CDocument* document = template_->CreateNewDocument();
        if (!document) return nullptr;
        CFrameWnd* frame = template_->CreateNewFrame(document, nullptr);
        if (!frame) return nullptr;
        template_->SetDefaultTitle(document);
        document->OnNewDocument();
        template_->InitialUpdateFrame(frame, document, TRUE);
        ui::PumpWaitingMessages();
        return DYNAMIC_DOWNCAST(CMainFrame, frame);
    }

    testsupport::FreshMachine machine_;
    std::unique_ptr<ItemsAreaApplication> app_;
    CMultiDocTemplate* template_ = nullptr;  // Not owned: the application owns it.
    CRuntimeClass* previousPane_ = nullptr;
};

TEST_F(ExplorerItemsAreaTest, TheFramesItemsAreaIsTheActionPaneAboveThePreview) {
    CMainFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    auto* pane = DYNAMIC_DOWNCAST(CActionPaneView, frame->mpoGetActionPaneView());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetDocument(), frame->GetActiveDocument());
    EXPECT_EQ(pane->GetTopLevelFrame(), frame);
    auto* area = DYNAMIC_DOWNCAST(CExplorerItemsArea, pane->GetParentFrame());
    ASSERT_NE(area, nullptr);
    // The area lies inside the main frame's window.
    EXPECT_FALSE(area->Widget()->isWindow());
    EXPECT_TRUE(frame->Widget()->isAncestorOf(pane->Widget()));

    // The preview is the pane's, and the frame clears it through the area.
    ASSERT_TRUE(area->mbHasPreview());
    EXPECT_EQ(pane->moGetPreviewManager().mpoGetPreview(), area->mpoGetPreviewFrame());
    pane->moGetPreviewManager().mvShowSeveral(u"two rows");
    area->mvShowNoPreview();
    EXPECT_EQ(pane->moGetPreviewManager().mlGetState(), CPreviewManager::kCleared);
    // Outside the explorer's application there are no application icons.
    EXPECT_EQ(area->mpoGetIconsManager(), nullptr);
}

// View > Card Preview hides the card preview of the preview library, the
// action pane taking the whole items area, and shows it again below the
// pane as it was; the menu's check mark follows.
TEST_F(ExplorerItemsAreaTest, CardPreviewHidesThePreviewForTheActionPaneAndShowsItAgain) {
    CMainFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    CView* pane = frame->mpoGetActionPaneView();
    ASSERT_NE(pane, nullptr);
    auto* area = DYNAMIC_DOWNCAST(CExplorerItemsArea, pane->GetParentFrame());
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->mbHasPreview());
    const HWND previewFrame = area->mpoGetPreviewFrame()->GetSafeHwnd();
    const std::vector<HWND> previewWindows = ChildWindowsOf(previewFrame);
    ASSERT_EQ(previewWindows.size(), 1u) << "the library's preview window in the frame";
    const HWND preview = previewWindows.front();
    const auto checkMark = [frame] {
        CheckProbe probe(kCmdCardPreview);
        frame->OnCmdMsg(kCmdCardPreview, CN_UPDATE_COMMAND_UI, &probe, nullptr);
        return probe.checked;
    };
    const auto cardPreviewCommand = [frame] {
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdCardPreview, 0), 0);
        ui::PumpWaitingMessages();
    };
    RECT areaClient{};
    GetClientRect(area->GetSafeHwnd(), &areaClient);
    const int areaHeight = areaClient.bottom - areaClient.top;

    EXPECT_TRUE(IsWindowVisible(preview));
    EXPECT_EQ(checkMark(), 1);
    const int paneHeight = HeightOf(pane->GetSafeHwnd());
    ASSERT_LT(paneHeight, areaHeight - 50) << "the preview has its room below the pane";
    const int previewHeight = HeightOf(previewFrame);

    cardPreviewCommand();
    EXPECT_FALSE(IsWindowVisible(preview));
    EXPECT_FALSE(IsWindowVisible(previewFrame));
    EXPECT_EQ(HeightOf(pane->GetSafeHwnd()), areaHeight);
    EXPECT_EQ(checkMark(), 0);
    EXPECT_FALSE(frame->GetCardPreviewVisible());

    cardPreviewCommand();
    EXPECT_TRUE(IsWindowVisible(preview));
    EXPECT_EQ(HeightOf(pane->GetSafeHwnd()), paneHeight);
    EXPECT_EQ(HeightOf(previewFrame), previewHeight);
    EXPECT_EQ(HeightOf(preview), previewHeight) << "the library's window fills its frame";
    EXPECT_EQ(checkMark(), 1);
    EXPECT_TRUE(frame->GetCardPreviewVisible());
}

// While a command runs, the pane's command-bar updates wait for its end:
// the vault may be inside a transaction of the command. The pane is asked
// once to post its update again when the command has ended.
TEST_F(ExplorerItemsAreaTest, APaneUpdateDuringACommandIsPostedAgainOnceItHasEnded) {
    CMainFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    auto* pane = DYNAMIC_DOWNCAST(CActionPaneView, frame->mpoGetActionPaneView());
    ASSERT_NE(pane, nullptr);
    auto* area = DYNAMIC_DOWNCAST(CExplorerItemsArea, pane->GetParentFrame());
    ASSERT_NE(area, nullptr);
    const auto postedUpdates = [&] {
        int count = 0;
        MSG message{};
        while (
            PeekMessageW(&message, pane->GetSafeHwnd(), kCommandBarUpdateMessage, kCommandBarUpdateMessage, PM_REMOVE))
            ++count;
        return count;
    };
    postedUpdates();
    {
        CommandInProgressScope command;
        area->mvUpdatePaneCommandBars(pane, 0, false);
        area->mvUpdatePaneCommandBars(pane, 0, true);
        EXPECT_EQ(postedUpdates(), 0);
    }
    EXPECT_EQ(postedUpdates(), 1);
}

}  // namespace
