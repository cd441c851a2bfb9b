// The container of the "Folders" pane: its one child view joins its
// document, becomes the frame's active view and follows every resize; a
// child that cannot be made leaves the pane empty and the frame standing.
#include "explorer/views/folder_search_and_recent_view.h"

#include "ui/framework/create_context.h"
#include "ui/framework/document.h"
#include "ui/framework/frame_wnd.h"
#include "ui/framework/message_map.h"
#include "ui/geometry.h"
#include "ui/message_queue.h"
#include "ui/notify_header.h"
#include "ui/window_functions.h"
#include "ui/window_messages.h"
#include "ui/window_styles.h"
#include "ui_testing/ui_test.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class ChildView : public CView {
    DECLARE_DYNCREATE(ChildView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(ChildView, CView)

// A view whose window refuses to be made.
class RefusingView : public CView {
    DECLARE_DYNCREATE(RefusingView)
public:
    void OnDraw(CDC*) override {}

protected:
    afx_msg int OnCreate(LPCREATESTRUCT) { return -1; }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(RefusingView, CView)
BEGIN_MESSAGE_MAP(RefusingView, CView)
ON_WM_CREATE()
END_MESSAGE_MAP()

// A view whose construction throws.
class ThrowingView : public CView {
    DECLARE_DYNCREATE(ThrowingView)
public:
    ThrowingView() { throw std::runtime_error("no view"); }
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(ThrowingView, CView)

// The container with the child class a test chooses.
class Container : public FolderSearchAndRecentView {
public:
    explicit Container(CRuntimeClass* childClass) : childClass_(childClass) {}

protected:
    CRuntimeClass* mpoGetChildClass() const override { return childClass_; }

private:
    CRuntimeClass* childClass_;
};

int ChildWindows(HWND parent) {
    int count = 0;
    EnumChildWindows(
        parent,
        [](HWND, LPARAM counter) -> BOOL {
            ++*reinterpret_cast<int*>(counter);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

class KeptDocument : public CDocument {
public:
    KeptDocument() { m_bAutoDelete = FALSE; }
};

class FolderSearchAndRecentViewTest : public ui_testing::UiTest {
protected:
    void SetUp() override {
        ui_testing::UiTest::SetUp();
        frame = new CFrameWnd;  // deletes itself with its window
        ASSERT_TRUE(frame->Create(nullptr, u"Folders", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 400)));
        frame->ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        if (IsWindow(frameWindow())) frame->DestroyWindow();
        ui_testing::UiTest::TearDown();
    }
    HWND frameWindow() const { return frame->GetSafeHwnd(); }

    // The container (it deletes itself with its window) as a child of the
    // frame, over the document.
    Container* MakeContainer(CRuntimeClass* childClass) {
        auto* container = new Container(childClass);
        CCreateContext context;
        context.m_pCurrentDoc = &document;
        EXPECT_TRUE(
            container->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 150), frame, 1, &context));
        return container;
    }

    CFrameWnd* frame = nullptr;
    KeptDocument document;
};

TEST_F(FolderSearchAndRecentViewTest, TheChildFillsThePaneAndIsTheActiveView) {
    Container* container = MakeContainer(RUNTIME_CLASS(ChildView));
    CView* child = container->mpoGetChild();
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->IsKindOf(RUNTIME_CLASS(ChildView)));
    EXPECT_EQ(child->GetDocument(), &document);
    EXPECT_EQ(::GetParent(child->GetSafeHwnd()), container->GetSafeHwnd());
    EXPECT_EQ(frame->GetActiveView(), child);

    // A resize of the pane reaches the child.
    container->MoveWindow(0, 0, 320, 240);
    RECT client{};
    ::GetClientRect(container->GetSafeHwnd(), &client);
    RECT area{};
    ::GetWindowRect(child->GetSafeHwnd(), &area);
    EXPECT_EQ(area.right - area.left, client.right);
    EXPECT_EQ(area.bottom - area.top, client.bottom);
    EXPECT_EQ(client.right, 320);

    // Another tab chosen in the pane gives the frame its view back.
    frame->SetActiveView(nullptr);
    NMHDR tab{nullptr, 100, TCN_SELCHANGE};
    EXPECT_EQ(SendMessageW(container->GetSafeHwnd(), WM_NOTIFY, 100, reinterpret_cast<LPARAM>(&tab)), 0);
    EXPECT_EQ(frame->GetActiveView(), child);
}

TEST_F(FolderSearchAndRecentViewTest, AChildThatCannotBeMadeLeavesThePaneEmptyAndTheFrameStanding) {
    for (CRuntimeClass* childClass :
         {RUNTIME_CLASS(RefusingView), RUNTIME_CLASS(ThrowingView), static_cast<CRuntimeClass*>(nullptr)}) {
        Container* container = MakeContainer(childClass);
        ASSERT_TRUE(IsWindow(container->GetSafeHwnd())) << (childClass ? childClass->m_lpszClassName : "none");
        EXPECT_EQ(container->mpoGetChild(), nullptr);
        EXPECT_EQ(ChildWindows(container->GetSafeHwnd()), 0);
        EXPECT_EQ(frame->GetActiveView(), nullptr);
        container->MoveWindow(0, 0, 300, 200);  // nothing to move
        EXPECT_TRUE(IsWindow(frameWindow()));
        container->DestroyWindow();
    }
}

}  // namespace
