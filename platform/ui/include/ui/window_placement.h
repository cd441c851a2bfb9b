// Centring a window over its owner, and the screens' work areas.
#pragma once

#include "ui/window_types.h"

// A top-level window's state and normal (restored) rectangle, as the
// system saves and restores its frames.
struct WINDOWPLACEMENT {
    UINT length;  // sizeof(WINDOWPLACEMENT), 44: set before either call
    UINT flags;
    UINT showCmd;  // SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;  // the restored client rectangle, screen coordinates
};
static_assert(sizeof(WINDOWPLACEMENT) == 44);

// FALSE for no window, a null record or a wrong length.
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
// Gives the window its normal rectangle, kept on the screens there are
// (ui::PlacedOnScreens), then the state of showCmd (as ShowWindow).
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);

namespace ui {

// The window system's frame round a top-level window (left, top: the title
// bar, right, bottom) as reckoned before the window is first shown.
inline constexpr RECT kDefaultDecorations{4, 28, 4, 4};

// Where a saved normal rectangle goes on the screens there are now, the
// window's `decorations` (its frame's margins) round it: no wider or higher,
// frame and all, than their work areas together, and, when its title bar
// (the top margin, at least the usual one high) is on no screen's work area
// (a screen since removed, a damaged value), moved back inside the work area
// of the nearest screen and made to fit it. A rectangle whose title bar can
// be taken hold of keeps its place. An empty rectangle, or one without
// screens, is given back as it is.
RECT PlacedOnScreens(const RECT& window, const RECT& decorations = kDefaultDecorations);

// The work area (the screen without panels and docks) of the screen
// nearest to the window, or of the primary screen for a null hwnd.
RECT NearestWorkArea(HWND hwnd);

// Where a window of rectangle `window` goes when centred over `owner`, or
// in `workArea` when `owner` is null. Either way the result is moved
// inside `workArea` (its top-left corner wins when the window is larger).
RECT CenteredRect(const RECT& window, const RECT* owner, const RECT& workArea);

// Centres the window over `owner` (null: the window's own owner or
// parent). When there is no owner, or it is hidden or minimised, the
// window is centred in the work area of the nearest screen instead. The
// window stays inside the work area of the screen nearest to what it is
// centred on. A child window is centred over its parent's client area.
bool CenterWindow(HWND hwnd, HWND owner = nullptr);

}  // namespace ui
