// QzC::UIObject: a drawable object of the explorer's retained drawings (the
// About box's header and background). It starts the graphics library for
// its own life and keeps an optional text and a flag; derived objects draw
// themselves and say their bounds. The other operations have the defaults
// below, which derived objects override where they take part.
#pragma once

#include "common/ref_obj.h"
#include "common/ref_ptr.h"
#include "ui/gdiplus.h"
#include "ui/window_types.h"

#include <string>

namespace QzC {

class UIObject : public RefObj {
public:
    // Draws the object with `graphics`; the four values are the caller's
    // (a clip or an offset), 0 when it has none.
    virtual void Draw(Gdiplus::Graphics* graphics, int a, int b, int c, int d) = 0;
    virtual int GetStyle() { return 0; }
    virtual void GetBounds(RECT* bounds) = 0;
    virtual void SetBounds(const RECT& /*bounds*/) {}
    // The child object at `point`: none.
    virtual RefPtr<UIObject> ChildAt(POINT /*point*/) { return nullptr; }
    virtual bool IsEnabled() { return false; }
    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
    virtual void OnClick() {}
    virtual int MapKey(int key) { return key; }
    // The object's own text when it has one, else the text it supplies
    // (SuppliedText) without trailing "."; every "&" removed from either.
    virtual std::u16string GetDisplayText();
    virtual bool IsDefault() { return false; }
    virtual void SetFocus() {}
    // Has `window` repaint (and erase) the object's bounds.
    virtual void Invalidate(HWND window);
    virtual void ReleaseChild(RefPtr<UIObject>& child) { child = nullptr; }

protected:
    UIObject();
    // Shuts the graphics library down when its start-up succeeded.
    ~UIObject() override;

    // The text an object without its own supplies; none by default.
    virtual std::u16string SuppliedText() { return {}; }

    std::u16string text_;
    bool flag_ = false;

private:
    ULONG_PTR gdiplusToken_ = 0;
    Gdiplus::Status gdiplusStatus_ = Gdiplus::GenericError;
};

}  // namespace QzC
