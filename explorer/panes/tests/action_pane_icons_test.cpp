// The size code the action pane asks its row icons at follows the screen's
// resolution: 3 on a 96-DPI screen, 1 on any other. The resolution is the
// process's own, so each case makes the pane in a program of its own on a
// screen of the case's resolution.
#include "testsupport/child_process.h"
#include "testsupport/fresh_machine.h"
#include "testsupport/scoped_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

class ActionPaneIconsTest : public testsupport::FreshMachineTest {};

TEST_F(ActionPaneIconsTest, TheRowIconsSizeCodeFollowsTheScreensResolution) {
    struct Case {
        int dpi;
        const char* announced;
    };
    const Case cases[] = {{96, "size codes 3 3 3 3"}, {144, "size codes 1 1 1 1"}, {120, "size codes 1 1 1 1"}};
    for (const Case& c : cases) {
        // The offscreen platform's one screen at the case's resolution, not
        // scaled back to 96 DPI by Qt.
        const std::filesystem::path screens = machine_.root() / ("screen-" + std::to_string(c.dpi) + ".json");
        std::ofstream(screens) << R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1280, "height": 800, )"
                               << R"("logicalDpi": )" << c.dpi << "}]}\n";
        const testsupport::ScopedEnvironment platform("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.string());
        const testsupport::ScopedEnvironment unscaled("QT_ENABLE_HIGHDPI_SCALING", "0");
        testsupport::ChildProcess child(testsupport::SiblingProgram("action_pane_icons_child"), {});
        EXPECT_TRUE(child.WaitForLine(c.announced)) << c.dpi << " DPI";
        EXPECT_EQ(child.Wait(), 0) << c.dpi << " DPI";
    }
}

}  // namespace
