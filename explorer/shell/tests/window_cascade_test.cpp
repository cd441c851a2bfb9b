// Where the next main window opens.
#include "window_cascade.h"

#include <gtest/gtest.h>

namespace {

struct CascadeCase {
    const char* name;
    int width, height;
    RECT last;
    RECT next;
};

TEST(WindowCascade, StepsDownRightAndJumpsBackPastTheMiddle) {
    const CascadeCase cases[] = {
        {"a plain step of 2.5 %", 1000, 800, {100, 100, 600, 500}, {125, 120, 625, 520}},
        // 49 % of the width plus the step passes the middle: 5 % / 5 %, same size.
        {"left edge from 49 % past half", 1000, 800, {490, 100, 990, 500}, {50, 40, 550, 440}},
        {"left edge landing on half exactly stays", 1000, 800, {475, 100, 975, 500}, {500, 120, 1000, 520}},
        {"top edge past half", 1000, 800, {100, 390, 600, 790}, {50, 40, 550, 440}},
        {"top edge landing on half exactly stays", 1000, 800, {100, 380, 600, 780}, {125, 400, 625, 800}},
        // Odd sizes: 1366 x 0.025 = 34.15 -> 34, 767 x 0.025 = 19.175 -> 19;
        // 5 %: 68.3 -> 68 and 38.35 -> 38. Half of 1366 is 683: 650 + 34 = 684 passes it.
        {"odd screen truncates the step", 1366, 767, {10, 10, 210, 110}, {44, 29, 244, 129}},
        {"odd screen truncates the jump", 1366, 767, {650, 10, 850, 110}, {68, 38, 268, 138}},
        // Half of 1365 is 682.5 (step 34.125 -> 34, 5 % 68.25 -> 68).
        {"odd width: just below half stays", 1365, 800, {648, 0, 748, 100}, {682, 20, 782, 120}},
        {"odd width: just past half jumps", 1365, 800, {649, 0, 749, 100}, {68, 40, 168, 140}},
        {"a window left of the screen", 1000, 800, {-300, -50, 200, 250}, {-275, -30, 225, 270}},
    };
    for (const auto& c : cases) {
        const RECT got = goCascadedWindowRect(c.last, c.width, c.height);
        EXPECT_TRUE(got == c.next) << c.name << ": " << got.left << "," << got.top << "," << got.right << ","
                                   << got.bottom;
    }
}

}  // namespace
