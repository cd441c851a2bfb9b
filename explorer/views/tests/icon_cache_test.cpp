// The action pane's icon cache over a counting stand-in for its sources
// (plain coloured icons): slots, lazily filled lists of several sizes,
// file types by extension and by file name, overlays, and which icons the
// cache destroys.
#include "explorer/views/icon_cache.h"

#include "explorer/support/file_type_icons.h"

#include "ui/gdiplus.h"
#include "ui/icons.h"
#include "ui/image_list.h"
#include "ui_testing/ui_test.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Gdiplus::ARGB;
using Gdiplus::Bitmap;
using Gdiplus::Color;

// A size x size icon of one colour; with `corner`, its bottom left quarter
// in that colour and the rest clear (an overlay).
HICON ColourIcon(int size, ARGB colour, bool corner = false) {
    Bitmap bitmap(size, size);
    {
        Gdiplus::Graphics graphics(&bitmap);
        Gdiplus::SolidBrush brush{Color(colour)};
        if (corner)
            graphics.FillRectangle(&brush, 0, size / 2, size / 2, size / 2);
        else
            graphics.FillRectangle(&brush, 0, 0, size, size);
    }
    HICON icon = nullptr;
    Gdiplus::GdipCreateHICONFromBitmap(&bitmap, &icon);
    return icon;
}

// The colour at (x, y) of image `index` of the list.
ARGB PixelOf(HIMAGELIST list, int index, int x, int y) {
    HICON icon = ImageList_GetIcon(list, index, ILD_NORMAL);
    std::unique_ptr<Bitmap> bitmap(Bitmap::FromHICON(icon));
    Color colour;
    if (bitmap) bitmap->GetPixel(x, y, &colour);
    DestroyIcon(icon);
    return colour.GetValue();
}

constexpr ARGB kRed = 0xFFC00000, kBlue = 0xFF0000C0, kGreen = 0xFF00A000, kGrey = 0xFF808080,
               kLinkOverlay = 0xFF00FFFF;

// The sources, counting what is asked and keeping every icon handed out.
class CountingSources : public IconCacheSources {
public:
    bool mbHasIconLibrary() override { return hasLibrary; }
    HICON mhLoadPngIcon(const WCHAR* pngName, int sizeCode) override {
        const std::string name = winapi::ToUtf8(pngName);
        ++pngLoads[name];
        const ARGB colour = name == "PNG_UNKNOWN" ? kGrey : name == "PNG_LINK" ? kLinkOverlay : kBlue;
        return Keep(ColourIcon(glDesiredIconSize(sizeCode), colour, name == "PNG_LINK"));
    }
    HICON mhLoadIconById(int, int pixels) override { return Keep(ColourIcon(pixels, kGreen)); }
    LONG mlGetFileTypeIcons(LPCWSTR fileName, HICON* large, HICON* small, DWORD* flags, CString* typeName) override {
        ++typeLookups;
        const std::string extension = winapi::ToUtf8(FileTypeExtension(fileName).GetString());
        *large = *small = nullptr;
        *flags = extension == "exe" ? kIconPerInstance : 0;
        if (extension == "nothing") {
            *typeName = CString(u"NOTHING File");
            return kFileTypeIconsNone;
        }
        *typeName = CString(winapi::ToUtf16(extension + " document").c_str());
        *large = Keep(ColourIcon(32, kRed));
        *small = Keep(ColourIcon(16, kRed));
        return kFileTypeIconsFound;
    }

    HICON Keep(HICON icon) {
        given.push_back(icon);
        return icon;
    }

    bool hasLibrary = true;
    std::map<std::string, int> pngLoads;
    int typeLookups = 0;
    std::vector<HICON> given;
};

class IconCacheTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui_testing::EnsureApplication(); }
    void SetUp() override {
        auto owned = std::make_unique<CountingSources>();
        sources_ = owned.get();
        cache_ = std::make_unique<IconCache>(std::move(owned));
    }
    // The fixed icons every cache loads at its first library icon.
    static constexpr int kFixedIcons = 12;

    CountingSources* sources_ = nullptr;  // Owned by the cache.
    std::unique_ptr<IconCache> cache_;
};

TEST_F(IconCacheTest, KeysGetConsecutiveSlotsAndKeepThem) {
    HICON red = ColourIcon(16, kRed), blue = ColourIcon(16, kBlue);
    EXPECT_EQ(cache_->mlAddIcon(red, 0, 16), 0);
    EXPECT_EQ(cache_->mlAddIcon(blue, 2, 16), 1);
    EXPECT_EQ(cache_->mlAddIcon(blue, 0, 16), 0);  // the key's slot, its image replaced
    EXPECT_EQ(PixelOf(cache_->mpoGetImageList(16)->GetSafeHandle(), 0, 8, 8), kBlue);
    EXPECT_EQ(cache_->mpoGetImageList(16), cache_->mpoGetImageList(16));
    cache_.reset();
    // Icons handed in stay their giver's.
    EXPECT_TRUE(DestroyIcon(red));
    EXPECT_TRUE(DestroyIcon(blue));
}

TEST_F(IconCacheTest, AListMadeLaterIsFilledUpToEachSlotThenCorrected) {
    HICON red16 = ColourIcon(16, kRed), blue16 = ColourIcon(16, kBlue), green32 = ColourIcon(32, kGreen),
          red32 = ColourIcon(32, kRed);
    ASSERT_EQ(cache_->mlAddIcon(red16, 0, 16), 0);
    ASSERT_EQ(cache_->mlAddIcon(blue16, 2, 16), 1);
    ASSERT_EQ(cache_->mlAddIcon(green32, 4, 32), 2);
    const HIMAGELIST large = cache_->mpoGetImageList(32)->GetSafeHandle();
    ASSERT_EQ(ImageList_GetImageCount(large), 3);
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(PixelOf(large, slot, 16, 16), kGreen) << slot;
    EXPECT_EQ(cache_->mlAddIcon(red32, 0, 32), 0);
    EXPECT_EQ(PixelOf(large, 0, 16, 16), kRed);
    EXPECT_EQ(PixelOf(large, 2, 16, 16), kGreen);
    EXPECT_EQ(ImageList_GetImageCount(large), 3);
    for (HICON icon : {red16, blue16, green32, red32}) DestroyIcon(icon);
}

TEST_F(IconCacheTest, FilesOfOneExtensionShareOneEntryInAnyCase) {
    CString name;
    const int report = cache_->mlGetFileIconIndex(u"C:\\View\\report.PDF", &name);
    EXPECT_GE(report, 0);
    EXPECT_EQ(winapi::ToUtf8(name.GetString()), "PDF document");
    name = CString();
    EXPECT_EQ(cache_->mlGetFileIconIndex(u"memo.pdf", &name), report);
    EXPECT_EQ(winapi::ToUtf8(name.GetString()), "PDF document");
    EXPECT_EQ(sources_->typeLookups, 1);
    EXPECT_EQ(PixelOf(cache_->mpoGetImageList(16)->GetSafeHandle(), report, 8, 8), kRed);
    EXPECT_EQ(PixelOf(cache_->mpoGetImageList(32)->GetSafeHandle(), report, 16, 16), kRed);
}

TEST_F(IconCacheTest, TypesWithAnIconPerFileAreKeyedByFileName) {
    const int app = cache_->mlGetFileIconIndex(u"app.exe", nullptr);
    const int tool = cache_->mlGetFileIconIndex(u"tool.exe", nullptr);
    EXPECT_NE(app, tool);
    EXPECT_EQ(cache_->mlGetFileIconIndex(u"APP.exe", nullptr), app);
    EXPECT_EQ(sources_->typeLookups, 2);
    EXPECT_EQ(cache_->mdwSlotFlags(app), static_cast<DWORD>(kIconPerInstance));
}

TEST_F(IconCacheTest, NamesWithoutAUsableExtensionGetTheUnknownIcon) {
    CString name(u"left over");
    const int unknown = cache_->mlGetFileIconIndex(u"name.", &name);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_GE(unknown, kFixedIcons);  // the fixed icons came first
    EXPECT_EQ(cache_->mlGetFileIconIndex(u"a.b\\c", nullptr), unknown);
    EXPECT_EQ(cache_->mlGetFileIconIndex(u"README", nullptr), unknown);
    EXPECT_EQ(cache_->mlGetResourceIcon(kUnknownFileIconId, kIconPlain, u"PNG_UNKNOWN", 3), unknown);
    EXPECT_EQ(sources_->typeLookups, 0);
    EXPECT_EQ(PixelOf(cache_->mpoGetImageList(16)->GetSafeHandle(), unknown, 8, 8), kGrey);
    // A type the resolver finds nothing for has the unknown icon in every
    // variant.
    EXPECT_EQ(cache_->mlGetFileIconIndex(u"x.nothing", &name), unknown);
    EXPECT_EQ(winapi::ToUtf8(name.GetString()), "NOTHING File");
}

TEST_F(IconCacheTest, OverlaysAreMadeOnceOverThePlainIconInEveryList) {
    const int plain = cache_->mlGetResourceIcon(500, kIconPlain, u"PNG_ITEM", 3);
    const int linked = cache_->mlGetResourceIcon(500, kIconLinkOverlay, u"PNG_ITEM", 3);
    ASSERT_GE(plain, 0);
    ASSERT_GE(linked, 0);
    EXPECT_NE(linked, plain);
    EXPECT_EQ(cache_->mlGetResourceIcon(500, kIconLinkOverlay, u"PNG_ITEM", 3), linked);
    EXPECT_EQ(sources_->pngLoads["PNG_ITEM"], 2);  // its two sizes, once
    for (int size : {16, 32}) {
        const HIMAGELIST list = cache_->mpoGetImageList(size)->GetSafeHandle();
        EXPECT_EQ(PixelOf(list, linked, 1, size - 2), kLinkOverlay) << size;
        EXPECT_EQ(PixelOf(list, linked, size - 2, 1), kBlue) << size;
        EXPECT_EQ(PixelOf(list, plain, 1, size - 2), kBlue) << size;
    }
}

TEST_F(IconCacheTest, IconsTheCacheLoadsAreDestroyedOnceCopied) {
    cache_->mlGetResourceIcon(600, kIconSharedOverlay, u"PNG_FOLDER_GRAY", 3);
    cache_->mlGetResourceIcon(700, kIconPlain, nullptr, 3);
    cache_->mlGetFileIconIndex(u"a.pdf", nullptr);
    ASSERT_FALSE(sources_->given.empty());
    for (HICON icon : sources_->given) EXPECT_EQ(ui::IconSize(icon).cx, 0) << "an icon the cache kept";
}

TEST_F(IconCacheTest, WithoutTheIconLibraryThereIsNoLibraryIcon) {
    sources_->hasLibrary = false;
    EXPECT_EQ(cache_->mlGetResourceIcon(500, kIconPlain, u"PNG_ITEM", 3), -1);
    EXPECT_EQ(cache_->mlGetFileIconIndex(u"README", nullptr), -1);
    EXPECT_TRUE(sources_->pngLoads.empty());
}

}  // namespace
