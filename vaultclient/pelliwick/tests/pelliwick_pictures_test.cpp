// The library's pictures as the About box meets them: by id, at their own
// sizes, the header pictures growing with the screen's scale.
#include "pelliwick/exports.h"

#include "ui/gdiplus.h"
#include "ui/icons.h"
#include "ui_testing/ui_test.h"
#include "winapi/modules.h"

#include <gtest/gtest.h>

namespace {

using namespace pelliwick;

class PelliwickPicturesTest : public ui_testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        library_ = LoadLibraryW(kLibraryName);
        ASSERT_NE(library_, nullptr);
        picture_ = reinterpret_cast<LoadPictureFunction>(GetProcAddress(library_, kLoadPictureExport));
        ASSERT_NE(picture_, nullptr);
    }
    void TearDown() override {
        if (library_) FreeLibrary(library_);
        UiTest::TearDown();
    }

    HMODULE library_ = nullptr;
    LoadPictureFunction picture_ = nullptr;
};

TEST_F(PelliwickPicturesTest, HeaderPicturesGrowWithTheScaleAndKeepAFlatLeftEdge) {
    const int ids[] = {kPictureAboutHeader, kPictureAboutHeader125, kPictureAboutHeader150, kPictureAboutHeader200,
                       kPictureAboutHeader250};
    LONG previousHeight = 0;
    for (int id : ids) {
        HICON icon = picture_(id);
        ASSERT_NE(icon, nullptr) << id;
        const SIZE size = ui::IconSize(icon);
        EXPECT_GT(size.cy, previousHeight) << id;
        EXPECT_GT(size.cx, 2 * size.cy) << id << ": a banner";
        previousHeight = size.cy;
        // The box fills the strip left of the picture with its top-left
        // colour: the whole left edge has it, opaque.
        Gdiplus::Bitmap bitmap(icon);
        Gdiplus::Color corner, edge;
        ASSERT_EQ(bitmap.GetPixel(0, 0, &corner), Gdiplus::Ok);
        EXPECT_EQ(corner.GetA(), 255);
        for (int y = 0; y < size.cy; y += size.cy / 7) {
            ASSERT_EQ(bitmap.GetPixel(0, y, &edge), Gdiplus::Ok);
            EXPECT_EQ(edge.GetValue(), corner.GetValue()) << id << " row " << y;
        }
        DestroyIcon(icon);
    }
    HICON base = picture_(kPictureAboutHeader);
    EXPECT_EQ(ui::IconSize(base).cy, 110) << "as high as the header's texts at 96 DPI";
    DestroyIcon(base);
}

TEST_F(PelliwickPicturesTest, TheBottomPictureIsThereAndOtherIdsAreNot) {
    HICON bottom = picture_(kPictureAboutBottom);
    ASSERT_NE(bottom, nullptr);
    EXPECT_GT(ui::IconSize(bottom).cx, 0);
    DestroyIcon(bottom);
    EXPECT_EQ(picture_(0), nullptr);
    EXPECT_EQ(picture_(419), nullptr) << "an icon id is no picture";
}

}  // namespace
