#include "winapi/soft_assert.h"

#include "testsupport/child_process.h"
#include "testsupport/log_capture.h"
#include "testsupport/scoped_environment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

using Messages = std::vector<std::string>;

// Doubles a count that must not be negative; -1 is the recovery.
constexpr int kDoubledAssertLine = __LINE__ + 2;
int Doubled(int count) {
    SOFT_ASSERT(count >= 0, return -1);
    return count * 2;
}

std::string ReportOf(const char* condition, int line) {
    return std::string("SOFT_ASSERT failed: ") + condition + " at " + __FILE__ + ":" + std::to_string(line);
}

// A shipped program: fatal mode off, whatever the test program was started
// with, and the log channel read.
class SoftAssertTest : public ::testing::Test {
protected:
    testsupport::ScopedEnvironment nonFatal_{winapi::kFatalAssertsVariable, "0"};
    testsupport::LogCapture log_;
};

TEST_F(SoftAssertTest, AHeldConditionLogsNothingAndGoesOn) {
    EXPECT_EQ(Doubled(3), 6);
    EXPECT_EQ(Doubled(0), 0);
    EXPECT_TRUE(log_.Messages().empty());
}

TEST_F(SoftAssertTest, ABrokenConditionIsLoggedWithItsPlaceAndTheActionRuns) {
    EXPECT_EQ(Doubled(-4), -1);
    EXPECT_EQ(log_.Messages(), Messages{ReportOf("count >= 0", kDoubledAssertLine)});
}

TEST_F(SoftAssertTest, BreakAndContinueReachTheCallersLoop) {
    std::vector<int> kept;
    int line = 0;
    for (int value : {1, -2, 3, 0, 5}) {
        SOFT_ASSERT(value != 0, break);
        line = __LINE__ + 1;
        SOFT_ASSERT(value > 0, continue);
        kept.push_back(value);
    }
    EXPECT_EQ(kept, (std::vector<int>{1, 3}));
    EXPECT_EQ(log_.Messages(), (Messages{ReportOf("value > 0", line), ReportOf("value != 0", line - 2)}));
}

TEST_F(SoftAssertTest, TheConditionIsEvaluatedOnce) {
    int calls = 0;
    SOFT_ASSERT(++calls == 2, calls += 10);
    EXPECT_EQ(calls, 11);
    EXPECT_EQ(log_.Messages().size(), 1u);
}

TEST(SoftAssertModeTest, OnlyOneSwitchesFatalModeOn) {
    struct Case {
        const char* value;
        bool fatal;
    };
    for (const Case& c : {Case{"1", true}, Case{"0", false}, Case{"", false}, Case{"yes", false}, Case{"10", false}}) {
        SCOPED_TRACE(c.value);
        testsupport::ScopedEnvironment mode(winapi::kFatalAssertsVariable, c.value);
        EXPECT_EQ(winapi::FatalAssertsEnabled(), c.fatal);
    }
}

TEST(SoftAssertDeathTest, InFatalModeTheProcessAbortsAtTheReport) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testsupport::ScopedEnvironment fatal(winapi::kFatalAssertsVariable, "1");
    EXPECT_EXIT(
        Doubled(-1), ::testing::KilledBySignal(SIGABRT),
        "platform: SOFT_ASSERT failed: count >= 0 at .*soft_assert_test.cpp:" + std::to_string(kDoubledAssertLine));
}

// A child process runs in the mode it inherits from the test that starts
// it, which is how fatal mode set for a test program reaches the programs
// its tests start.
TEST(SoftAssertChildTest, AChildProcessRunsInTheModeItInherits) {
    struct Case {
        const char* mode;
        bool aborts;
    };
    for (const Case& c : {Case{"1", true}, Case{"0", false}}) {
        SCOPED_TRACE(c.mode);
        testsupport::ScopedEnvironment inherited(winapi::kFatalAssertsVariable, c.mode);
        testsupport::ChildProcess child(testsupport::SiblingProgram("soft_assert_child"), {});
        if (c.aborts) {
            EXPECT_EQ(child.Wait(), 128 + SIGABRT);
        } else {
            EXPECT_TRUE(child.WaitForLine("recovered"));
            EXPECT_EQ(child.Wait(), 0);
        }
    }
}

}  // namespace
