// Work held back while a command runs: it runs when the outermost command
// ends, oldest first, and a failing piece neither stops the rest nor
// vanishes without a trace.
#include "explorer/data/command_in_progress.h"

#include "com/com_error.h"
#include "common/com_errors.h"
#include "testsupport/log_capture.h"
#include "winapi/errors.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(CommandInProgressTest, DeferredWorkThatFailsIsLoggedAndTheRestStillRuns) {
    testsupport::LogCapture log;
    std::vector<int> ran;
    {
        CommandInProgressScope command;
        gvRunAfterCommand([&] {
            ran.push_back(1);
            gvRaiseComError(E_ACCESSDENIED, u"The vault was reset meanwhile.");
        });
        gvRunAfterCommand([&] {
            ran.push_back(2);
            throw std::runtime_error("no item manager");
        });
        gvRunAfterCommand([&] {
            ran.push_back(3);
            throw 42;
        });
        gvRunAfterCommand([&] { ran.push_back(4); });
        EXPECT_TRUE(ran.empty());
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                  "deferred vault work failed (0x80070005: The vault was reset meanwhile.)",
                                  "deferred vault work failed: no item manager",
                                  "deferred vault work failed with an unknown exception",
                              }));
    EXPECT_FALSE(gbCommandInProgress);
}

}  // namespace
