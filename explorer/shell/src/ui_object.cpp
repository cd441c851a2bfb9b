#include "ui_object.h"

#include "ui/window_functions.h"

namespace QzC {

UIObject::UIObject() {
    Gdiplus::GdiplusStartupInput input;
    gdiplusStatus_ = Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr);
}

UIObject::~UIObject() {
    if (gdiplusStatus_ == Gdiplus::Ok) Gdiplus::GdiplusShutdown(gdiplusToken_);
}

std::u16string UIObject::GetDisplayText() {
    std::u16string shown = text_;
    if (shown.empty()) {
        shown = SuppliedText();
        while (!shown.empty() && shown.back() == u'.') shown.pop_back();
    }
    std::erase(shown, u'&');
    return shown;
}

void UIObject::Invalidate(HWND window) {
    RECT bounds{};
    GetBounds(&bounds);
    InvalidateRect(window, &bounds, TRUE);
}

}  // namespace QzC
