#include "about_background.h"

#include <utility>

namespace QzC {

namespace {

// The lines under the header, from the header down.
constexpr BYTE kLineGreys[] = {220, 232, 240, 248, 252};

}  // namespace

AboutBackground::AboutBackground(const RECT& rect, RefPtr<AboutHeader> header)
    : header_(std::move(header)), left_(rect.left), top_(rect.top), right_(rect.right), bottom_(rect.bottom) {}

void AboutBackground::Draw(Gdiplus::Graphics* graphics, int a, int b, int c, int d) {
    if (!graphics) return;
    int y = top_;
    if (header_) {
        header_->Draw(graphics, a, b, c, d);
        RECT headerBounds{};
        header_->GetBounds(&headerBounds);
        y = headerBounds.bottom;
    }
    for (BYTE grey : kLineGreys) {
        const Gdiplus::SolidBrush line(Gdiplus::Color(255, grey, grey, grey));
        graphics->FillRectangle(&line, static_cast<INT>(left_), y++, static_cast<INT>(right_ - left_), 1);
    }
    const Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    if (y < bottom_)
        graphics->FillRectangle(&white, static_cast<INT>(left_), y, static_cast<INT>(right_ - left_),
                                static_cast<INT>(bottom_ - y));
}

void AboutBackground::GetBounds(RECT* bounds) {
    if (bounds) *bounds = RECT{left_, top_, right_, bottom_};
}

}  // namespace QzC
