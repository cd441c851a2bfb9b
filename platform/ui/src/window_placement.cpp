#include "ui/window_placement.h"

#include "handle_table.h"
#include "ui/window.h"
#include "ui/window_functions.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ui {
namespace {

RECT ToRect(const QRect& rect) {
    return RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

// The screen that holds the centre of `area`, else the one nearest to it.
QScreen* NearestScreen(const QRect& area) {
    QPoint centre = area.center();
    if (QScreen* screen = QGuiApplication::screenAt(centre)) return screen;
    QScreen* nearest = QGuiApplication::primaryScreen();
    long long best = -1;
    for (QScreen* screen : QGuiApplication::screens()) {
        QRect geometry = screen->geometry();
        long long dx = std::max({geometry.left() - centre.x(), 0, centre.x() - geometry.right()});
        long long dy = std::max({geometry.top() - centre.y(), 0, centre.y() - geometry.bottom()});
        long long distance = dx * dx + dy * dy;
        if (best < 0 || distance < best) {
            best = distance;
            nearest = screen;
        }
    }
    return nearest;
}

RECT WorkAreaNear(const RECT& rect) {
    QScreen* screen = NearestScreen(QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)));
    return screen ? ToRect(screen->availableGeometry()) : RECT{0, 0, 0, 0};
}

// How much of a title bar must lie on a screen for the user to take hold of
// it: this wide (or all of it, for a narrower window) and half its height.
constexpr long long kGripWidth = 48;

// A rectangle's sides as saved may be any numbers: the arithmetic is done
// wide, never overflowing.
struct WideRect {
    long long left, top, right, bottom;
    long long Width() const { return right - left; }
    long long Height() const { return bottom - top; }
};

// `outer` is the window with its decorations; its title bar the top margin.
bool TitleBarOnSomeScreen(const WideRect& outer, long long titleHeight) {
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const long long shownWidth =
            std::min<long long>(outer.right, area.left() + area.width()) - std::max<long long>(outer.left, area.left());
        const long long shownHeight = std::min<long long>(outer.top + titleHeight, area.top() + area.height()) -
                                      std::max<long long>(outer.top, area.top());
        if (shownWidth >= std::min(outer.Width(), kGripWidth) && shownHeight >= (titleHeight + 1) / 2) return true;
    }
    return false;
}

}  // namespace

RECT PlacedOnScreens(const RECT& window, const RECT& decorations) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty() || window.right <= window.left || window.bottom <= window.top) return window;
    const long long marginsWide = static_cast<long long>(decorations.left) + decorations.right;
    const long long marginsHigh = static_cast<long long>(decorations.top) + decorations.bottom;
    // No larger than the screens together, decorations and all: a window's
    // memory grows with its area, and a saved size of any number must not
    // take gigabytes.
    QRect all;
    for (QScreen* screen : screens) all = all.united(screen->availableGeometry());
    const long long width = std::max<long long>(
        std::min<long long>(static_cast<long long>(window.right) - window.left, all.width() - marginsWide), 1);
    const long long height = std::max<long long>(
        std::min<long long>(static_cast<long long>(window.bottom) - window.top, all.height() - marginsHigh), 1);
    WideRect outer{static_cast<long long>(window.left) - decorations.left,
                   static_cast<long long>(window.top) - decorations.top, 0, 0};
    outer.right = outer.left + width + marginsWide;
    outer.bottom = outer.top + height + marginsHigh;
    const long long titleHeight = std::max<long long>(decorations.top, kDefaultDecorations.top);
    if (!TitleBarOnSomeScreen(outer, titleHeight)) {
        // Off every screen (a screen since removed, a damaged value): back
        // inside the work area of the nearest screen, fitted to it.
        const auto clampToInt = [](long long value) {
            return static_cast<int>(std::clamp<long long>(value, -(1LL << 30), 1LL << 30));
        };
        const int x = clampToInt((outer.left + outer.right) / 2);
        const int y = clampToInt((outer.top + outer.bottom) / 2);
        const RECT area = WorkAreaNear(RECT{x, y, x + 1, y + 1});
        const long long fitWidth = std::min<long long>(outer.Width(), area.right - area.left);
        const long long fitHeight = std::min<long long>(outer.Height(), area.bottom - area.top);
        outer.left = std::max<long long>(std::min<long long>(outer.left, area.right - fitWidth), area.left);
        outer.top = std::max<long long>(std::min<long long>(outer.top, area.bottom - fitHeight), area.top);
        outer.right = outer.left + fitWidth;
        outer.bottom = outer.top + fitHeight;
    }
    const long long left = outer.left + decorations.left;
    const long long top = outer.top + decorations.top;
    return RECT{static_cast<LONG>(left), static_cast<LONG>(top),
                static_cast<LONG>(std::max(outer.right - decorations.right, left + 1)),
                static_cast<LONG>(std::max(outer.bottom - decorations.bottom, top + 1))};
}

RECT NearestWorkArea(HWND hwnd) {
    RECT rect{};
    if (hwnd && GetWindowRect(hwnd, &rect)) return WorkAreaNear(rect);
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? ToRect(screen->availableGeometry()) : RECT{0, 0, 0, 0};
}

RECT CenteredRect(const RECT& window, const RECT* owner, const RECT& workArea) {
    const RECT& area = owner ? *owner : workArea;
    LONG width = window.right - window.left;
    LONG height = window.bottom - window.top;
    LONG left = (area.left + area.right) / 2 - width / 2;
    LONG top = (area.top + area.bottom) / 2 - height / 2;
    // Inside the work area; a window larger than it keeps its top-left
    // corner visible, where its title and first controls are.
    left = std::max(std::min(left, workArea.right - width), workArea.left);
    top = std::max(std::min(top, workArea.bottom - height), workArea.top);
    return RECT{left, top, left + width, top + height};
}

bool CenterWindow(HWND hwnd, HWND owner) {
    Window* window = detail::WindowOrError(hwnd);
    if (!window || !window->Widget()) return false;
    if (!owner) owner = window->Parent();
    RECT windowRect{};
    GetWindowRect(hwnd, &windowRect);

    if (window->IsChild()) {
        // Over the parent's client area, in the parent's coordinates.
        QWidget* parent = window->Widget()->parentWidget();
        if (!parent) return false;
        RECT client{0, 0, parent->width(), parent->height()};
        RECT placed = CenteredRect(windowRect, &client, client);
        window->Widget()->move(placed.left, placed.top);
        return true;
    }

    RECT ownerRect{};
    bool overOwner = owner && IsWindowVisible(owner) && !IsIconic(owner) && GetWindowRect(owner, &ownerRect);
    RECT workArea = overOwner ? WorkAreaNear(ownerRect) : NearestWorkArea(hwnd);
    RECT placed = CenteredRect(windowRect, overOwner ? &ownerRect : nullptr, workArea);
    return SetWindowPos(hwnd, nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) !=
           FALSE;
}

}  // namespace ui

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    ui::Window* window = ui::detail::WindowOrError(hwnd);
    if (!window || !window->Widget() || !placement || placement->length != sizeof(WINDOWPLACEMENT)) return FALSE;
    QWidget* widget = window->Widget();
    placement->flags = 0;
    placement->showCmd = widget->isMinimized()   ? SW_SHOWMINIMIZED
                         : widget->isMaximized() ? SW_SHOWMAXIMIZED
                                                 : SW_SHOWNORMAL;
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    QRect normal = widget->isWindow() && (widget->isMinimized() || widget->isMaximized()) ? widget->normalGeometry()
                                                                                          : widget->geometry();
    if (!normal.isValid()) normal = widget->geometry();
    placement->rcNormalPosition =
        RECT{normal.left(), normal.top(), normal.left() + normal.width(), normal.top() + normal.height()};
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
    ui::Window* window = ui::detail::WindowOrError(hwnd);
    if (!window || !window->Widget() || !placement || placement->length != sizeof(WINDOWPLACEMENT)) return FALSE;
    QWidget* widget = window->Widget();
    // A saved placement may be of other screens, or damaged: it is kept on
    // the screens there are, with the decorations the window system draws
    // round it (known once the window was shown; a usual frame before).
    RECT decorations = ui::kDefaultDecorations;
    const QRect frame = widget->frameGeometry();
    const QRect inner = widget->geometry();
    if (widget->isWindow() && frame != inner)
        decorations = RECT{inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                           frame.bottom() - inner.bottom()};
    const RECT normal = ui::PlacedOnScreens(placement->rcNormalPosition, decorations);
    if (widget->isMinimized() || widget->isMaximized()) widget->showNormal();
    widget->setGeometry(normal.left, normal.top, std::max<LONG>(normal.right - normal.left, 0),
                        std::max<LONG>(normal.bottom - normal.top, 0));
    ShowWindow(hwnd, static_cast<int>(placement->showCmd));
    return TRUE;
}
