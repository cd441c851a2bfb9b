// Process marks: the calling process's runs; a mark whose pid passed to
// another process does not, nor a mark of an earlier boot or a text that is
// no mark. (A killed process's mark: the item numbers a killed generation
// left, itemgen's tests.)
#include "winapi/process_mark.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

// The mark's three parts.
struct MarkParts {
    std::string boot, pid, ticks;
};
MarkParts Split(const std::string& mark) {
    const size_t first = mark.find('/'), second = mark.find('/', first + 1);
    return {mark.substr(0, first), mark.substr(first + 1, second - first - 1), mark.substr(second + 1)};
}

TEST(ProcessMarkTest, OnlyTheMarkOfARunningProcessRuns) {
    const std::string self = winapi::CurrentProcessMark();
    EXPECT_EQ(self, winapi::CurrentProcessMark());
    const MarkParts parts = Split(self);
    EXPECT_EQ(parts.pid, std::to_string(::getpid()));
    EXPECT_TRUE(winapi::IsMarkedProcessRunning(self));

    const std::string laterTicks = std::to_string(std::stoull(parts.ticks) + 1);
    const std::string notMarks[] = {
        parts.boot + "/" + parts.pid + "/" + laterTicks,  // the pid, passed to a process started later
        "0f0e0d0c-0b0a-0908-0706-050403020100/" + parts.pid + "/" + parts.ticks,  // an earlier boot
        "",
        "not a mark",
        parts.boot + "/" + parts.pid,
        parts.boot + "/x/" + parts.ticks,
        parts.boot + "/" + parts.pid + "/" + parts.ticks + "0x",
    };
    for (const std::string& mark : notMarks) EXPECT_FALSE(winapi::IsMarkedProcessRunning(mark)) << mark;
}

}  // namespace
