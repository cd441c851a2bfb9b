// The drawing objects' shared behaviour: the text they show.
#include "ui_object.h"

#include "ui/gdiplus.h"


#include <gtest/gtest.h>

#include <string>

namespace {

class TextObject : public QzC::UIObject {
public:
    TextObject(std::u16string own, std::u16string supplied) : supplied_(std::move(supplied)) { text_ = std::move(own); }
    void Draw(Gdiplus::Graphics*, int, int, int, int) override {}
    void GetBounds(RECT* bounds) override { *bounds = RECT{}; }

protected:
    std::u16string SuppliedText() override { return supplied_; }

private:
    std::u16string supplied_;
};

TEST(UIObjectText, TheOwnTextElseTheSuppliedOneWithoutItsDotsAndWithoutAmpersands) {
    const struct {
        const char16_t *own, *supplied, *shown;
    } cases[] = {
        {u"&Open...", u"ignored", u"Open..."},  // an own text keeps its dots
        {u"", u"&Save As...", u"Save As"},     {u"", u"Print", u"Print"}, {u"", u"&&", u""}, {u"", u"", u""},
    };
    for (const auto& c : cases) {
        RefPtr<TextObject> object(new TextObject(c.own, c.supplied));
        EXPECT_EQ(object->GetDisplayText(), c.shown)
            << std::string(c.own, c.own + std::char_traits<char16_t>::length(c.own));
    }
}

TEST(UIObjectText, TheGraphicsLibraryIsStartedForTheObjectsLife) {
    const int before = Gdiplus::GdiplusStartupCount();
    {
        RefPtr<TextObject> object(new TextObject(u"", u""));
        EXPECT_EQ(Gdiplus::GdiplusStartupCount(), before + 1);
    }
    EXPECT_EQ(Gdiplus::GdiplusStartupCount(), before);
}

}  // namespace
