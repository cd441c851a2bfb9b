// QzC::AboutBackground: the About box's client area - its header at the
// top, five fading grey lines below it, white below them.
#pragma once

#include "about_header.h"
#include "ui_object.h"

namespace QzC {

class AboutBackground : public UIObject {
public:
    // Over `rect` (the dialog's client area), with `header` drawn at its top.
    AboutBackground(const RECT& rect, RefPtr<AboutHeader> header);

    void Draw(Gdiplus::Graphics* graphics, int a, int b, int c, int d) override;
    void GetBounds(RECT* bounds) override;

    AboutHeader* mpoHeader() const { return header_.get(); }

private:
    RefPtr<AboutHeader> header_;
    LONG left_, top_, right_, bottom_;
};

}  // namespace QzC
