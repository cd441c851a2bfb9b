// Where a new main window opens: a step down and to the right of the last
// one, back near the top left once that would leave the screen's first half.
#pragma once

#include "ui/window_types.h"

// The rectangle of the next window after `last` on a screen of
// screenWidth x screenHeight pixels. The step is 2.5 % of the screen each
// way; when the moved window's left edge passes half the width, or its top
// edge half the height, it goes to 5 % / 5 % instead. The size never
// changes. Fractions of pixels are cut toward zero.
RECT goCascadedWindowRect(const RECT& last, int screenWidth, int screenHeight);
