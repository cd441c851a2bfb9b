#include "winapi/log.h"

#include "testsupport/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

using Messages = std::vector<std::string>;

TEST(LogTest, WithoutASinkAMessageIsOneLineOnStderr) {
    ::testing::internal::CaptureStderr();
    winapi::Log("the cache could not be read");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "platform: the cache could not be read\n");
}

TEST(LogTest, ACaptureTakesTheMessagesUntilItEndsAndTheSinkBeforeComesBack) {
    testsupport::LogCapture outer;
    winapi::Log("first");
    {
        testsupport::LogCapture inner;
        winapi::Log("second");
        EXPECT_EQ(inner.Messages(), Messages{"second"});
    }
    winapi::Log("third");
    EXPECT_EQ(outer.Messages(), (Messages{"first", "third"}));
}

TEST(LogTest, MessagesOfSeveralThreadsArriveWhole) {
    testsupport::LogCapture capture;
    constexpr int kThreads = 4;
    constexpr int kMessages = 200;
    Messages expected;
    for (int t = 0; t < kThreads; ++t)
        for (int m = 0; m < kMessages; ++m) expected.push_back(std::to_string(t) + "/" + std::to_string(m));
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t] {
                for (int m = 0; m < kMessages; ++m) winapi::Log(std::to_string(t) + "/" + std::to_string(m));
            });
        }
    }
    Messages logged = capture.Messages();
    std::sort(logged.begin(), logged.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(logged, expected);
}

}  // namespace
