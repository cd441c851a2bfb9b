// The library as its callers meet it: loaded by name, entered through its
// exports, each answer a new icon of the size asked for, or none.
#include "pelliwick/exports.h"

#include "ui/gdiplus.h"
#include "ui/icons.h"
#include "ui_testing/ui_test.h"
#include "winapi/modules.h"
#include "winapi/text.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace pelliwick;

class PelliwickTest : public ui_testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        library_ = LoadLibraryW(kLibraryName);
        ASSERT_NE(library_, nullptr);
        byName_ = reinterpret_cast<LoadPngIconAsPerDpiFunction>(GetProcAddress(library_, kLoadPngIconAsPerDpiExport));
        pngById_ = reinterpret_cast<LoadPngIconByIdFunction>(GetProcAddress(library_, kLoadPngIconByIdExport));
        iconById_ = reinterpret_cast<LoadIconByIdFunction>(GetProcAddress(library_, kLoadIconByIdExport));
        ASSERT_TRUE(byName_ && pngById_ && iconById_);
    }
    void TearDown() override {
        if (library_) FreeLibrary(library_);
        UiTest::TearDown();
    }

    // The icon's size, and the icon destroyed; {0, 0} for none.
    static SIZE SizeAndDestroy(HICON icon) {
        const SIZE size = ui::IconSize(icon);
        if (icon) EXPECT_TRUE(DestroyIcon(icon));
        return size;
    }

    HMODULE library_ = nullptr;
    LoadPngIconAsPerDpiFunction byName_ = nullptr;
    LoadPngIconByIdFunction pngById_ = nullptr;
    LoadIconByIdFunction iconById_ = nullptr;
};

// The workflow states' icons, in the order a state's life runs.
const char16_t* const kStateIcons[] = {u"PNG_DEFAULT_STATUS", u"PNG_EDIT",      u"PNG_YELLOW_LIGHT",
                                       u"PNG_GREEN_LIGHT",    u"PNG_RED_LIGHT", u"PNG_CHECK_MARK",
                                       u"PNG_STOP",           u"PNG_WORKFLOW"};

TEST_F(PelliwickTest, EveryStateIconComesAtTheSizeOfItsCode) {
    struct Case {
        int sizeCode;
        LONG pixels;
    };
    for (const Case& c : {Case{kSizeCodeSmall, 16}, Case{kSizeCodeDense, 32}, Case{kSizeCodeLarge, 32}}) {
        for (const char16_t* name : kStateIcons) {
            const SIZE size = SizeAndDestroy(byName_(name, c.sizeCode));
            EXPECT_EQ(size.cx, c.pixels) << winapi::ToUtf8(name) << " code " << c.sizeCode;
            EXPECT_EQ(size.cy, c.pixels);
        }
    }
}

// The explorer's type icons and overlays, each drawn at both sizes.
const char16_t* const kTypeIcons[] = {u"PNG_TAVROSK",
                                      u"PNG_FOLDER_VAULT",
                                      u"PNG_ITEM_FOLDER",
                                      u"PNG_ITEM",
                                      u"PNG_ITEM_REFRESH",
                                      u"PNG_FOLDER_GRAY",
                                      u"PNG_OPEN_FOLDER_GRAY",
                                      u"PNG_FOLDER_OFFLINE",
                                      u"PNG_OPEN_OFFLINE",
                                      u"PNG_UNKNOWN",
                                      u"PNG_OVERLAY_SHARED",
                                      u"PNG_LINK",
                                      u"PNG_IGNORE_PREV_STATE_PARAM",
                                      u"PNG_COMPUTER",
                                      u"PNG_WELDMENT_CUT_LIST",
                                      u"PNG_SAVE_BOM",
                                      u"PNG_NEW_FILE",
                                      u"PNG_LABEL"};

TEST_F(PelliwickTest, EveryTypeIconComesAtBothSizes) {
    for (const char16_t* name : kTypeIcons) {
        EXPECT_EQ(SizeAndDestroy(byName_(name, kSizeCodeSmall)).cx, 16) << winapi::ToUtf8(name);
        EXPECT_EQ(SizeAndDestroy(byName_(name, kSizeCodeLarge)).cx, 32) << winapi::ToUtf8(name);
    }
}

TEST_F(PelliwickTest, UnknownNamesCodesAndIdsGiveNoIcon) {
    EXPECT_EQ(byName_(u"PNG_NO_SUCH_ICON", kSizeCodeSmall), nullptr);
    EXPECT_EQ(byName_(u"png_workflow", kSizeCodeSmall), nullptr);  // resource names are exact
    EXPECT_EQ(byName_(nullptr, kSizeCodeSmall), nullptr);
    EXPECT_EQ(byName_(u"PNG_WORKFLOW", 2), nullptr);
    EXPECT_EQ(pngById_(420, 32768, 0, 0), nullptr);
    EXPECT_EQ(iconById_(360, 1, 32768, 16, 16), nullptr);
}

TEST_F(PelliwickTest, IconsByIdTakeTheSizeAskedForOrSixteenPixels) {
    EXPECT_EQ(SizeAndDestroy(pngById_(419, 32768, 0, 0)).cx, 16);
    EXPECT_EQ(SizeAndDestroy(pngById_(419, 32768, 32, 32)).cx, 32);
    EXPECT_EQ(SizeAndDestroy(iconById_(359, 1, 32768, 16, 16)).cx, 16);
    EXPECT_EQ(SizeAndDestroy(iconById_(359, 1, 32768, 0, 0)).cy, 16);
    EXPECT_EQ(SizeAndDestroy(iconById_(359, 1, 32768, 24, 24)).cx, 24);
}

// The icon's pixels as an image.
QImage ImageOf(HICON icon) {
    Gdiplus::Bitmap bitmap(icon);
    Gdiplus::BitmapData data;
    if (bitmap.LockBits(nullptr, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return {};
    QImage image(static_cast<int>(data.Width), static_cast<int>(data.Height), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), static_cast<const BYTE*>(data.Scan0) + y * data.Stride, image.width() * 4);
    bitmap.UnlockBits(&data);
    return image;
}

// Each icon at both sizes, side by side: each is drawn (an eighth of it at
// least opaque, its corner clear: a shape on a clear ground). With
// PELLIWICK_SHEET set the sheet is saved there as a picture to look at.
TEST_F(PelliwickTest, StateIconsAreDrawnAtBothSizes) {
    QWidget sheet;
    sheet.setStyleSheet("background: white");
    auto* rows = new QVBoxLayout(&sheet);
    for (const char16_t* name : kStateIcons) {
        auto* row = new QHBoxLayout;
        rows->addLayout(row);
        for (int code : {kSizeCodeSmall, kSizeCodeLarge}) {
            HICON icon = byName_(name, code);
            const QImage image = ImageOf(icon);
            DestroyIcon(icon);
            ASSERT_FALSE(image.isNull());
            int opaque = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) > 128;
            EXPECT_GT(opaque, image.width() * image.height() / 8) << winapi::ToUtf8(name);
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << winapi::ToUtf8(name);
            auto* label = new QLabel;
            label->setPixmap(QPixmap::fromImage(image));
            label->setFixedSize(40, 36);
            row->addWidget(label);
        }
        auto* caption = new QLabel(QString::fromUtf16(name));
        row->addWidget(caption);
    }
    sheet.adjustSize();
    const QPixmap picture = sheet.grab();
    EXPECT_FALSE(picture.isNull());
    if (const char* path = std::getenv("PELLIWICK_SHEET")) EXPECT_TRUE(picture.save(QString::fromUtf8(path)));
}

}  // namespace
