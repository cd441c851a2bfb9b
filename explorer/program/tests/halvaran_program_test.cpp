// The program Halvaran on the demo vault: the real program started as a
// process takes a later start's command line and ends cleanly when asked
// to; its first window, made in this process, shows the demo vault's
// document.
#include "explorer/shell/halvaran_program.h"

#include "explorer/document/halvaran_doc.h"

#include "explorer_testing/demo_vault_fixture.h"

#include "com_testing/register_server.h"
#include "testsupport/child_process.h"
#include "ui/framework/frame_wnd.h"
#include "ui/window.h"
#include "ui/window_functions.h"
#include "winapi/state_root.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr char16_t kSameProcClass[] = u"HalvaranSameProcClass";

class HalvaranProgramTest : public explorer_testing::DemoVaultTest {
protected:
    void SetUp() override {
        DemoVaultTest::SetUp();
        if (HasFatalFailure()) return;
        // The view and notification servers the program connects to.
        ASSERT_EQ(com_testing::RegisterServerLibrary(u"ViewServer.dll"), S_OK);
    }

    // Whether a first instance's hidden window can be found now; the
    // stand-in handle is dropped again.
    static bool FirstInstanceFound() {
        HWND found = FindWindowW(kSameProcClass, nullptr);
        if (found) DestroyWindow(found);
        return found != nullptr;
    }

    // Waits until `first` has published its hidden window (a socket file
    // appears in the user's window folder), or has ended.
    static bool WaitForFirstInstance(testsupport::ChildProcess& first) {
        const std::filesystem::path folder = winapi::KernelObjectDir() / "windows";
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
        const int watch = inotify_init1(IN_CLOEXEC);
        if (watch < 0) return false;
        inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_ATTRIB);
        bool found = FirstInstanceFound();
        while (!found && kill(first.pid(), 0) == 0) {
            pollfd ready{watch, POLLIN, 0};
            if (poll(&ready, 1, 60000) <= 0) break;
            char events[4096];
            (void)read(watch, events, sizeof events);
            found = FirstInstanceFound();
        }
        close(watch);
        return found;
    }
};

TEST_F(HalvaranProgramTest, RunsAsOneProcessTakesALaterStartsLineAndEndsCleanlyWhenAsked) {
    testsupport::ChildProcess first(testsupport::SiblingProgram("Halvaran"), {});
    ASSERT_TRUE(WaitForFirstInstance(first));

    // A later start hands its line to the first and ends; the first opens a
    // window for it once its own first window is up.
    testsupport::ChildProcess later(testsupport::SiblingProgram("Halvaran"), {"/itempath", "Demo"});
    EXPECT_EQ(later.Wait(std::chrono::seconds(60)), 0);

    // The session's end request closes the windows; the program then ends
    // the usual way, with its exit code 0 (and no leak under the sanitizer).
    ASSERT_EQ(kill(first.pid(), SIGTERM), 0);
    EXPECT_EQ(first.Wait(std::chrono::seconds(60)), 0);
    // The first instance took its window with it: a new start is a first one.
    EXPECT_FALSE(FirstInstanceFound());
}

TEST_F(HalvaranProgramTest, FirstWindowIsShownWithTheDocumentOfTheMachinesVaults) {
    std::unique_ptr<CWinApp> app = gpoMakeHalvaranApp();
    ASSERT_TRUE(app->InitInstance());
    auto* frame = dynamic_cast<CFrameWnd*>(app->m_pMainWnd);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(IsWindowVisible(frame->m_hWnd));
    EXPECT_TRUE(FirstInstanceFound()) << "this process is the first instance now";

    auto* document = dynamic_cast<CHalvaranDoc*>(frame->GetActiveDocument());
    ASSERT_TRUE(document);
    ASSERT_TRUE(document->moVaultManager);
    EXPECT_TRUE(document->moVaultManager->FindVaultNodeByName(kVault));

    // For people to look at: the first window as it is today.
    ui::Window* window = ui::WindowFromHandle(frame->m_hWnd);
    ASSERT_TRUE(window);
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath("halvaran_first_window.png");
    EXPECT_TRUE(window->Widget()->grab().save(path)) << path.toStdString();

    frame->DestroyWindow();
    EXPECT_EQ(app->ExitInstance(), 0);
    EXPECT_FALSE(FirstInstanceFound()) << "the first instance's exit removes its window";
}

}  // namespace
