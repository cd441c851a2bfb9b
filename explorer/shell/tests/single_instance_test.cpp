// One explorer process per user, with real processes: which start becomes
// the first instance, the lines later starts forward to it, the queue while
// it starts up, and a first instance that was killed.
#include "halvaran_same_proc_wnd.h"
#include "same_proc_child_protocol.h"
#include "testsupport/child_process.h"
#include "testsupport/fresh_machine.h"
#include "ui/copy_data.h"
#include "ui/message_queue.h"
#include "ui/window_functions.h"
#include "ui/window_messages.h"
#include "ui_testing/ui_test.h"
#include "winapi/command_line.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::ChildProcess;

constexpr int kFirstExit = 10;
constexpr int kLaterExit = 20;

class SingleInstanceTest : public ui_testing::UiTest {
protected:
    testsupport::FreshMachine machine_;

    static std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& args) {
        return std::make_unique<ChildProcess>(Program(), args);
    }
    static std::filesystem::path Program() { return testsupport::SiblingProgram("halvaran_same_proc_child"); }

    // The command line a start with `args` forwards, as the receiver prints it.
    static std::string LineOf(const std::vector<std::string>& args) {
        std::vector<std::u16string> arguments{winapi::ToUtf16(Program().string())};
        for (const auto& arg : args) arguments.push_back(winapi::ToUtf16(arg));
        return winapi::ToUtf8(winapi::JoinCommandLine(arguments));
    }

    // A later start that forwards its line and ends.
    static void Forward(const std::vector<std::string>& args) {
        ChildProcess later(Program(), args);
        EXPECT_TRUE(later.WaitForLine("later"));
        EXPECT_TRUE(later.WaitForLine("forwarded"));
        EXPECT_EQ(later.Wait(), kLaterExit);
    }

    // Steers the first instance through its own channel (see the protocol).
    static void Tell(DWORD word) {
        HWND first = FindWindowW(kSameProcClassName, nullptr);
        ASSERT_NE(first, nullptr);
        COPYDATASTRUCT data{word, sizeof(u""), const_cast<char16_t*>(u"")};
        EXPECT_NE(SendMessageW(first, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 0);
    }
    static LRESULT SendBytes(ULONG_PTR word, const std::string& bytes) {
        HWND first = FindWindowW(kSameProcClassName, nullptr);
        EXPECT_NE(first, nullptr);
        COPYDATASTRUCT data{word, static_cast<DWORD>(bytes.size()), const_cast<char*>(bytes.data())};
        return SendMessageW(first, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    }
};

TEST_F(SingleInstanceTest, OfTwoStartsAtOnceExactlyOneIsFirstAndGetsTheOthersLineOnce) {
    const std::vector<std::string> argsA{"--show=3", "--quit-after=1", "C:\\Items\\A part.itm"};
    const std::vector<std::string> argsB{"--show=7", "--quit-after=1", "/P", "B"};
    auto a = Start(argsA);
    auto b = Start(argsB);
    const int exitA = a->Wait();
    const int exitB = b->Wait();
    ASSERT_TRUE((exitA == kFirstExit && exitB == kLaterExit) || (exitA == kLaterExit && exitB == kFirstExit))
        << exitA << " " << exitB;

    ChildProcess& first = exitA == kFirstExit ? *a : *b;
    ChildProcess& later = exitA == kFirstExit ? *b : *a;
    const auto& laterArgs = exitA == kFirstExit ? argsB : argsA;
    const std::string laterShow = exitA == kFirstExit ? "7" : "3";
    EXPECT_TRUE(later.WaitForLine("forwarded"));
    EXPECT_TRUE(first.WaitForLine("received " + laterShow + " " + LineOf(laterArgs)))
        << "the whole line arrives with the sender's show command";
    EXPECT_TRUE(first.WaitForLine("open " + LineOf(laterArgs)));
    EXPECT_TRUE(first.WaitForLine("ended 1")) << "the line arrived once";
    EXPECT_EQ(FindWindowW(kSameProcClassName, nullptr), nullptr) << "the first instance took its window along";
}

TEST_F(SingleInstanceTest, ABurstOfForwardedLinesOpensInArrivalOrder) {
    auto first = Start({});
    ASSERT_TRUE(first->WaitForLine("first"));
    ASSERT_TRUE(first->WaitForLine("running"));
    const std::vector<std::vector<std::string>> lines{{"--show=1", "one"}, {"--show=2", "two"}, {"--show=3", "three"}};
    for (const auto& args : lines) Forward(args);
    for (const auto& args : lines) EXPECT_TRUE(first->WaitForLine("open " + LineOf(args)));
    Tell(kQuit);
    EXPECT_TRUE(first->WaitForLine("ended 3"));
    EXPECT_EQ(first->Wait(), kFirstExit);
}

TEST_F(SingleInstanceTest, LinesSentWhileStartingOpenAfterTheOwnLineInArrivalOrderAlsoDuringTheDrain) {
    const std::vector<std::string> ownArgs{"--hold-initialising", "own"};
    auto first = Start(ownArgs);
    ASSERT_TRUE(first->WaitForLine("first"));
    // Each later start ends only once its line is queued, so the order of
    // arrival is the order of these starts.
    const std::vector<std::string> a{"--show=4", "A", kPumpWhileOpening};
    const std::vector<std::string> b{"--show=5", "B"};
    const std::vector<std::string> c{"--show=6", "C"};
    const std::vector<std::string> d{"--show=8", "D"};
    Forward(a);
    Forward(b);
    Forward(c);
    EXPECT_TRUE(first->WaitForLine("received 6 " + LineOf(c)));
    Tell(kFinishInitialising);

    EXPECT_TRUE(first->WaitForLine("own " + LineOf(ownArgs))) << "the first instance's own line comes first";
    // Opening A dispatches messages: D arrives in the middle of the drain and
    // must wait behind B and C.
    ASSERT_TRUE(first->WaitForLine("opening " + LineOf(a)));
    Forward(d);
    for (const auto& args : {a, b, c, d}) EXPECT_TRUE(first->WaitForLine("open " + LineOf(args)));
    EXPECT_TRUE(first->WaitForLine("running"));
    Tell(kQuit);
    EXPECT_TRUE(first->WaitForLine("ended 4"));
    EXPECT_EQ(first->Wait(), kFirstExit);
}

// Any process of the user can send the window anything: a line without its
// null, an odd byte count, nothing at all.
TEST_F(SingleInstanceTest, APayloadWithoutTerminatorOrWithAnOddSizeIsTakenSafely) {
    auto first = Start({});
    ASSERT_TRUE(first->WaitForLine("running"));
    const std::u16string unterminated = u"no end";
    EXPECT_NE(SendBytes(11, std::string(reinterpret_cast<const char*>(unterminated.data()), unterminated.size() * 2)),
              0);
    EXPECT_TRUE(first->WaitForLine("received 11 no end"));
    const std::u16string odd = u"odd!";
    EXPECT_NE(SendBytes(12, std::string(reinterpret_cast<const char*>(odd.data()), odd.size() * 2 - 1)), 0);
    EXPECT_TRUE(first->WaitForLine("received 12 odd")) << "the unit the odd byte belongs to is dropped";
    EXPECT_EQ(SendBytes(13, ""), 0) << "an empty payload is ignored";
    const std::u16string early = std::u16string(u"cut") + u'\0' + u"hidden";
    EXPECT_NE(SendBytes(14, std::string(reinterpret_cast<const char*>(early.data()), early.size() * 2)), 0);
    EXPECT_TRUE(first->WaitForLine("received 14 cut")) << "the text ends at its first null";
    Tell(kQuit);
    EXPECT_TRUE(first->WaitForLine("ended 3")) << "the empty payload was not taken as a line";
    EXPECT_EQ(first->Wait(), kFirstExit);
}

TEST_F(SingleInstanceTest, AKilledFirstInstanceDoesNotStopTheNextStart) {
    {
        auto killed = Start({});
        ASSERT_TRUE(killed->WaitForLine("running"));
        killed->Kill();  // leaves its endpoint behind, and no clean-up runs
        killed->Wait();
    }
    EXPECT_EQ(FindWindowW(kSameProcClassName, nullptr), nullptr) << "a dead process's window is not found";

    auto next = Start({});
    ASSERT_TRUE(next->WaitForLine("first")) << "the next start becomes the first instance";
    ASSERT_TRUE(next->WaitForLine("running"));
    Forward({"--show=9", "after"});
    EXPECT_TRUE(next->WaitForLine("received 9 " + LineOf({"--show=9", "after"})));
    Tell(kQuit);
    EXPECT_EQ(next->Wait(), kFirstExit);
}

// A later start holds no endpoint: its end leaves the first instance's
// window in place, reachable by the next start.
TEST_F(SingleInstanceTest, OnlyTheFirstInstanceTearsTheEndpointDown) {
    auto first = Start({});
    ASSERT_TRUE(first->WaitForLine("running"));
    Forward({"--show=1", "x"});
    Forward({"--show=2", "y"});
    EXPECT_TRUE(first->WaitForLine("received 2 " + LineOf({"--show=2", "y"})));
    Tell(kQuit);
    EXPECT_TRUE(first->WaitForLine("ended 2"));
    EXPECT_EQ(first->Wait(), kFirstExit);
}

}  // namespace
