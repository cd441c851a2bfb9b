// The About box: what it shows, where its values come from, and how its
// header and background are drawn.
#include "about_background.h"
#include "about_dlg.h"
#include "about_header.h"

#include "explorer/support/related_product_code.h"

#include "common/settings_light.h"
#include "testsupport/child_process.h"
#include "testsupport/fresh_machine.h"
#include "testsupport/registry_values.h"
#include "ui/dialog.h"
#include "ui/input.h"
#include "ui/window_functions.h"
#include "ui/window_styles.h"
#include "ui_testing/scripted_prompter.h"
#include "ui_testing/ui_test.h"
#include "winapi/installer.h"
#include "winapi/path_mapping.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr WCHAR kProductCode[] = u"{6A0F3E21-4B7C-4D58-9E12-3C4B5A6D7E8F}";

class AboutBoxTest : public testsupport::FreshMachineTest {
protected:
    void SetUp() override { ui_testing::EnsureApplication(); }

    // The vault client installed as the installer registers it.
    static void InstallVaultClient(std::u16string_view version) {
        testsupport::WriteText(HKEY_LOCAL_MACHINE,
                               std::u16string(kInstallerUpgradeCodesKey) + u"\\" + kVaultClientUpgradeCode,
                               kProductCode, u"");
        testsupport::WriteText(HKEY_LOCAL_MACHINE, std::u16string(kInstallerProductsKey) + u"\\" + kProductCode,
                               INSTALLPROPERTY_VERSIONSTRING, version);
    }

    // The workflow-icon library of this build as the machine's install.
    static void InstallWorkflowIconLibrary() {
        const auto folder = testsupport::SiblingProgram("explorer_shell_tests").parent_path();
        testsupport::WriteText(HKEY_LOCAL_MACHINE, kProductKeyPath, u"Location",
                               winapi::FromPosixPath(folder.string()) + u"/");
    }
};

TEST(AboutHeaderPicture, TheScreensSmallIconSizeChoosesThePicture) {
    const struct {
        int smallIconWidth, picture;
    } cases[] = {{16, 342}, {19, 342}, {20, 958}, {23, 958}, {24, 959},
                 {31, 959}, {32, 960}, {39, 960}, {40, 961}, {64, 961}};
    for (const auto& c : cases) EXPECT_EQ(QzC::glHeaderPictureId(c.smallIconWidth), c.picture) << c.smallIconWidth;
}

TEST_F(AboutBoxTest, TheClientsVersionWhateverItsLengthElseNotInstalled) {
    EXPECT_EQ(goVaultClientVersion(), u"<not installed>") << "no product of the client's families";
    // A product code registered, but the product itself not.
    testsupport::WriteText(HKEY_LOCAL_MACHINE,
                           std::u16string(kInstallerUpgradeCodesKey) + u"\\" + kVaultClientUpgradeCode, kProductCode,
                           u"");
    EXPECT_EQ(goVaultClientVersion(), u"<not installed>");
    InstallVaultClient(u"28.1.78");
    EXPECT_EQ(goVaultClientVersion(), u"28.1.78");
    // Longer than the first read offers room for: still the installed one.
    InstallVaultClient(u"28.1.78.4711 Service Pack 2");
    EXPECT_EQ(goVaultClientVersion(), u"28.1.78.4711 Service Pack 2");
}

TEST_F(AboutBoxTest, TheProductNameIsTheProductKeysDefaultValueElseTheMakersName) {
    EXPECT_EQ(QzC::goProductName(), u"ZENTRAVIKO VYL");
    testsupport::WriteText(HKEY_LOCAL_MACHINE, kProductKeyPath, u"Location", u"/opt/vault/");
    EXPECT_EQ(QzC::goProductName(), u"ZENTRAVIKO VYL") << "a key without a default value";
    testsupport::WriteText(HKEY_LOCAL_MACHINE, kProductKeyPath, u"", u"Halquist Morvantile 2026");
    EXPECT_EQ(QzC::goProductName(), u"Halquist Morvantile 2026");
}

TEST_F(AboutBoxTest, TheDialogShowsTheVersionsAndItsTextsAndOpensWithoutAClient) {
    ui_testing::ScriptedPrompter prompter;
    std::u16string caption, version, build, buildLabel, versionLabel, evr, ok;
    prompter.DriveDialog(static_cast<int>(kAboutDlgTemplate), [&](ui::PromptedDialog& dialog) {
        caption = dialog.Caption();
        version = dialog.ControlText(kAboutClientVersion);
        build = dialog.ControlText(kAboutBuild);
        versionLabel = dialog.ControlText(kAboutClientVersionLabel);
        buildLabel = dialog.ControlText(kAboutBuildLabel);
        evr = dialog.ControlText(kAboutEvrText);
        ok = dialog.ControlText(IDOK);
        EXPECT_TRUE(dialog.PressButton(IDOK));
    });
    CAboutDlg about;
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_EQ(caption, u"About Halvaran");
    EXPECT_EQ(version, u"<not installed>");
    EXPECT_EQ(build, u"28.1 (B78)");
    EXPECT_EQ(versionLabel, u"Client version:");
    EXPECT_EQ(buildLabel, u"Build number:");
    EXPECT_EQ(evr, u"");
    EXPECT_EQ(ok, u"OK");
}

TEST_F(AboutBoxTest, TheDialogDrawsItsHeaderWithThePictureOfTheScreen) {
    InstallVaultClient(u"28.1.78");
    InstallWorkflowIconLibrary();
    CAboutDlg about;
    ASSERT_TRUE(about.Create(kAboutDlgTemplate));
    QzC::AboutBackground* background = about.mpoBackground();
    ASSERT_NE(background, nullptr);
    QzC::AboutHeader* header = background->mpoHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->mbHasPicture());
    EXPECT_EQ(header->moProductName(), u"ZENTRAVIKO VYL");
    EXPECT_EQ(header->moCaption(), u"Halvaran");
    EXPECT_FALSE(header->moLegalNotice().empty());
    RECT client{};
    about.GetClientRect(&client);
    EXPECT_EQ(header->mlWidth(), client.right);
    // The header ends above the first control.
    RECT versionBox{};
    GetWindowRect(GetDlgItem(about.m_hWnd, kAboutClientVersion), &versionBox);
    POINT versionTop{versionBox.left, versionBox.top};
    ScreenToClient(about.m_hWnd, &versionTop);
    EXPECT_LT(header->mlHeight(), versionTop.y);
    about.DestroyWindow();
}

// A picture of one colour with another top-left pixel.
std::unique_ptr<Gdiplus::Bitmap> Picture(int width, int height) {
    auto picture = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(picture.get());
    const Gdiplus::SolidBrush fill(Gdiplus::Color(255, 20, 40, 80));
    graphics.FillRectangle(&fill, 0, 0, width, height);
    picture->SetPixel(0, 0, Gdiplus::Color(255, 10, 20, 30));
    return picture;
}

Gdiplus::Color PixelOf(Gdiplus::Bitmap& bitmap, int x, int y) {
    Gdiplus::Color colour;
    EXPECT_EQ(bitmap.GetPixel(x, y, &colour), Gdiplus::Ok) << x << "," << y;
    return colour;
}

TEST_F(AboutBoxTest, ANarrowPictureIsRightAlignedAfterAStripOfItsCornerColour) {
    RefPtr<QzC::AboutHeader> header(new QzC::AboutHeader(400, u"Halvaran", Picture(150, 140), u"ZENTRAVIKO VYL"));
    Gdiplus::Bitmap* rendered = header->mpoRendered();
    ASSERT_NE(rendered, nullptr);
    ASSERT_EQ(static_cast<int>(rendered->GetHeight()), header->mlHeight());
    const int bottom = header->mlHeight() - 1;
    EXPECT_EQ(PixelOf(*rendered, 5, bottom).GetValue(), Gdiplus::Color(255, 10, 20, 30).GetValue()) << "the strip";
    EXPECT_EQ(PixelOf(*rendered, 249, bottom).GetValue(), Gdiplus::Color(255, 10, 20, 30).GetValue());
    EXPECT_EQ(PixelOf(*rendered, 251, bottom).GetValue(), Gdiplus::Color(255, 20, 40, 80).GetValue()) << "the picture";
    EXPECT_EQ(PixelOf(*rendered, 399, 1).GetValue(), Gdiplus::Color(255, 20, 40, 80).GetValue());
}

// The texts' pixels in a rendered header: white ones and the glow's orange.
struct TextPixels {
    int white = 0, glow = 0;
};
TextPixels CountTextPixels(Gdiplus::Bitmap& bitmap) {
    TextPixels found;
    for (UINT y = 0; y < bitmap.GetHeight(); ++y)
        for (UINT x = 0; x < bitmap.GetWidth(); ++x) {
            const Gdiplus::Color colour = PixelOf(bitmap, static_cast<int>(x), static_cast<int>(y));
            if (colour.GetA() > 200 && colour.GetR() > 240 && colour.GetG() > 240 && colour.GetB() > 240)
                ++found.white;
            else if (colour.GetA() > 0 && colour.GetR() > colour.GetG() && colour.GetG() > colour.GetB() + 40)
                ++found.glow;
        }
    return found;
}

TEST_F(AboutBoxTest, WithoutAPictureTheTextsStillShowInAHeaderAsHighAsThey) {
    RefPtr<QzC::AboutHeader> header(new QzC::AboutHeader(400, u"Halvaran", nullptr, u"ZENTRAVIKO VYL"));
    EXPECT_FALSE(header->mbHasPicture());
    ASSERT_GT(header->mlHeight(), 40) << "three lines of text";
    Gdiplus::Bitmap* rendered = header->mpoRendered();
    ASSERT_NE(rendered, nullptr);
    EXPECT_EQ(static_cast<int>(rendered->GetHeight()), header->mlHeight());
    const TextPixels pixels = CountTextPixels(*rendered);
    EXPECT_GT(pixels.white, 100);
    EXPECT_GT(pixels.glow, 100) << "the orange glow around the letters";

    // Drawn into a target, it shows too (the header draws whenever it has a
    // height, picture or not).
    Gdiplus::Bitmap target(400, header->mlHeight(), PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&target);
    header->Draw(&graphics, 0, 0, 0, 0);
    EXPECT_GT(CountTextPixels(target).white, 100);

    // The same texts need the same height, whatever the picture's.
    RefPtr<QzC::AboutHeader> tall(new QzC::AboutHeader(400, u"Halvaran", Picture(150, 300), u"ZENTRAVIKO VYL"));
    EXPECT_EQ(tall->mlHeight(), header->mlHeight());
}

TEST_F(AboutBoxTest, TheBackgroundFadesFromTheHeaderInFiveGreyLinesToWhite) {
    RefPtr<QzC::AboutHeader> header(new QzC::AboutHeader(300, u"Halvaran", Picture(300, 80), u"ZENTRAVIKO VYL"));
    RefPtr<QzC::AboutBackground> background(new QzC::AboutBackground(RECT{0, 0, 300, 260}, header));
    Gdiplus::Bitmap target(300, 260, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&target);
    background->Draw(&graphics, 0, 0, 0, 0);
    const int below = header->mlHeight();
    const BYTE greys[] = {220, 232, 240, 248, 252};
    for (int line = 0; line < 5; ++line)
        for (int x : {0, 150, 299}) {
            const Gdiplus::Color colour = PixelOf(target, x, below + line);
            EXPECT_EQ(colour.GetValue(), Gdiplus::Color(255, greys[line], greys[line], greys[line]).GetValue())
                << "line " << line << " at " << x;
        }
    EXPECT_EQ(PixelOf(target, 10, below + 5).GetValue(), Gdiplus::Color(255, 255, 255, 255).GetValue());
    EXPECT_EQ(PixelOf(target, 299, 259).GetValue(), Gdiplus::Color(255, 255, 255, 255).GetValue());
    EXPECT_EQ(PixelOf(target, 299, 1).GetValue(), Gdiplus::Color(255, 20, 40, 80).GetValue()) << "the header on top";
}

}  // namespace
