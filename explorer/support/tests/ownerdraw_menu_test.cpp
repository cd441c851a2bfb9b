// Owner-drawn context-menu items: their size, and what they paint into a
// real device context (read back from its bitmap).
#include "explorer/support/ownerdraw_menu.h"

#include "testsupport/fresh_machine.h"
#include "ui/device_context.h"
#include "ui/gdi_objects.h"
#include "ui/gdiplus.h"
#include "ui/icons.h"
#include "ui/system_metrics.h"
#include "ui_testing/ui_test.h"
#include "winapi/errors.h"
#include "winapi/registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr UINT kCheckOut = 32777;
constexpr int kWidth = 220;
constexpr int kHeight = 24;

COLORREF ColourOf(const Gdiplus::Color& colour) { return RGB(colour.GetR(), colour.GetG(), colour.GetB()); }

// A memory DC over a bitmap of one item, the item drawn into it and read
// back.
class DrawnItem {
public:
    DrawnItem() : dc_(CreateCompatibleDC(nullptr)), bitmap_(CreateCompatibleBitmap(dc_, kWidth, kHeight)) {
        previous_ = SelectObject(dc_, bitmap_);
    }
    ~DrawnItem() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }

    void Draw(const ODMenuNs::OwnerdrawMenu& menu, UINT id, UINT state) {
        DRAWITEMSTRUCT draw{ODT_MENU, 0, id, ODA_DRAWENTIRE, state, nullptr, dc_, RECT{0, 0, kWidth, kHeight}, 0};
        menu.mvDrawItem(&draw);
        SelectObject(dc_, previous_);  // the bitmap is read outside the DC
        image_ = std::make_unique<Gdiplus::Bitmap>(bitmap_, nullptr);
        SelectObject(dc_, bitmap_);
    }
    COLORREF At(int x, int y) const {
        Gdiplus::Color colour;
        EXPECT_EQ(image_->GetPixel(x, y, &colour), Gdiplus::Ok);
        return ColourOf(colour);
    }
    // Whether any pixel of columns [from, to) differs from `background`.
    bool Marked(int from, int to, COLORREF background) const {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < kHeight; ++y)
                if (At(x, y) != background) return true;
        return false;
    }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_ = nullptr;
    std::unique_ptr<Gdiplus::Bitmap> image_;
};

// A 16 x 16 icon of one colour.
HICON SolidIcon(BYTE r, BYTE g, BYTE b) {
    std::vector<Gdiplus::ARGB> pixels(16 * 16, Gdiplus::Color::MakeARGB(255, r, g, b));
    Gdiplus::Bitmap image(16, 16, 16 * 4, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(pixels.data()));
    HICON icon = nullptr;
    image.GetHICON(&icon);
    return icon;
}

class OwnerdrawMenuTest : public testsupport::FreshMachineTest {
protected:
    void SetUp() override { ui_testing::EnsureApplication(); }
};

TEST_F(OwnerdrawMenuTest, AnItemIsAsWideAsItsTextAndTheIconColumnAndAsHighAsAMenuItem) {
    ODMenuNs::OwnerdrawMenu menu;
    menu.mvAddItem(kCheckOut, u"Check Out", false, nullptr);
    MEASUREITEMSTRUCT measure{ODT_MENU, 0, kCheckOut, 0, 0, 0};
    menu.mvMeasureItem(&measure);

    HDC dc = CreateCompatibleDC(nullptr);
    SIZE text{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"Check Out", 9, &text));
    DeleteDC(dc);
    EXPECT_EQ(measure.itemWidth, static_cast<UINT>(text.cx + 32));
    EXPECT_EQ(measure.itemHeight, static_cast<UINT>(GetSystemMetrics(SM_CYMENU)));

    // An id without an item is left as it was.
    MEASUREITEMSTRUCT other{ODT_MENU, 0, kCheckOut + 1, 7, 9, 0};
    menu.mvMeasureItem(&other);
    EXPECT_EQ(other.itemWidth, 7u);
    EXPECT_EQ(other.itemHeight, 9u);
}

TEST_F(OwnerdrawMenuTest, TheSelectedItemTakesTheHighlightAndTheIconStandsBeforeTheText) {
    HICON red = SolidIcon(220, 20, 20);
    ODMenuNs::OwnerdrawMenu menu;
    menu.mvAddItem(kCheckOut, u"Check Out", true, red);
    menu.mvAddItem(kCheckOut + 1, u"History", false, nullptr);

    struct Case {
        UINT id;
        UINT state;
        int background;
        bool icon;
    };
    for (const Case& c : {Case{kCheckOut, ODS_SELECTED, COLOR_HIGHLIGHT, true}, Case{kCheckOut, 0, COLOR_MENU, true},
                          Case{kCheckOut + 1, 0, COLOR_MENU, false}}) {
        SCOPED_TRACE(c.id);
        DrawnItem item;
        item.Draw(menu, c.id, c.state);
        const COLORREF background = GetSysColor(c.background);
        EXPECT_EQ(item.At(2, 2), background);
        // The icon at (8, 3), 16 x 16; the text from 32 on.
        EXPECT_EQ(item.At(16, 11), c.icon ? RGB(220, 20, 20) : background);
        EXPECT_EQ(item.Marked(0, 32, background), c.icon);
        EXPECT_TRUE(item.Marked(32, kWidth, background));
    }
    DestroyIcon(red);

    // An id without an item draws nothing.
    DrawnItem untouched;
    untouched.Draw(menu, kCheckOut + 2, 0);
    EXPECT_FALSE(untouched.Marked(0, kWidth, untouched.At(0, 0)));
}

TEST_F(OwnerdrawMenuTest, TheMenuFontIsReadOnceEvenWhenItIsMissing) {
    ODMenuNs::OwnerdrawMenu menu;
    menu.mvAddItem(kCheckOut, u"Check Out", false, nullptr);
    MEASUREITEMSTRUCT before{ODT_MENU, 0, kCheckOut, 0, 0, 0};
    menu.mvMeasureItem(&before);

    // A large menu font written afterwards is not read again: the items keep
    // the device context's font.
    LOGFONTW large{};
    large.lfHeight = -60;
    large.lfWeight = 400;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Control Panel\\Desktop\\WindowMetrics", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"MenuFont", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&large), sizeof(large)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    MEASUREITEMSTRUCT after{ODT_MENU, 0, kCheckOut, 0, 0, 0};
    menu.mvMeasureItem(&after);
    EXPECT_EQ(after.itemWidth, before.itemWidth);
}

}  // namespace
