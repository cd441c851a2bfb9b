// The tool launcher: which programs start with which argument vectors, how a
// failure is told, the card-preview switch and the viewing of a file.
#include "tool_launcher.h"

#include "ui/message_box.h"
#include "ui_testing/scripted_prompter.h"
#include "ui_testing/ui_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Launch {
    std::vector<std::u16string> arguments;
    std::u16string folder;
    bool operator==(const Launch&) const = default;
};

class FakeLauncher : public ProcessLauncher {
public:
    std::optional<DWORD> Launch(const std::vector<std::u16string>& arguments, const std::u16string& folder) override {
        launches.push_back({arguments, folder});
        return failure;
    }
    std::optional<DWORD> RunToEnd(const std::vector<std::u16string>& arguments, DWORD& exitCode) override {
        launches.push_back({arguments, u""});
        exitCode = 1;
        return failure;
    }
    std::vector<::Launch> launches;
    std::optional<DWORD> failure;
};

// A preview that records the card-preview switch's calls.
class FakePreview : public SkellanLib::IPreviewFrame {
public:
    void ShowText(const WCHAR*, LONG, LONG) override {}
    void SetBomViewCallback(SkellanLib::IBomViewCallback*, LONG) override {}
    BOOL CreatePreviewWindow(CCreateContext*, HWND) override { return FALSE; }
    void Resize(UINT, int, int) override {}
    void SetViewMode(LONG) override {}
    BOOL ShowFile(const WCHAR*) override { return FALSE; }
    void ShowCardPreview(BOOL show) override { calls.push_back(show ? "show" : "hide"); }
    void ApplyLayout() override { calls.push_back("apply"); }
    std::vector<std::string> calls;
};

RefPtr<CVaultNode> VaultNamed(const char16_t* name) {
    return RefPtr<CVaultNode>(new CVaultNode(GUID{}, GUID{}, name, u"C:\\View\\"));
}

constexpr char16_t kFolder[] = u"C:\\Prog\\";

class ToolLauncherTest : public ui_testing::UiTest {
protected:
    FakeLauncher launcher_;
    ui_testing::ScriptedPrompter prompter_;
    ui::ScopedPrompter scope_{prompter_};
};

TEST_F(ToolLauncherTest, EachToolStartsByItsFullPathWithItsArgumentVector) {
    struct Case {
        const char16_t* vault;  // null: no vault selected
        std::vector<std::u16string> administration, search, inbox;
    };
    const Case cases[] = {
        {u"Demo \"25\"",
         {u"C:\\Prog\\Mirelund.exe", kFolder, u"/AutoLogin", u"Demo \"25\""},
         {u"C:\\Prog\\Ostrevane.exe", u"/V:Demo \"25\""},
         {u"C:\\Prog\\Wendrimar.exe"}},
        {u"",
         {u"C:\\Prog\\Mirelund.exe", kFolder, u"/AutoLogin"},
         {u"C:\\Prog\\Ostrevane.exe"},
         {u"C:\\Prog\\Wendrimar.exe"}},
        {nullptr,
         {u"C:\\Prog\\Mirelund.exe", kFolder, u"/AutoLogin"},
         {u"C:\\Prog\\Ostrevane.exe"},
         {u"C:\\Prog\\Wendrimar.exe"}},
    };
    for (const Case& c : cases) {
        launcher_.launches.clear();
        CToolLauncher tools(c.vault ? VaultNamed(c.vault) : RefPtr<CVaultNode>(), kFolder, launcher_);
        tools.mvLaunchAdministration();
        tools.LaunchSearchTool();
        tools.mvLaunchInbox();
        EXPECT_EQ(launcher_.launches,
                  (std::vector<Launch>{{c.administration, kFolder}, {c.search, kFolder}, {c.inbox, kFolder}}));
    }
    EXPECT_TRUE(prompter_.AskedMessageBoxes().empty());
}

TEST_F(ToolLauncherTest, EveryFailureIsToldIncludingCodeZero) {
    CToolLauncher tools(VaultNamed(u"Demo"), kFolder, launcher_);
    for (DWORD code : {DWORD{0}, DWORD{ERROR_FILE_NOT_FOUND}}) {
        launcher_.failure = code;
        prompter_.AnswerMessageBox(IDOK);
        tools.LaunchSearchTool();
        ASSERT_FALSE(prompter_.AskedMessageBoxes().empty());
        EXPECT_EQ(prompter_.AskedMessageBoxes().back().text, u"Failed to launch Ostrevane.exe");
        EXPECT_EQ(prompter_.AskedMessageBoxes().back().style & 0xF, UINT{MB_OK});
    }
}

TEST_F(ToolLauncherTest, AToolTheMachineLacksFailsToLaunch) {
    // The real process start: no such program in an empty folder.
    CToolLauncher tools(VaultNamed(u"Demo"), u"/nonexistent/folder/");
    prompter_.AnswerMessageBox(IDOK);
    tools.mvLaunchInbox();
    EXPECT_EQ(prompter_.AskedMessageBoxes().back().text, u"Failed to launch Wendrimar.exe");
}

TEST_F(ToolLauncherTest, CardPreviewTwiceShowsThenHidesAndRestoresTheFlag) {
    FakePreview preview;
    bool flag = false;
    CToolLauncher::mvToggleCardPreview(flag, preview);
    EXPECT_TRUE(flag);
    CToolLauncher::mvToggleCardPreview(flag, preview);
    EXPECT_FALSE(flag);
    EXPECT_EQ(preview.calls, (std::vector<std::string>{"show", "apply", "hide", "apply"}));
}

class ViewFileTest : public ToolLauncherTest {
protected:
    ScopedProcessLauncher installed_{launcher_};
};

TEST_F(ViewFileTest, AFileOpensWithTheDesktopsDefaultApplication) {
    // Vault and root-folder levels are no files: nothing starts.
    CToolLauncher::mvViewFile({2, 1, 1, u"C:\\View\\"}, nullptr);
    CToolLauncher::mvViewFile({3, 1, 1, u"C:\\View\\"}, nullptr);
    EXPECT_TRUE(launcher_.launches.empty());

    CToolLauncher::mvViewFile({1, 7, 4, u"/home/v/View/Parts/bracket, left.txt"}, nullptr);
    ASSERT_EQ(launcher_.launches.size(), 1u);
    EXPECT_EQ(launcher_.launches[0].arguments,
              (std::vector<std::u16string>{u"xdg-open", u"/home/v/View/Parts/bracket, left.txt"}));
    EXPECT_TRUE(prompter_.AskedMessageBoxes().empty());

    // A desktop without the opener says so.
    launcher_.failure = ERROR_FILE_NOT_FOUND;
    prompter_.AnswerMessageBox(
        IDOK, [](const ui::MessageBoxQuestion& question) { EXPECT_EQ(question.text, u"Failed to launch xdg-open"); });
    CToolLauncher::mvViewFile({1, 7, 4, u"/home/v/View/Parts/bracket.txt"}, nullptr);
}

}  // namespace
