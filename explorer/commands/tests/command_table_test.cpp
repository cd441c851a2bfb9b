// The menus, prompts and command table as data: the menus as the context
// menus list them, every id a menu sends known to the command table, the
// prompts of the string table, and the menu context's reset.
#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_menus.h"
#include "explorer/commands/command_prompts.h"
#include "explorer/commands/command_table.h"
#include "explorer/commands/itm_menu_context.h"

#include "com/com_error.h"
#include "ui/menus.h"
#include "ui/resource_id.h"
#include "ui/string_table.h"
#include "ui_testing/ui_test.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A menu as a line: "id text" per entry, "-" per separator, a popup as its
// name with its entries in brackets.
std::string Describe(HMENU menu) {
    std::string line;
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        if (!line.empty()) line += ", ";
        WCHAR text[128] = {};
        GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
        const UINT state = GetMenuState(menu, position, MF_BYPOSITION);
        if (HMENU popup = GetSubMenu(menu, position)) {
            line += "\"" + winapi::ToUtf8(text) + "\" (" + Describe(popup) + ")";
        } else if (state & MF_SEPARATOR) {
            line += "-";
        } else {
            line += std::to_string(GetMenuItemID(menu, position)) + " \"" + winapi::ToUtf8(text) + "\"";
        }
    }
    return line;
}

std::string DescribeResource(UINT id) {
    HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(id));
    if (!menu) return "no menu";
    std::string line = Describe(menu);
    DestroyMenu(menu);
    return line;
}

class CommandMenusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ui_testing::EnsureApplication();
        gvRegisterCommandMenus();
    }
};

TEST_F(CommandMenusTest, TheContextMenusHoldTheirEntriesAndSeparatorsAsListed) {
    const struct {
        UINT id;
        const char* entries;
    } kMenus[] = {
        {132,
         "\"ItemFolder\" (32928 \"Refresh\", -, 32934 \"Get Latest Version\", 32777 \"Check Out\", 32778 \"Check In\", "
         "32900 \"Undo Check Out\", 32933 \"Increment Revision\", 32793 \"Change State\", -, 32813 \"Cut\", 32790 "
         "\"Paste\", -, 32929 \"Delete\", 32927 \"Rename\", -, \"New{900\" (32775 \"Item Folder\", -, 32776 \"Item\", "
         "32922 \"Item From File\"), -, 32943 \"Properties\")"},
        {134,
         "\"ItemAndFile\" (32879 \"Open In New Window\", 32808 \"View File\", -, 32934 \"Get Latest Version\", 32885 "
         "\"Get Version\", 32777 \"Check Out\", 32778 \"Check In\", 32900 \"Undo Check Out\", 32933 \"Increment "
         "Revision\", 32779 \"History\", 32793 \"Change State\", -, 32931 \"Add Files To Item\", 32932 \"Remove From "
         "Item\", 32941 \"Update From File\", -, 32813 \"Cut\", 32790 \"Paste Link\", 32789 \"Copy Link\", -, 32929 "
         "\"Delete\", 32927 \"Rename\", -, 32943 \"Properties\")"},
        {160,
         "\"AIRITEMFOLDER\" (32775 \"New ItemFolder\", -, 32776 \"New Item\", 32922 \"New Item From File\", -, 32790 "
         "\"Paste\", -, 32928 \"Refresh\")"},
        {161,
         "\"ItemAndFile\" (32921 \"Browse To...\", 32808 \"View File\", -, 32933 \"Increment Revision\", 32779 "
         "\"History\", 32793 \"Change State\", -, 32813 \"Cut\", 32790 \"Paste\", 32789 \"Copy Link\", -, 32932 "
         "\"Remove From Item\", 32940 \"Change Link Type\", -, 32943 \"Properties\")"},
        {162,
         "\"BOM\" (32777 \"Check Out\", 32778 \"Check In\", 32900 \"Undo Check Out\", 32933 \"Increment Revision\", "
         "32779 \"History\", 32793 \"Change State\", -, 32929 \"Delete\", 32927 \"Rename\")"},
        {163,
         "\"ItemAndFile\" (32934 \"Get Latest Version\", 32777 \"Check Out\", 32778 \"Check In\", 32900 \"Undo Check "
         "Out\", 32933 \"Increment Revision\", 32793 \"Change State\", -, 32813 \"Cut\", 32790 \"Paste\", -, 32929 "
         "\"Delete\")"},
        // 134 without Update From File and Copy Link, with Paste for Paste Link.
        {164,
         "\"ItemAndFile\" (32879 \"Open In New Window\", 32808 \"View File\", -, 32934 \"Get Latest Version\", 32885 "
         "\"Get Version\", 32777 \"Check Out\", 32778 \"Check In\", 32900 \"Undo Check Out\", 32933 \"Increment "
         "Revision\", 32779 \"History\", 32793 \"Change State\", -, 32931 \"Add Files To Item\", 32932 \"Remove From "
         "Item\", -, 32813 \"Cut\", 32790 \"Paste\", -, 32929 \"Delete\", 32927 \"Rename\", -, 32943 \"Properties\")"},
        {128,
         "\"&File\" (57613 \"New &Halvaran...\", 57665 \"E&xit\"), \"&Edit\" (57634 \"&Copy\tCtrl+C\", 57635 "
         "\"Cu&t\tCtrl+X\", 57637 \"&Paste\tCtrl+V\", 57642 \"Select All\tCtrl+A\"), \"&View\" (32946 \"&Card "
         "Preview\"), \"&Tools\" (32918 \"&Administration\"), \"&Help\" (32917 \"&Contents\", 32945 \"Use Zentraviko "
         "&Web Help\", 57664 \"&About Halvaran...\")"},
    };
    for (const auto& menu : kMenus) EXPECT_EQ(DescribeResource(menu.id), menu.entries) << "menu " << menu.id;
}

void ExpectEveryIdKnown(HMENU menu, UINT resource) {
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
        if (HMENU popup = GetSubMenu(menu, position)) {
            ExpectEveryIdKnown(popup, resource);
            continue;
        }
        if (GetMenuState(menu, position, MF_BYPOSITION) & MF_SEPARATOR) continue;
        const UINT id = GetMenuItemID(menu, position);
        const CommandTableRow* row = gpoFindCommandRow(id);
        EXPECT_NE(row, nullptr) << "menu " << resource << " sends " << id << ", which no one handles";
        if (row) EXPECT_NE(std::u16string(row->meaning), u"") << id;
    }
}

// The keys shown beside the entries, also after a translation took them
// off; a text that names its key keeps it.
TEST_F(CommandMenusTest, EntriesShowTheKeysThatRunThem) {
    HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(kItemMenu));
    ASSERT_TRUE(menu);
    HMENU popup = GetSubMenu(menu, 0);
    ModifyMenuW(popup, kCmdRename, MF_BYCOMMAND | MF_STRING, kCmdRename, u"Umbenennen");
    gvShowCommandKeys(menu);
    gvShowCommandKeys(menu);  // once is enough
    const std::string shown = Describe(popup);
    for (const char* entry : {"32813 \"Cut\tCtrl+X\"", "32790 \"Paste Link\tCtrl+V\"", "32789 \"Copy Link\tCtrl+C\"",
                              "32929 \"Delete\tDel\"", "32927 \"Umbenennen\tF2\"", "32943 \"Properties\""})
        EXPECT_NE(shown.find(entry), std::string::npos) << entry << " in " << shown;
    DestroyMenu(menu);

    EXPECT_NE(DescribeResource(kRootFolderMenu).find("32928 \"Refresh\""), std::string::npos)
        << "the resources keep their texts";
    HMENU main = LoadMenuW(nullptr, MAKEINTRESOURCEW(kMainMenuResource));
    ASSERT_TRUE(main);
    const std::string before = Describe(main);
    gvShowCommandKeys(main);
    EXPECT_EQ(Describe(main), before) << "the Edit menu's texts name their keys";
    DestroyMenu(main);
}

TEST_F(CommandMenusTest, EveryIdAMenuSendsHasItsPlaceInTheCommandTable) {
    for (const ui::MenuResource& resource : goCommandMenus()) {
        const UINT id = static_cast<UINT>(resource.id.Number());
        HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(id));
        ASSERT_NE(menu, nullptr) << id;
        ExpectEveryIdKnown(menu, id);
        DestroyMenu(menu);
    }
    // The ids of the drop-downs and submenus are handled by the views.
    EXPECT_EQ(gpoFindCommandRow(kFirstStatePickId), nullptr);
    EXPECT_EQ(gpoFindCommandRow(kFirstComponentCommandId), nullptr);
}

TEST(CommandPromptsTest, TheStringTableHoldsThePromptOfEachCommandBarEntry) {
    gvRegisterCommandPrompts();
    const struct {
        UINT id;
        const char16_t* text;
    } kPrompts[] = {
        {32775, u"New Item Folder"},
        {32776, u"New Item"},
        {32777, u"Check out"},
        {32778, u"Check in"},
        {32779, u"Notification"},
        {32780, u"Undo check out"},
        {32788, u"Cut"},
        {32789, u"Copy"},
        {32790, u"Paste"},
        {32792, u"Remove"},
        {32793, u"Change State"},
        {32794, u"Increment Revision"},
        {32796, u"New Item"},
        {32798, u"Add File"},
        {32801, u"Remove File/Link"},
        {32802, u"Hide Files"},
        {32803, u"Administrations Tool"},
        {32804, u"Card Editor"},
        {32805, u"Search"},
        {32808, u"File viewer"},
        {32809, u"Inbox"},
        {57613, u"Create a new frame\nNew Frame"},
    };
    EXPECT_EQ(goCommandPrompts().size(), std::size(kPrompts));
    for (const auto& prompt : kPrompts)
        EXPECT_EQ(ui::LookupString(prompt.id), std::u16string(prompt.text)) << prompt.id;
}

TEST(ItmMenuContextTest, AResetContextHasEmptyTextsNotNullOnesAndNoArgument) {
    ItmMenuContext context(kCmdRename);
    EXPECT_EQ(context.mlCommandId, static_cast<LONG>(kCmdRename));
    context.moNewName = _bstr_t(u"Pump housing");
    context.moArgument.vt = VT_I4;
    context.moArgument.lVal = 49160;
    context.mlViewKind = 2;
    context.mbRevoke = true;

    context.Reset();

    EXPECT_EQ(context.mlCommandId, 0);
    EXPECT_EQ(context.moArgument.vt, VT_EMPTY);
    EXPECT_EQ(context.mlViewKind, 0);
    EXPECT_FALSE(context.mbRevoke);
    EXPECT_FALSE(!context.moNewName) << "an empty string, not a null one";
    EXPECT_FALSE(!context.moSecondText);
    EXPECT_EQ(context.moNewName.length(), 0u);
    EXPECT_TRUE(context.IsKindOf(RUNTIME_CLASS(ItmMenuContext)));
    EXPECT_STREQ(context.GetRuntimeClass()->m_lpszClassName, "ItmMenuContext");
}

}  // namespace
