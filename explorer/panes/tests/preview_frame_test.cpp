// The preview frame over a recording stand-in of the preview library, and
// over the real library showing a picture.
#include "recording_preview_library.h"

#include "explorer/panes/preview_frame.h"

#include "testsupport/log_capture.h"
#include "ui/message_queue.h"
#include "ui/window_functions.h"
#include "ui/window_messages.h"
#include "ui/window_styles.h"
#include "ui_testing/ui_test.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using panes_testing::FakeLibrary;
using panes_testing::RecordingPreview;

class PreviewFrameTest : public ui_testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        FakeLibrary::Reset();
        previous_ = gvSetPreviewLibrary({&FakeLibrary::Create, &FakeLibrary::Destroy});
        host_ = new CFrameWnd;  // deletes itself with its window
        // Shown, as a main frame is: its child frames live inside it and
        // follow their sizes only while shown.
        ASSERT_TRUE(host_->Create(nullptr, u"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 300}));
    }
    void TearDown() override {
        if (IsWindow(hostWindow())) ::DestroyWindow(hostWindow());
        gvSetPreviewLibrary(previous_);
        UiTest::TearDown();
    }
    HWND hostWindow() const { return host_ ? host_->GetSafeHwnd() : nullptr; }

    // A preview frame made as a pane is: a child frame of the host.
    PreviewFrame* MakeFrame(RECT rect = RECT{0, 0, 300, 200}) {
        auto* frame = new PreviewFrame;
        if (!frame->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, rect, host_)) {
            ADD_FAILURE() << "the preview frame was not created";
            delete frame;
            return nullptr;
        }
        return frame;
    }

    CFrameWnd* host_ = nullptr;
    PreviewLibrary previous_{};
};

TEST_F(PreviewFrameTest, TheObjectMakesItsWindowInTheFrameAndFollowsItsSize) {
    PreviewFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(FakeLibrary::made, 1);
    EXPECT_TRUE(frame->mbHasPreview());
    EXPECT_EQ(FakeLibrary::last->createdIn, frame->GetSafeHwnd());
    EXPECT_EQ(std::count(FakeLibrary::calls.begin(), FakeLibrary::calls.end(), "CreatePreviewWindow frame"), 1);

    const LONG style = GetWindowLongW(frame->GetSafeHwnd(), GWL_STYLE);
    EXPECT_EQ(style & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN), WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    EXPECT_EQ(GetWindowLongW(frame->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);

    FakeLibrary::calls.clear();
    MoveWindow(frame->GetSafeHwnd(), 0, 0, 320, 180, TRUE);
    QCoreApplication::processEvents();
    ASSERT_FALSE(FakeLibrary::calls.empty());
    EXPECT_EQ(FakeLibrary::calls.back(), "Resize 0 320x180");

    EXPECT_EQ(SendMessageW(frame->GetSafeHwnd(), WM_ERASEBKGND, 0, 0), 1) << "the preview paints everything";
}

TEST_F(PreviewFrameTest, EveryOperationReachesThePreviewObject) {
    PreviewFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    FakeLibrary::calls.clear();
    SkellanLib::IPreviewFrame& preview = *frame;
    preview.SetBomViewCallback(nullptr, 0);
    preview.SetViewMode(SkellanLib::kViewModeFull);
    preview.ShowText(u"Several rows", 1, 0);
    preview.ShowText(u"", 1, 1);
    EXPECT_TRUE(preview.ShowFile(u"/tmp/a.png"));
    preview.Resize(0, 10, 20);
    EXPECT_EQ(FakeLibrary::calls,
              (std::vector<std::string>{"SetBomViewCallback null 0", "SetViewMode 2", "ShowText 12 1 0",
                                        "ShowText 0 1 1", "ShowFile", "Resize 0 10x20"}));
}

TEST_F(PreviewFrameTest, ThePreviewObjectIsGivenBackOnceWhicheverWayTheFrameGoes) {
    // Its own DestroyWindow.
    PreviewFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->DestroyWindow());
    QCoreApplication::processEvents();
    EXPECT_EQ(FakeLibrary::destroyed, 1);

    // With its parent: the frame's own DestroyWindow is never called.
    ASSERT_NE(MakeFrame(), nullptr);
    ::DestroyWindow(hostWindow());
    host_ = nullptr;
    QCoreApplication::processEvents();
    EXPECT_EQ(FakeLibrary::destroyed, 2);

    // Made but never created: its destruction gives it back.
    delete new PreviewFrame;
    EXPECT_EQ(FakeLibrary::made, 3);
    EXPECT_EQ(FakeLibrary::destroyed, 3);
}

TEST_F(PreviewFrameTest, WithoutAPreviewObjectTheFrameStaysEmptyAndSaysSoOnce) {
    testsupport::LogCapture log;
    FakeLibrary::makesObjects = false;
    PreviewFrame* first = MakeFrame();
    PreviewFrame* second = MakeFrame();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(first->mbHasPreview());
    EXPECT_TRUE(IsWindow(first->GetSafeHwnd())) << "the program goes on without a preview";
    first->ShowText(u"text", 1, 0);
    first->Resize(0, 10, 10);
    EXPECT_FALSE(first->ShowFile(u"/tmp/a.png"));
    EXPECT_FALSE(first->CreatePreviewWindow(nullptr, first->GetSafeHwnd()));
    EXPECT_TRUE(second->DestroyWindow());
    EXPECT_EQ(FakeLibrary::destroyed, 0);
    EXPECT_EQ(log.Messages().size(), 1u) << "two frames, one line";
}

TEST_F(PreviewFrameTest, TheLibrarysPreviewShowsAPictureFillingTheFrame) {
    gvSetPreviewLibrary(previous_);  // the real library
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(120, 60, QImage::Format_ARGB32);
    picture.fill(QColor(200, 130, 1));
    const QString path = dir.filePath("sketch.png");
    ASSERT_TRUE(picture.save(path, "PNG"));

    PreviewFrame* frame = MakeFrame(RECT{0, 0, 300, 200});
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->mbHasPreview());
    HWND preview = nullptr;
    EnumChildWindows(
        frame->GetSafeHwnd(),
        [](HWND child, LPARAM found) {
            *reinterpret_cast<HWND*>(found) = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&preview));
    ASSERT_TRUE(IsWindow(preview));
    MoveWindow(frame->GetSafeHwnd(), 0, 0, 260, 150, TRUE);
    QCoreApplication::processEvents();
    RECT inside{};
    GetClientRect(preview, &inside);
    RECT frameClient{};
    GetClientRect(frame->GetSafeHwnd(), &frameClient);
    EXPECT_EQ(inside.right, frameClient.right);
    EXPECT_EQ(inside.bottom, frameClient.bottom);

    EXPECT_TRUE(frame->ShowFile(path.toStdU16String().c_str()));
    // The picture comes from the renderer process.
    QElapsedTimer waited;
    waited.start();
    while (frame->mbRendering() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_FALSE(frame->mbRendering());
    const QImage shown = frame->Widget()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(200, 130, 1));
    EXPECT_FALSE(frame->ShowFile((path + ".gone").toStdU16String().c_str()));
}

}  // namespace
