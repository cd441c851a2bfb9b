#include "window_cascade.h"

RECT goCascadedWindowRect(const RECT& last, int screenWidth, int screenHeight) {
    const double width = screenWidth;
    const double height = screenHeight;
    RECT next = last;
    const LONG stepX = static_cast<LONG>(width * 0.025);
    const LONG stepY = static_cast<LONG>(height * 0.025);
    next.left += stepX;
    next.right += stepX;
    next.top += stepY;
    next.bottom += stepY;
    if (next.left > width * 0.5 || next.top > height * 0.5) {
        const LONG sizeX = next.right - next.left;
        const LONG sizeY = next.bottom - next.top;
        next.left = static_cast<LONG>(width * 0.05);
        next.top = static_cast<LONG>(height * 0.05);
        next.right = next.left + sizeX;
        next.bottom = next.top + sizeY;
    }
    return next;
}
