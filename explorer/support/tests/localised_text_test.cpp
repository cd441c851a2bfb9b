// The explorer's texts and menus from a language file: each text by
// category, section and number, else its default; menus in "Menus",
// "Halvaran".
#include "explorer/support/localised_text.h"

#include "testsupport/fresh_machine.h"
#include "ui/menus.h"
#include "ui_testing/ui_test.h"
#include "winapi/path_mapping.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class LocalisedTextTest : public testsupport::FreshMachineTest {
protected:
    void SetUp() override {
        const fs::path folder = machine_.root() / "LanFiles";
        fs::create_directories(folder / "DE");
        std::ofstream(folder / "DE" / "ZENTRAVIKO VYL.txt", std::ios::binary)
            << "TS||0=Halvaran (ohne Abschnitt)\n"
               "TS|Halvaran|0=Über Halvaran\n"
               "TS|Halvaran|45=Start von %s fehlgeschlagen\n"
               "Notification Editor|Shared|5=Gemeinsam\n"
               "Menus|Halvaran|32771=&Auschecken\n"
               "Menus|Halvaran|32773=&Eigenschaften\n";
        const std::u16string folderText = winapi::FromPosixPath(folder.string());
        gvInitLocalisedTexts(u"DE", folderText.c_str());
    }
    void TearDown() override { gvInitLocalisedTexts(nullptr, nullptr); }
};

TEST_F(LocalisedTextTest, ATextIsFoundByCategorySectionAndNumberElseItsDefault) {
    struct Case {
        const char* what;
        int id;
        const WCHAR* section;
        const WCHAR* category;
        const WCHAR* defaultText;
        std::u16string expected;
    };
    const Case cases[] = {
        {"no section", 0, nullptr, kTextCategory, u"Halvaran", u"Halvaran (ohne Abschnitt)"},
        {"a named section is another key", 0, u"Halvaran", kTextCategory, u"About Halvaran", u"Über Halvaran"},
        {"a format stays one", 45, u"Halvaran", kTextCategory, u"Could not start %s", u"Start von %s fehlgeschlagen"},
        {"another category", 5, u"Shared", u"Notification Editor", u"Shared", u"Gemeinsam"},
        {"the number in another category", 5, u"Shared", kTextCategory, u"Shared", u"Shared"},
        {"no translation", 46, nullptr, kTextCategory, u"You lack permission", u"You lack permission"},
        {"a menu caption is no text", 32771, u"Halvaran", kTextCategory, u"Check Out", u"Check Out"},
        {"no translation, no default", 47, nullptr, kTextCategory, nullptr, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(goLocalisedText(c.id, c.section, c.defaultText, c.category), c.expected) << c.what;

    // Without language files every text is its default.
    gvInitLocalisedTexts(u"FR", nullptr);
    EXPECT_EQ(goLocalisedText(0, u"Halvaran", u"About Halvaran"), u"About Halvaran");
}

TEST_F(LocalisedTextTest, AMenuTakesTheCaptionsThatHaveATranslation) {
    ui_testing::EnsureApplication();
    HMENU more = CreatePopupMenu();
    AppendMenuW(more, MF_STRING, 32773, u"&Properties");
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 32771, u"Check &Out");
    AppendMenuW(menu, MF_STRING, 32772, u"Check &In");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(more), u"&More");

    gvTranslateMenu(menu);
    auto caption = [](HMENU of, int position) {
        WCHAR text[64] = {};
        GetMenuStringW(of, static_cast<UINT>(position), text, 64, MF_BYPOSITION);
        return std::u16string(text);
    };
    EXPECT_EQ(caption(menu, 0), u"&Auschecken");
    EXPECT_EQ(caption(menu, 1), u"Check &In");
    EXPECT_EQ(caption(menu, 2), u"&More");
    EXPECT_EQ(caption(more, 0), u"&Eigenschaften");
    DestroyMenu(menu);
    gvTranslateMenu(nullptr);  // no menu: nothing to do, nothing fails
}

}  // namespace
