// The action pane's settings and path rules: its column states saved and
// loaded back (a damaged file resets the columns, an unknown alignment
// becomes left, a shorter save leaves no old bytes behind), the
// "RefreshOnExpand" switch, the per-vault card mode of the preview, and the
// step of a path walk that passes over the shown folder.
#include "action_pane_column_states.h"

#include "explorer/panes/action_pane_view.h"
#include "explorer/panes/preview_manager.h"

#include "common/settings_light.h"

#include "testsupport/fresh_machine.h"
#include "testsupport/registry_values.h"
#include "ui/device_context.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/toolkit/report/report_columns.h"
#include "ui_testing/ui_test.h"
#include "winapi/path_mapping.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char16_t* kExplorerKey = u"Software\\Zentraviko\\Applications\\Halquist Morvantile\\Halvaran";

void MakeColumns(CXTPReportColumns& columns) {
    const int widths[] = {160, 190, 55, 90, 115, 110, 120, 150};
    for (int id = 0; id < 8; ++id) columns.Add(new CXTPReportColumn(id, u"column", widths[id]));
}

std::string Bytes(const std::u16string& path) {
    std::ifstream in(winapi::ToPosixPath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ActionPaneSettingsTest : public ui_testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        path_ = SettingsLight().goGetLocation(kAppDataDirectory) + u"ActionPaneColumnStates.dat";
    }

    testsupport::FreshMachine machine_;
    std::u16string path_;
};

TEST_F(ActionPaneSettingsTest, TheStateFileLivesInTheProductsApplicationDataFolder) {
    const std::u16string path = goActionPaneColumnStatesPath();
    EXPECT_EQ(path.find(u"\\\\"), std::u16string::npos);
    EXPECT_EQ(path.substr(path.size() - 26), u"ActionPaneColumnStates.dat");
    EXPECT_NE(path.find(u"ZENTRAVIKO Vyl"), std::u16string::npos);
}

TEST_F(ActionPaneSettingsTest, ColumnStatesComeBackAsSavedAndAnUnknownAlignmentAsLeft) {
    CXTPReportColumns saved;
    MakeColumns(saved);
    saved.Find(1)->SetWidth(240);
    saved.Find(3)->SetVisible(FALSE);
    saved.Find(2)->SetAlignment(DT_RIGHT);
    saved.Find(4)->SetAlignment(7);  // no alignment a column knows
    saved.ChangeColumnOrder(0, saved.Find(5));
    saved.SetSortColumn(saved.Find(1), FALSE);
    ASSERT_EQ(glSaveColumnStates(saved, path_), 0);

    CXTPReportColumns loaded;
    MakeColumns(loaded);
    ASSERT_TRUE(gbLoadColumnStates(loaded, path_));
    EXPECT_EQ(loaded.GetAt(0)->GetItemIndex(), 5);
    EXPECT_EQ(loaded.Find(1)->GetWidth(), 240);
    EXPECT_FALSE(loaded.Find(3)->IsVisible());
    EXPECT_EQ(loaded.Find(2)->GetAlignment(), DT_RIGHT);
    EXPECT_EQ(loaded.Find(4)->GetAlignment(), DT_LEFT);
    ASSERT_EQ(loaded.GetSortOrder()->GetCount(), 1);
    EXPECT_EQ(loaded.GetSortOrder()->GetAt(0), loaded.Find(1));
    EXPECT_FALSE(loaded.Find(1)->IsSortedIncreasing());
}

TEST_F(ActionPaneSettingsTest, AShorterSaveReplacesTheWholeFile) {
    CXTPReportColumns many;
    MakeColumns(many);
    ASSERT_EQ(glSaveColumnStates(many, path_), 0);
    const size_t longer = Bytes(path_).size();

    CXTPReportColumns few;
    few.Add(new CXTPReportColumn(2, u"Version", 55));
    ASSERT_EQ(glSaveColumnStates(few, path_), 0);
    const std::string shorter = Bytes(path_);
    EXPECT_LT(shorter.size(), longer);

    // The file is exactly the new record: saved once more, it reads the same.
    CXTPReportColumns again;
    again.Add(new CXTPReportColumn(2, u"Version", 55));
    const std::u16string second = path_ + u".2";
    ASSERT_EQ(glSaveColumnStates(again, second), 0);
    EXPECT_EQ(Bytes(second), shorter);
}

TEST_F(ActionPaneSettingsTest, AMissingFileKeepsAndADamagedFileResetsTheColumns) {
    CXTPReportColumns columns;
    MakeColumns(columns);
    columns.Find(2)->SetAlignment(DT_RIGHT);
    columns.Find(0)->SetWidth(300);
    EXPECT_FALSE(gbLoadColumnStates(columns, path_ + u".missing"));
    EXPECT_EQ(columns.Find(2)->GetAlignment(), DT_RIGHT);

    // A record cut short after its first half.
    ASSERT_EQ(glSaveColumnStates(columns, path_), 0);
    std::string bytes = Bytes(path_);
    {
        std::ofstream out(winapi::ToPosixPath(path_), std::ios::binary | std::ios::trunc);
        out << bytes.substr(0, bytes.size() / 2);
    }
    CXTPReportColumns damaged;
    MakeColumns(damaged);
    damaged.Find(2)->SetAlignment(DT_CENTER);
    EXPECT_FALSE(gbLoadColumnStates(damaged, path_));
    for (int index = 0; index < damaged.GetCount(); ++index)
        EXPECT_EQ(damaged.GetAt(index)->GetAlignment(), DT_LEFT) << index;
    // Nothing of the half record was taken.
    EXPECT_EQ(damaged.Find(0)->GetWidth(), 160);

    // Foreign bytes.
    {
        std::ofstream out(winapi::ToPosixPath(path_), std::ios::binary | std::ios::trunc);
        out << "not a column record at all";
    }
    EXPECT_FALSE(gbLoadColumnStates(damaged, path_));
    EXPECT_EQ(damaged.GetCount(), 8);
}

TEST_F(ActionPaneSettingsTest, RefreshOnExpandIsOnOnlyForTheNumberOne) {
    struct Case {
        const char* what;
        std::optional<DWORD> number;
        const char16_t* text;
        bool on;
    };
    const Case cases[] = {
        {"missing", std::nullopt, nullptr, false},
        {"zero", 0u, nullptr, false},
        {"one", 1u, nullptr, true},
        {"two", 2u, nullptr, false},
        {"the text \"1\"", std::nullopt, u"1", false},
    };
    for (const Case& c : cases) {
        testsupport::CreateKey(HKEY_CURRENT_USER, kExplorerKey);
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kExplorerKey, 0, KEY_WRITE, &key), ERROR_SUCCESS);
        RegDeleteValueW(key, u"RefreshOnExpand");
        RegCloseKey(key);
        if (c.number)
            testsupport::WriteValue(HKEY_CURRENT_USER, kExplorerKey, u"RefreshOnExpand", REG_DWORD,
                                    testsupport::DwordBytes(*c.number));
        if (c.text) testsupport::WriteText(HKEY_CURRENT_USER, kExplorerKey, u"RefreshOnExpand", c.text);
        EXPECT_EQ(gbReadRefreshOnExpand(), c.on) << c.what;
    }
}

TEST_F(ActionPaneSettingsTest, TheCardModeIsReadOncePerVaultAndUser) {
    const std::u16string base = u"Software\\Zentraviko\\Applications\\Halquist Morvantile\\Vaults\\";
    gvForgetCardModes();
    testsupport::WriteText(HKEY_CURRENT_USER, base + u"Demo\\Settings\\Alice", u"11", u"1");
    testsupport::WriteText(HKEY_CURRENT_USER, base + u"Demo\\Settings\\Bob", u"11", u"0");
    testsupport::WriteText(HKEY_CURRENT_USER, base + u"Other\\Settings\\Alice", u"11", u"yes");
    EXPECT_EQ(glCardMode(u"Demo", u"Alice"), 1);
    EXPECT_EQ(glCardMode(u"Demo", u"Bob"), 2);
    EXPECT_EQ(glCardMode(u"Other", u"Alice"), 2);
    EXPECT_EQ(glCardMode(u"Other", u"Carol"), 2);  // no value at all
    // The key of a user without a value was made.
    EXPECT_TRUE(testsupport::KeyExists(HKEY_CURRENT_USER, base + u"Other\\Settings\\Carol"));

    // A change takes effect at the next start, not before.
    testsupport::WriteText(HKEY_CURRENT_USER, base + u"Demo\\Settings\\Bob", u"11", u"1");
    EXPECT_EQ(glCardMode(u"Demo", u"Bob"), 2);
    gvForgetCardModes();
    EXPECT_EQ(glCardMode(u"Demo", u"Bob"), 1);
    gvForgetCardModes();
}

TEST(ActionPaneSelectPath, TheStepPassesOverTheShownFolder) {
    struct Case {
        const char* what;
        const char16_t* folder;
        const char16_t* path;
        int start;
        bool prefixed;
        bool matches;
        int newStart;
        int end;
        bool last;
    };
    // "\Demo\Parts" is the shown folder; a prefixed path holds "\<items>"
    // after "\Demo" (the vault part ends at the folder's second backslash:
    // the folder's first character is one).
    const Case cases[] = {
        {"plain, then a name", u"Demo\\Parts", u"Demo\\Parts\\ITM-1.<item>", 0, false, true, 11, 23, true},
        {"plain, then two names", u"Demo\\Parts", u"Demo\\Parts\\ITM-1.<item>\\a.prt", 0, false, true, 11, 23,
         false},
        {"plain, ends at the folder", u"Demo\\Parts", u"Demo\\Parts", 0, false, true, 11, 11, false},
        {"plain, other folder", u"Demo\\Parts", u"Demo\\Parks\\x", 0, false, false, 0, 0, false},
        {"plain, a longer name", u"Demo\\Parts", u"Demo\\Partsx\\x", 0, false, false, 0, 0, false},
        {"plain, case matters", u"Demo\\Parts", u"Demo\\parts\\x", 0, false, false, 0, 0, false},
        {"plain, too short", u"Demo\\Parts", u"Demo\\Par", 0, false, false, 0, 0, false},
        {"prefixed, then a name", u"Demo\\Parts", u"Demo\\<items>\\Parts\\ITM-1.<item>", 0, true, true, 19, 31,
         true},
        {"prefixed, ends at the folder", u"Demo\\Parts", u"Demo\\<items>\\Parts", 0, true, true, 19, 19, false},
        // One character short of the folder after the shift: the walk must
        // not read past the path's end.
        {"prefixed, one short", u"Demo\\Parts", u"Demo\\<items>\\Part", 0, true, false, 0, 0, false},
        {"prefixed, other folder", u"Demo\\Parts", u"Demo\\<items>\\Parks\\x", 0, true, false, 0, 0, false},
        {"no shown folder", u"", u"Demo\\Parts\\x", 0, false, false, 0, 0, false},
        {"start past the end", u"Demo\\Parts", u"Demo\\Parts", 40, false, false, 40, 0, false},
        {"from a later start", u"Demo\\Parts", u"\\Demo\\Parts\\I", 1, false, true, 12, 13, true},
    };
    for (const Case& c : cases) {
        int start = c.start;
        int end = 0;
        bool last = false;
        const bool matched = gbAdjustSelectPath(c.folder, c.path, start, end, last, c.prefixed);
        EXPECT_EQ(matched, c.matches) << c.what;
        if (!matched) continue;
        EXPECT_EQ(start, c.newStart) << c.what;
        EXPECT_EQ(end, c.end) << c.what;
        EXPECT_EQ(last, c.last) << c.what;
    }
}

}  // namespace
