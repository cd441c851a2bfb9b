// WM_COPYDATA to a window of another process, found by its class name.
#include "recording_window.h"
#include "testsupport/child_process.h"
#include "testsupport/fresh_machine.h"
#include "ui/copy_data.h"
#include "ui/message_queue.h"
#include "ui_testing/ui_test.h"
#include "winapi/errors.h"
#include "winapi/handles.h"
#include "winapi/sync.h"
#include "winapi/state_root.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr char16_t kClass[] = u"UiCopyDataReceiver";

class CopyDataTest : public ui_testing::UiTest {
protected:
    testsupport::FreshMachine machine_;

    static LRESULT Send(HWND hwnd, ULONG_PTR number, const std::string& bytes) {
        COPYDATASTRUCT data{number, static_cast<DWORD>(bytes.size()), const_cast<char*>(bytes.data())};
        return SendMessageW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    }
    static testsupport::ChildProcess StartReceiver() {
        return testsupport::ChildProcess(testsupport::SiblingProgram("copy_data_receiver_child"),
                                         {"UiCopyDataReceiver"});
    }
};

TEST_F(CopyDataTest, BytesAndNumberReachTheWindowOfAnotherProcess) {
    EXPECT_EQ(FindWindowW(kClass, nullptr), nullptr) << "nobody is listening yet";
    auto child = StartReceiver();
    ASSERT_TRUE(child.WaitForLine("ready"));

    HWND remote = FindWindowW(kClass, nullptr);
    ASSERT_NE(remote, nullptr);
    EXPECT_TRUE(IsWindow(remote));
    EXPECT_EQ(FindWindowW(u"uicopydatareceiver", nullptr), remote) << "class names compare without case";

    EXPECT_EQ(Send(remote, 42, "open C:\\Items\\Part.itm"), 1000 + 22) << "the receiver's result comes back";
    EXPECT_TRUE(child.WaitForLine("got 42 open C:\\Items\\Part.itm"));
    EXPECT_EQ(Send(remote, 7, ""), 1000);
    EXPECT_TRUE(child.WaitForLine("got 7 "));

    EXPECT_EQ(Send(remote, 0, "quit"), 1004);
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_EQ(FindWindowW(kClass, nullptr), nullptr) << "the window went with its process";
    EXPECT_EQ(Send(remote, 1, "late"), 0);
}

// A state root longer than a socket address can hold.
TEST_F(CopyDataTest, AWindowIsFoundUnderAStateRootTooLongForASocketAddress) {
    const std::string root = (machine_.root() / std::string(150, 'r')).string();
    const std::string saved = std::getenv(winapi::kStateRootVariable);
    ::setenv(winapi::kStateRootVariable, root.c_str(), 1);
    {
        auto child = StartReceiver();
        ASSERT_TRUE(child.WaitForLine("ready"));
        HWND remote = FindWindowW(kClass, nullptr);
        ASSERT_NE(remote, nullptr);
        EXPECT_EQ(Send(remote, 42, "long"), 1000 + 4);
        EXPECT_EQ(Send(remote, 0, "quit"), 1004);
        EXPECT_EQ(child.Wait(), 0);
    }
    ::setenv(winapi::kStateRootVariable, saved.c_str(), 1);
}

TEST_F(CopyDataTest, ANameHeldByALiveWindowIsNotTakenAndADeadOnesIs) {
    auto child = StartReceiver();
    ASSERT_TRUE(child.WaitForLine("ready"));
    RecordingWindow local;
    local.Create(nullptr, kClass, RECT{0, 0, 10, 10}, 0);
    EXPECT_FALSE(local.PublishToOtherProcesses()) << "a live window of another process holds the name";

    child.Kill();  // leaves its socket file behind
    child.Wait();
    EXPECT_TRUE(local.PublishToOtherProcesses()) << "the dead window's name is free again";
}

// The event that lets the receiver answer a "hold" message with this number.
class ReleaseEvent {
public:
    explicit ReleaseEvent(ULONG_PTR number) {
        std::u16string name = u"UiCopyDataRelease";
        for (char c : std::to_string(number)) name.push_back(static_cast<char16_t>(c));
        event_ = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    }
    ~ReleaseEvent() { CloseHandle(event_); }
    ReleaseEvent(const ReleaseEvent&) = delete;
    ReleaseEvent& operator=(const ReleaseEvent&) = delete;

    bool Made() const { return event_ != nullptr; }
    void Release() { SetEvent(event_); }

private:
    HANDLE event_ = nullptr;  // Owned.
};

TEST_F(CopyDataTest, ASenderWaitsForTheAnswerAsLongAsItsReplyTimeoutSays) {
    auto child = StartReceiver();
    ASSERT_TRUE(child.WaitForLine("ready"));
    HWND remote = FindWindowW(kClass, nullptr);
    ASSERT_NE(remote, nullptr);
    ReleaseEvent firstRelease(1);
    ReleaseEvent secondRelease(2);
    ASSERT_TRUE(firstRelease.Made() && secondRelease.Made());

    // The receiver holds the first message until released: no answer can
    // come within the shortened wait.
    constexpr auto kShortWait = std::chrono::milliseconds(200);
    const auto previous = ui::SetCopyDataReplyTimeout(kShortWait);
    EXPECT_EQ(previous, ui::kDefaultCopyDataReplyTimeout);
    SetLastError(0);
    EXPECT_EQ(Send(remote, 1, "hold"), 0) << "no answer within the shortened wait";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    ASSERT_TRUE(child.WaitForLine("got 1 hold"));
    // Its answer now comes late; the next sender must not take it for its own.
    firstRelease.Release();

    // The second message is held longer than the shortened wait: only the
    // default wait gets its answer. Holding it is the one bounded wait here,
    // since a timeout shows only in time passing.
    ui::SetCopyDataReplyTimeout(previous);
    const auto sent = std::chrono::steady_clock::now();
    std::thread releaser([&] {
        EXPECT_TRUE(child.WaitForLine("got 2 hold on"));
        std::this_thread::sleep_until(sent + 2 * kShortWait);
        secondRelease.Release();
    });
    EXPECT_EQ(Send(remote, 2, "hold on"), 1007) << "the default wait outlasts a slow receiver";
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 2 * kShortWait);
    releaser.join();
    EXPECT_EQ(Send(remote, 0, "quit"), 1004);
    EXPECT_EQ(child.Wait(), 0);
}

// A receiver that takes no connections (its thread is held) fills its
// socket's backlog; a finder must then give up rather than wait for ever,
// and must not take the live window's name.
TEST_F(CopyDataTest, AReceiverThatTakesNoConnectionsNeitherHangsTheFinderNorLosesItsName) {
    auto child = StartReceiver();
    ASSERT_TRUE(child.WaitForLine("ready"));
    HWND remote = FindWindowW(kClass, nullptr);
    ASSERT_NE(remote, nullptr);
    ReleaseEvent release(3);
    ASSERT_TRUE(release.Made());
    const auto previous = ui::SetCopyDataReplyTimeout(std::chrono::milliseconds(1));
    EXPECT_EQ(Send(remote, 3, "hold"), 0);
    ui::SetCopyDataReplyTimeout(previous);
    ASSERT_TRUE(child.WaitForLine("got 3 hold"));

    // Each look leaves a connection the held receiver does not take.
    bool gaveUp = false;
    for (int look = 0; look < 64 && !gaveUp; ++look) gaveUp = FindWindowW(kClass, nullptr) == nullptr;
    EXPECT_TRUE(gaveUp) << "a full backlog ends the look instead of blocking it";
    RecordingWindow local;
    local.Create(nullptr, kClass, RECT{0, 0, 10, 10}, 0);
    EXPECT_FALSE(local.PublishToOtherProcesses()) << "a hung window still holds its name";

    release.Release();
    EXPECT_EQ(Send(remote, 0, "quit"), 1004) << "the receiver is well again";
    EXPECT_EQ(child.Wait(), 0);
}

TEST_F(CopyDataTest, OversizedPayloadsAreRefusedBeforeSending) {
    auto child = StartReceiver();
    ASSERT_TRUE(child.WaitForLine("ready"));
    HWND remote = FindWindowW(kClass, nullptr);
    ASSERT_NE(remote, nullptr);
    COPYDATASTRUCT data{1, ui::kMaxCopyDataBytes + 1, nullptr};
    std::string big(16, 'x');
    data.lpData = big.data();
    EXPECT_EQ(SendMessageW(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 0);
    EXPECT_EQ(Send(remote, 0, "quit"), 1004) << "the receiver is still well";
    EXPECT_EQ(child.Wait(), 0);
}

TEST_F(CopyDataTest, WithinTheProcessWindowProcGetsTheCallersData) {
    RecordingWindow local;
    local.Create(nullptr, kClass, RECT{0, 0, 10, 10}, 0);
    std::string seen;
    local.onMessage = [&seen](UINT message, WPARAM, LPARAM lParam) -> LRESULT {
        if (message != WM_COPYDATA) return RecordingWindow::kNotHandled;
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        seen.assign(static_cast<const char*>(data->lpData), data->cbData);
        return 5;
    };
    EXPECT_EQ(FindWindowW(kClass, nullptr), local.Handle()) << "this process's own window first";
    EXPECT_EQ(Send(local.Handle(), 0, "local"), 5);
    EXPECT_EQ(seen, "local");
}

}  // namespace
