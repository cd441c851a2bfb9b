// A dialog's texts translated in place by the string manager.
#include "tesspur/str_wnd.h"
#include "tesspur/tesspur.h"

#include "testsupport/fresh_machine.h"
#include "ui/dialog.h"
#include "ui/window_functions.h"
#include "ui_testing/ui_test.h"
#include "winapi/path_mapping.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::u16string TextOf(HWND window) {
    WCHAR text[128] = {};
    GetWindowTextW(window, text, 128);
    return text;
}

class StrWndDialogTest : public testsupport::FreshMachineTest {
protected:
    void SetUp() override {
        ui_testing::EnsureApplication();
        const fs::path folder = machine_.root() / "LanFiles";
        fs::create_directories(folder / "DE");
        std::ofstream(folder / "DE" / "ZENTRAVIKO VYL.txt") << "Dialogs||0=Info\n"
                                                               "Dialogs||1017=Client-Version:\n"
                                                               "Dialogs|Other|1018=not this section\n"
                                                               "TS||1018=not this category\n";
        const std::u16string folderText = winapi::FromPosixPath(folder.string());
        gvInitStrDll(u"ZENTRAVIKO", u"ZENTRAVIKO VYL", u"DE", folderText.c_str(), nullptr);
    }
    void TearDown() override { gvInitStrDll(nullptr, nullptr, nullptr, nullptr, nullptr); }
};

TEST_F(StrWndDialogTest, TheCaptionAndTheControlsTakeTheirTranslations) {
    const ui::DialogTemplate about{100,
                                   "About",
                                   u"About",
                                   200,
                                   100,
                                   u"MS Shell Dlg",
                                   8,
                                   {{1, ui::ControlKind::Button, u"OK", 10, 70, 50, 14},
                                    {1017, ui::ControlKind::Static, u"Client version:", 10, 10, 80, 8},
                                    {1018, ui::ControlKind::Static, u"Build:", 10, 30, 80, 8},
                                    {1009, ui::ControlKind::Static, u"", 10, 50, 80, 8}}};
    ui::Dialog dialog(about);  // keeps the template by reference
    HWND window = dialog.Create(nullptr);
    ASSERT_TRUE(window);

    StrWnd strings;
    EXPECT_TRUE(strings.mbInitStrWnd(window, nullptr, false));
    EXPECT_EQ(TextOf(window), u"Info");
    EXPECT_EQ(TextOf(GetDlgItem(window, 1017)), u"Client-Version:");
    EXPECT_EQ(TextOf(GetDlgItem(window, 1018)), u"Build:") << "other sections and categories are not this dialog's";
    EXPECT_EQ(TextOf(GetDlgItem(window, 1)), u"OK");
    EXPECT_EQ(TextOf(GetDlgItem(window, 1009)), u"");

    DestroyWindow(window);
    EXPECT_FALSE(strings.mbInitStrWnd(window, nullptr, false));
}

}  // namespace
