// The desktop's file-type icons and names by extension, and the icon made of
// a base image with an overlay.
#include "explorer/support/combined_icon.h"
#include "explorer/support/file_type_icons.h"

#include "ui/gdiplus.h"
#include "ui/icons.h"
#include "ui/image_list.h"
#include "ui_testing/ui_test.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Gdiplus::Bitmap;
using Gdiplus::Color;

SIZE SizeOf(HICON icon) { return ui::IconSize(icon); }

// A size x size icon filled with `fill`, with the rectangle `spot` (x, y,
// width, height) in `spotColour`.
HICON MakeIcon(int size, Color fill, Color spotColour = Color(0, 0, 0, 0), int x = 0, int y = 0, int w = 0, int h = 0) {
    Bitmap bitmap(size, size);
    {
        Gdiplus::Graphics graphics(&bitmap);
        Gdiplus::SolidBrush brush(fill);
        graphics.FillRectangle(&brush, 0, 0, size, size);
        Gdiplus::SolidBrush spot(spotColour);
        if (w > 0) graphics.FillRectangle(&spot, x, y, w, h);
    }
    HICON icon = nullptr;
    EXPECT_EQ(Gdiplus::GdipCreateHICONFromBitmap(&bitmap, &icon), Gdiplus::Ok);
    return icon;
}

Color PixelOf(HICON icon, int x, int y) {
    std::unique_ptr<Bitmap> bitmap(Bitmap::FromHICON(icon));
    Color colour;
    if (bitmap) bitmap->GetPixel(x, y, &colour);
    return colour;
}

class FileTypeIconsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui_testing::EnsureApplication(); }
};

TEST_F(FileTypeIconsTest, TheExtensionIsTheTextAfterTheLastFullStopOfTheName) {
    struct Case {
        const char16_t* name;
        const char16_t* extension;
    };
    for (const Case& c : {Case{u"plate.zvkprt", u"zvkprt"}, Case{u"C:\\View\\a.b\\plate.Zvkprt", u"Zvkprt"},
                          Case{u"/home/ann/report.tar.gz", u"gz"}, Case{u"name.", u""}, Case{u"a.b\\c", u""},
                          Case{u"a.b/c", u""}, Case{u"README", u""}}) {
        EXPECT_EQ(std::u16string(FileTypeExtension(c.name).GetString()), c.extension) << winapi::ToUtf8(c.name);
    }
}

TEST_F(FileTypeIconsTest, AKnownTypeIsNamedByTheMimeDatabaseAndHasBothIcons) {
    HICON large = nullptr, small = nullptr;
    DWORD flags = 0xFFFF;
    CString name;
    bool described = false;
    const LONG result = ghGetFileTypeIcons(u"C:\\View\\Drawings\\Report.PDF", &large, &small, &flags, &name, &described);
    EXPECT_TRUE(result == kFileTypeIconsFound || result == kFileTypeIconsFallback) << result;
    EXPECT_TRUE(described);
    EXPECT_EQ(winapi::ToUtf8(name.GetString()), "PDF document");
    EXPECT_EQ(flags, 0u);
    ASSERT_TRUE(large && small);
    EXPECT_EQ(SizeOf(large).cx, 32);
    EXPECT_EQ(SizeOf(small).cx, 16);
    DestroyIcon(large);
    DestroyIcon(small);
}

TEST_F(FileTypeIconsTest, AnUnknownExtensionIsNamedAfterItselfWithTheSystemsFileIcon) {
    HICON large = nullptr, small = nullptr;
    CString name;
    bool described = true;
    const LONG result = ghGetFileTypeIcons(u"a.xyzq", &large, &small, nullptr, &name, &described);
    EXPECT_EQ(result, kFileTypeIconsFallback);
    EXPECT_FALSE(described);
    EXPECT_EQ(winapi::ToUtf8(name.GetString()), "XYZQ File");
    EXPECT_TRUE(large && small);
    DestroyIcon(large);
    DestroyIcon(small);
}

TEST_F(FileTypeIconsTest, ANameWithoutExtensionGivesNothingAndAnEmptyTypeName) {
    for (const char16_t* fileName : {u"README", u"name.", u"C:\\a.b\\c", static_cast<const char16_t*>(nullptr)}) {
        HICON given = MakeIcon(16, Color(255, 1, 2, 3));
        HICON large = given;
        HICON small = given;
        DWORD flags = 7;
        CString name(u"left over");
        EXPECT_EQ(ghGetFileTypeIcons(fileName, &large, &small, &flags, &name, nullptr), kFileTypeIconsNone);
        EXPECT_EQ(large, nullptr);
        EXPECT_EQ(small, nullptr);
        EXPECT_EQ(flags, 0u);
        EXPECT_TRUE(name.IsEmpty());
        DestroyIcon(given);
    }
}

TEST_F(FileTypeIconsTest, TheFallbackNameUpperCasesTheExtension) {
    EXPECT_EQ(std::u16string(GetTypeNameFallback(CString(u"zvkPrt")).GetString()), u"ZVKPRT File");
    EXPECT_EQ(std::u16string(GetTypeNameFallback(CString()).GetString()), u"File");
}

TEST_F(FileTypeIconsTest, TheCombinedIconDrawsTheOverlayOverTheBaseKeepingAlpha) {
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 10);
    HICON base = MakeIcon(16, Color(255, 200, 0, 0));
    HICON overlay = MakeIcon(16, Color(0, 0, 0, 0), Color(255, 0, 0, 200), 0, 8, 8, 8);
    ASSERT_EQ(ImageList_AddIcon(list, base), 0);
    ASSERT_EQ(ImageList_AddIcon(list, overlay), 1);
    {
        CIcon combined(list, 0, 1);
        ASSERT_TRUE(combined.Handle());
        const Color corner = PixelOf(combined.Handle(), 2, 12);
        EXPECT_EQ(corner.GetB(), 200);
        EXPECT_EQ(corner.GetA(), 255);
        const Color rest = PixelOf(combined.Handle(), 12, 2);
        EXPECT_EQ(rest.GetR(), 200);
        EXPECT_EQ(rest.GetB(), 0);
        HICON taken = combined.mhDetach();
        EXPECT_EQ(combined.Handle(), nullptr);
        EXPECT_TRUE(DestroyIcon(taken));
    }
    CIcon missing(list, 0, 5);
    EXPECT_EQ(missing.Handle(), nullptr);
    ImageList_Destroy(list);
    DestroyIcon(base);
    DestroyIcon(overlay);
}

}  // namespace
