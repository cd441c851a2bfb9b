#include "menu_translation.h"
#include "tesspur/tesspur.h"
#include "tesspur/translate_menu.h"

#include "testsupport/fresh_machine.h"
#include "ui/menus.h"
#include "ui_testing/ui_test.h"
#include "winapi/path_mapping.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A menu of the UI layer as far as the string manager sees it; it writes
// down every caption it was given.
class FakeMenu final : public TranslatableMenu {
public:
    struct Item {
        UINT id;
        std::u16string text;
        FakeMenu* subMenu = nullptr;
    };

    explicit FakeMenu(std::vector<Item> items) : items(std::move(items)) {}

    int ItemCount() const override { return static_cast<int>(items.size()); }
    UINT ItemId(int position) const override { return items.at(position).subMenu ? UINT(-1) : items.at(position).id; }
    TranslatableMenu* SubMenu(int position) override { return items.at(position).subMenu; }
    std::u16string ItemText(int position) const override { return items.at(position).text; }
    bool SetItemText(int position, std::u16string_view text) override {
        ++setCalls;
        if (refuseSet) return false;
        items.at(position).text = text;
        return true;
    }

    std::vector<Item> items;
    int setCalls = 0;
    bool refuseSet = false;
};

class MenuTranslationTest : public testsupport::FreshMachineTest {
protected:
    void SetUp() override {
        fs::path folder = machine_.root() / "LanFiles";
        fs::create_directories(folder / "DE");
        std::ofstream(folder / "DE" / "ZENTRAVIKO VYL.txt") << "Menus|Halvaran|32771=&Auschecken\n"
                                                               "Menus|Halvaran|32772=&Einchecken\n"
                                                               "Menus|Halvaran|32773=&Eigenschaften\n"
                                                               "Menus|Halvaran|900=&Neu\n"
                                                               "TS|Halvaran|32771=not a menu text\n";
        std::u16string folderText = winapi::FromPosixPath(folder.string());
        gvInitStrDll(u"ZENTRAVIKO", u"ZENTRAVIKO VYL", u"DE", folderText.c_str(), nullptr);
    }
    void TearDown() override { gvInitStrDll(nullptr, nullptr, nullptr, nullptr, nullptr); }
};

TEST_F(MenuTranslationTest, TranslatesEveryCommandItemAtAnyDepthAndKeepsTheRest) {
    FakeMenu deeper({{32773, u"&Properties"}, {40000, u"&Untranslated"}});
    FakeMenu sub({{32772, u"Check &In"}, {0, u""}, {0, u"&More", &deeper}});
    FakeMenu menu({{32771, u"Check &Out"}, {0, u""}, {0, u"&Workflow", &sub}});

    EXPECT_TRUE(gbTranslateMenu(&menu, u"Menus", u"Halvaran", false));

    EXPECT_EQ(menu.items[0].text, u"&Auschecken");
    EXPECT_EQ(menu.items[1].text, u"");
    EXPECT_EQ(menu.items[2].text, u"&Workflow");  // a drop-down item's caption stays
    EXPECT_EQ(sub.items[0].text, u"&Einchecken");
    EXPECT_EQ(deeper.items[0].text, u"&Eigenschaften");
    EXPECT_EQ(deeper.items[1].text, u"&Untranslated");
    EXPECT_EQ(menu.setCalls + sub.setCalls + deeper.setCalls, 3);  // only items with a translation

    // Another category finds other texts.
    FakeMenu other({{32771, u"Check &Out"}});
    EXPECT_TRUE(gbTranslateMenu(&other, u"TS", u"Halvaran", false));
    EXPECT_EQ(other.items[0].text, u"not a menu text");
}

TEST_F(MenuTranslationTest, ADropDownCaptionWithATextNumberShowsThatTextNeverTheMarker) {
    FakeMenu sub({{32772, u"Check &In"}});
    FakeMenu menu({{0, u"&New{900", &sub}, {0, u"&Open{901", &sub}, {0, u"Odd{9x", &sub}, {0, u"{", &sub}});
    EXPECT_TRUE(gbTranslateMenu(&menu, u"Menus", u"Halvaran", false));
    EXPECT_EQ(menu.items[0].text, u"&Neu");
    EXPECT_EQ(menu.items[1].text, u"&Open") << "no translation: the caption before the marker";
    EXPECT_EQ(menu.items[2].text, u"Odd{9x") << "no number: no marker";
    EXPECT_EQ(menu.items[3].text, u"{");
}

TEST_F(MenuTranslationTest, ASelfContainingMenuIsWalkedOnceAndFailuresAreReported) {
    FakeMenu menu({{32771, u"Check &Out"}});
    menu.items.push_back({0, u"&Again", &menu});
    EXPECT_TRUE(gbTranslateMenu(&menu, u"Menus", u"Halvaran", false));
    EXPECT_EQ(menu.items[0].text, u"&Auschecken");
    EXPECT_EQ(menu.setCalls, 1);

    FakeMenu refusing({{32771, u"Check &Out"}, {32772, u"Check &In"}});
    refusing.refuseSet = true;
    EXPECT_FALSE(gbTranslateMenu(&refusing, u"Menus", u"Halvaran", false));
    EXPECT_EQ(refusing.setCalls, 2);  // the second item was still tried

    EXPECT_FALSE(gbTranslateMenu(static_cast<TranslatableMenu*>(nullptr), u"Menus", u"Halvaran", false));
}

// The caption of the item at `position` of a window menu.
std::u16string Caption(HMENU menu, int position) {
    WCHAR text[64] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 64, MF_BYPOSITION);
    return text;
}

TEST_F(MenuTranslationTest, AWindowMenuTakesTheTranslationsOfItsCommandsAtAnyDepth) {
    ui_testing::EnsureApplication();
    HMENU deeper = CreatePopupMenu();
    AppendMenuW(deeper, MF_STRING, 32773, u"&Properties");
    AppendMenuW(deeper, MF_STRING, 40000, u"&Untranslated");
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 32771, u"Check &Out");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(deeper), u"&More");

    EXPECT_TRUE(gbTranslateMenu(menu, u"Menus", u"Halvaran", false));
    EXPECT_EQ(Caption(menu, 0), u"&Auschecken");
    EXPECT_EQ(GetMenuItemID(menu, 0), 32771u);
    EXPECT_NE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED, 0u) << "only the caption changes";
    EXPECT_EQ(Caption(menu, 2), u"&More");
    EXPECT_EQ(Caption(deeper, 0), u"&Eigenschaften");
    EXPECT_EQ(Caption(deeper, 1), u"&Untranslated");
    DestroyMenu(menu);

    EXPECT_FALSE(gbTranslateMenu(static_cast<HMENU>(nullptr), u"Menus", u"Halvaran", false));
}

}  // namespace
