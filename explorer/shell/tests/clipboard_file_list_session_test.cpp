// A big file list copied by another program of the display while a real
// main frame is up on the demo vault: a file manager copying a folder of a
// hundred thousand files. The frame's views are told of every clipboard
// change; the window must go on answering, and the list is read when a paste
// asks for it.
//
// Only a display's clipboard is shared between processes (offscreen, each
// process has its own): the test runs on a display of its own, an Xvfb it
// starts, with the frame on the X platform. Without Xvfb, or when the test
// program's application was made before on another platform (its cases run
// in one process), the test is skipped.
#include "main_frame_session_fixture.h"

#include "explorer/views/master_view_helper.h"

#include "explorer/interaction/application_payload.h"
#include "explorer/interaction/drag_drop_container.h"

#include "explorer_testing/payload_application.h"

#include "bellquist/enums.h"
#include "testsupport/child_process.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

constexpr int kCopiedFiles = 100000;

// The longest the window may go without taking its events.
constexpr qint64 kAnswerWithinMs = 500;

// The program Xvfb on the PATH; empty when there is none.
std::filesystem::path XvfbProgram() {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (size_t start = 0; start <= folders.size();) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path program = std::filesystem::path(folders.substr(start, end - start)) / "Xvfb";
        if (!folders.substr(start, end - start).empty() && access(program.c_str(), X_OK) == 0) return program;
        start = end + 1;
    }
    return {};
}

// The processes the test starts, for the alarm to end as well: a process
// killed by a signal runs no destructor.
volatile sig_atomic_t gDisplayPid = 0;
volatile sig_atomic_t gOwnerPid = 0;

// The alarm's handler: the window stopped answering and will not give the
// test back its events.
void GiveUpOnAFrozenWindow(int) {
    static const char kMessage[] = "the window stopped answering for two minutes: the test gives up\n";
    (void)!write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    if (gOwnerPid > 0) kill(gOwnerPid, SIGKILL);
    if (gDisplayPid > 0) kill(gDisplayPid, SIGKILL);
    _exit(1);
}

// The test's own display, kept to the end of the process: the program's
// application stays connected to it until then.
std::unique_ptr<testsupport::ChildProcess>& OwnDisplay() {
    static std::unique_ptr<testsupport::ChildProcess> display;
    return display;
}

class ClipboardFileListSessionTest : public main_frame_testing::MainFrameSessionTest {
protected:
    std::unique_ptr<explorer_testing::FakeApplication> MakeApplication() override {
        return std::make_unique<explorer_testing::PayloadApplication>();
    }

    void SetUp() override {
        if (QCoreApplication::instance() && QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "the application runs on " << QGuiApplication::platformName().toStdString()
                         << " already: run this case in a process of its own";
        if (!OwnDisplay()) {
            const std::filesystem::path xvfb = XvfbProgram();
            if (xvfb.empty()) GTEST_SKIP() << "no Xvfb to share a clipboard between processes";
            // -displayfd: Xvfb takes a free display and writes its number;
            // -terminate: it ends when its last client has gone, should the
            // test end without ending it.
            OwnDisplay() = std::make_unique<testsupport::ChildProcess>(
                xvfb, std::vector<std::string>{"-displayfd", "1", "-terminate", "-nolisten", "tcp", "-screen", "0",
                                               "1280x800x24"});
            gDisplayPid = OwnDisplay()->pid();
            std::string number;
            ASSERT_TRUE(OwnDisplay()->ReadLine(number)) << "Xvfb did not start";
            setenv("DISPLAY", (":" + number).c_str(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
        }
        started_ = true;
        MainFrameSessionTest::SetUp();
    }
    void TearDown() override {
        if (!started_) return;
        gvSetClipboardContainer(nullptr);
        MainFrameSessionTest::TearDown();
    }

    bool started_ = false;
};

TEST_F(ClipboardFileListSessionTest, AHundredThousandFilesCopiedByAnotherProgramLeaveTheWindowAnswering) {
    // An item of the demo vault selected in the action pane, as a paste's target.
    const LONG folder = Number(
        "SELECT folder_id FROM documents WHERE doc_type = 4 AND deleted = 0 GROUP BY folder_id "
        "ORDER BY COUNT(*) DESC LIMIT 1");
    const std::vector<LONG> items = Numbers(
        "SELECT id FROM documents WHERE doc_type = 4 AND deleted = 0 AND "
        "folder_id = " +
        std::to_string(folder) + " ORDER BY name_key");
    ASSERT_FALSE(items.empty());
    ExpectLoginDialog();
    frame_->mvSelectItems(FolderPath(folder), {items.front()});
    ui::PumpWaitingMessages();
    ASSERT_EQ(SelectedItems(Pane()), std::set<LONG>{items.front()});
    // Something cut earlier in the window, which copied files replace.
    gvSetClipboardContainer(
        new CDragDropContainer(std::vector<std::u16string>{u"/tmp/cut"}, kPayloadFiles, nullptr, nullptr));

    // The window's events: a timer's ticks, and the longest time between
    // two of them, until `done` says so at a tick.
    QTimer ticks;
    ticks.setInterval(10);
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    auto tickUntil = [&](const std::function<bool()>& done) {
        QEventLoop loop;
        longest = 0;
        const QMetaObject::Connection tick = QObject::connect(&ticks, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.restart());
            if (done()) loop.quit();
        });
        sinceTick.start();
        ticks.start();
        loop.exec();
        ticks.stop();
        QObject::disconnect(tick);
    };
    // The window drawn as it is first shown, before the other program starts.
    int settling = 0;
    tickUntil([&settling] { return ++settling == 5; });

    // The frame's views hear of a change before this test does.
    bool changed = false;
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [&changed] { changed = true; });
    // A window that stops answering never gives the test back its events:
    // the alarm ends the process then.
    signal(SIGALRM, GiveUpOnAFrozenWindow);
    alarm(120);
    testsupport::ChildProcess owner(testsupport::SiblingProgram("clipboard_owner_child"),
                                    {std::to_string(kCopiedFiles)});
    gOwnerPid = owner.pid();
    ASSERT_TRUE(owner.WaitForLine("owned")) << "the other program did not take the clipboard";
    int ticksAfterChange = 0;
    tickUntil([&] { return changed && ++ticksAfterChange == 3; });
    EXPECT_LT(longest, kAnswerWithinMs) << "the window stopped answering for " << longest << " ms";
    EXPECT_FALSE(GetClipboardContainer()) << "what was cut gives way to the copied files";

    // The paste reads the whole list from the other program.
    ASSERT_TRUE(CMasterViewHelper(Pane()).PasteFromClipboard());
    alarm(0);
    gOwnerPid = 0;
    const RefPtr<CDragDropContainer> payload = GetClipboardContainer();
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->mlOperation, kPayloadFiles);
    ASSERT_EQ(payload->moPaths.size(), static_cast<size_t>(kCopiedFiles));
    EXPECT_EQ(payload->moPaths.front(), u"/tmp/copied/part-0.zvkprt");
    EXPECT_EQ(payload->moPaths.back(), u"/tmp/copied/part-" + std::u16string(u"99999") + u".zvkprt");
}

}  // namespace
