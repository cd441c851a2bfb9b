// The items-and-preview frame: its two panes, how it introduces them, and
// the commands it keeps.
#include "recording_preview_library.h"

#include "explorer/panes/action_pane_frame_link.h"
#include "explorer/panes/items_and_preview_frame.h"
#include "explorer/panes/preview_frame.h"

#include "explorer/document/bom_view_callback_impl.h"

#include "ui/framework/create_context.h"
#include "ui/framework/view.h"
#include "ui/message_queue.h"
#include "ui/window_messages.h"
#include "ui/window_styles.h"
#include "ui_testing/ui_test.h"

#include <QCoreApplication>
#include <QSplitter>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using panes_testing::FakeLibrary;

// An action pane that keeps what the frame hands it.
class TestActionPane : public CView, public ActionPaneFrameLink {
    DECLARE_DYNCREATE(TestActionPane)
public:
    ~TestActionPane() override {
        if (callback) callback->Release();
    }
    void OnDraw(CDC*) override {}
    void mvSetPreviewFrame(PreviewFrame* frame) override { previewFrame = frame; }
    void mvSetBomViewCallback(BomViewCallbackImpl* newCallback) override {
        if (newCallback) newCallback->AddRef();
        if (callback) callback->Release();
        callback = newCallback;
    }
    // Records the commands routed to it.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
        if (nCode == CN_COMMAND) commands.push_back(nID);
        return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

    PreviewFrame* previewFrame = nullptr;
    BomViewCallbackImpl* callback = nullptr;
    std::vector<UINT> commands;
};
IMPLEMENT_DYNCREATE(TestActionPane, CView)

// A view that is no action pane.
class PlainView : public CView {
    DECLARE_DYNCREATE(PlainView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(PlainView, CView)

class ItemsAndPreviewFrameTest : public ui_testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        FakeLibrary::Reset();
        previousLibrary_ = gvSetPreviewLibrary({&FakeLibrary::Create, &FakeLibrary::Destroy});
        previousClass_ = CItemsAndPreviewFrame::SetActionPaneClass(RUNTIME_CLASS(TestActionPane));
        host_ = new CFrameWnd;
        ASSERT_TRUE(host_->Create(nullptr, u"Host", WS_OVERLAPPEDWINDOW, RECT{0, 0, 500, 700}));
        host_->ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        if (IsWindow(host_->GetSafeHwnd())) host_->DestroyWindow();
        CItemsAndPreviewFrame::SetActionPaneClass(previousClass_);
        gvSetPreviewLibrary(previousLibrary_);
        UiTest::TearDown();
    }

    // Made as the main frame makes it: a child frame filling the host.
    CItemsAndPreviewFrame* MakeFrame() {
        auto* frame = new CItemsAndPreviewFrame;
        if (!frame->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 500, 700}, host_)) return nullptr;
        return frame;
    }

    CFrameWnd* host_ = nullptr;
    PreviewLibrary previousLibrary_{};
    CRuntimeClass* previousClass_ = nullptr;
};

TEST_F(ItemsAndPreviewFrameTest, TheActionPaneAndThePreviewAreIntroducedInOrder) {
    CItemsAndPreviewFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    auto* actionPane = dynamic_cast<TestActionPane*>(frame->mpoGetActionPane());
    ASSERT_NE(actionPane, nullptr);
    PreviewFrame* preview = frame->mpoGetPreviewFrame();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->mbHasPreview());
    EXPECT_EQ(actionPane->previewFrame, preview);
    ASSERT_NE(actionPane->callback, nullptr);
    EXPECT_EQ(frame->GetActiveView(), actionPane);

    // The preview's window when its pane is made, then the callback, then
    // the view mode.
    std::vector<std::string> creation;
    for (const std::string& call : FakeLibrary::calls)
        if (call.rfind("Resize", 0) != 0) creation.push_back(call);
    EXPECT_EQ(creation, (std::vector<std::string>{"CreatePreviewWindow frame", "SetBomViewCallback callback 0",
                                                  "SetViewMode 2"}));
}

TEST_F(ItemsAndPreviewFrameTest, TheActionPaneStartsTwoHundredPixelsHighAboveThePreview) {
    CItemsAndPreviewFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    auto* splitter = static_cast<QSplitter*>(frame->moGetSplitter().Widget());
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->orientation(), Qt::Vertical);
    QCoreApplication::processEvents();
    EXPECT_EQ(splitter->sizes().value(0), 200);
    EXPECT_GT(splitter->sizes().value(1), 300) << "the preview takes the rest";
}

TEST_F(ItemsAndPreviewFrameTest, CommandsFromTwoThousandToFortyThousandEndAtTheFrame) {
    CItemsAndPreviewFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    auto* actionPane = dynamic_cast<TestActionPane*>(frame->mpoGetActionPane());
    ASSERT_NE(actionPane, nullptr);
    for (UINT id : {2000u, 32771u, 40000u}) {
        EXPECT_TRUE(frame->OnCommand(MAKEWPARAM(id, 0), 0)) << id;
    }
    EXPECT_TRUE(actionPane->commands.empty()) << "none of them reached the action pane";
    // Others are routed as a frame routes them: to its active view first.
    frame->OnCommand(MAKEWPARAM(1999, 0), 0);
    frame->OnCommand(MAKEWPARAM(40001, 0), 0);
    EXPECT_EQ(actionPane->commands, (std::vector<UINT>{1999, 40001}));
}

TEST_F(ItemsAndPreviewFrameTest, WithoutAnActionPaneTheFrameIsNotCreated) {
    CItemsAndPreviewFrame::SetActionPaneClass(RUNTIME_CLASS(PlainView));
    EXPECT_EQ(MakeFrame(), nullptr);
    CItemsAndPreviewFrame::SetActionPaneClass(nullptr);
    EXPECT_EQ(MakeFrame(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(FakeLibrary::made, FakeLibrary::destroyed) << "a preview made meanwhile is given back";
}

}  // namespace

namespace {

// Made from a creation context that names the document's view class (as
// the main frame's own does): the preview's pane holds the preview alone,
// no view of that class.
TEST_F(ItemsAndPreviewFrameTest, TheContextsViewClassMakesNoViewInThePreview) {
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(PlainView);
    auto* frame = new CItemsAndPreviewFrame;
    ASSERT_TRUE(frame->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 500, 700}, host_, nullptr, 0, &context));
    PreviewFrame* preview = frame->mpoGetPreviewFrame();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetDlgItem(AFX_IDW_PANE_FIRST), nullptr);
    EXPECT_TRUE(preview->mbHasPreview());
}

}  // namespace
