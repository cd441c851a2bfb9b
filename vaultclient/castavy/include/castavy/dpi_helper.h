// CDPIHelper: the vault client's scaling of layout sizes, given in pixels
// at 96 dots per inch, to the screen's resolution.
#pragma once

#include "ui/device_context.h"

class CDPIHelper {
public:
    // `pixels` at 96 DPI scaled to the screen's vertical resolution,
    // rounded to the nearest pixel (as given when the screen cannot say).
    static int scaleY(int pixels) { return Scaled(pixels, LOGPIXELSY); }
    // The same across.
    static int scaleX(int pixels) { return Scaled(pixels, LOGPIXELSX); }
    // The screen's resolution across in dots per inch; 96 when the screen
    // cannot say.
    static int dpiX() {
        const int dpi = ScreenDpi(LOGPIXELSX);
        return dpi > 0 ? dpi : 96;
    }

private:
    // 0 when the screen cannot say.
    static int ScreenDpi(int axis) {
        HDC screen = GetDC(nullptr);
        const int dpi = screen ? GetDeviceCaps(screen, axis) : 0;
        if (screen) ReleaseDC(nullptr, screen);
        return dpi;
    }
    static int Scaled(int pixels, int axis) {
        const int dpi = ScreenDpi(axis);
        if (dpi <= 0) return pixels;
        const long long scaled = static_cast<long long>(pixels) * dpi;
        return static_cast<int>(scaled >= 0 ? (scaled + 48) / 96 : -((-scaled + 48) / 96));
    }
};
