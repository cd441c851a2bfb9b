// Work the first window does not need, run once that window has been
// painted: the window shows sooner, and nothing in it changes afterwards.
#pragma once

#include "ui/window_types.h"

#include <functional>

// Runs `work` from the event loop once `window` has been exposed (Qt paints
// a window as it is exposed), or at the latest after kLatestMs, for a window
// that is never painted (hidden, minimised, a platform that exposes
// nothing). Tasks given for one window run once each, in the order given.
// Nothing runs once the window is gone: work that is needed later must also
// be made on demand. Without a window the work runs at once.
void gvRunAfterFirstPaint(HWND window, std::function<void()> work);

inline constexpr int kLatestAfterFirstPaintMs = 1000;
