#include "frame_placement.h"

#include "common/registry.h"
#include "ui/window_placement.h"
#include "winapi/errors.h"
#include "winapi/registry.h"

#include <string>

namespace {

constexpr const WCHAR* kValueNames[] = {u"WindowMinPtx", u"WindowMinPty", u"WindowMaxPtx", u"WindowMaxPty"};

std::u16string KeyOf(const WCHAR* keySuffix) {
    return std::u16string(kProductApplicationsKey) + (keySuffix ? keySuffix : u"");
}

}  // namespace

bool LoadWindowPlacement(HWND frame, const WCHAR* keySuffix) {
    Registry key;
    if (!key.mbOpen(HKEY_CURRENT_USER, KeyOf(keySuffix).c_str(), KEY_READ, 0)) return false;
    DWORD values[4] = {};
    for (int i = 0; i < 4; ++i)
        if (!key.mbGetDWORD(kValueNames[i], values[i])) return false;
    // The values are the rectangle's signed coordinates stored as DWORDs.
    RECT normal{static_cast<LONG>(values[0]), static_cast<LONG>(values[1]), static_cast<LONG>(values[2]),
                static_cast<LONG>(values[3])};
    if (normal.right <= normal.left || normal.bottom <= normal.top) return false;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(WINDOWPLACEMENT);
    placement.flags = 0;
    placement.showCmd = 0;
    placement.ptMinPosition = POINT{-1, -1};
    placement.ptMaxPosition = POINT{-1, -1};
    placement.rcNormalPosition = normal;
    return SetWindowPlacement(frame, &placement) != FALSE;
}

bool SaveWindowPlacement(HWND frame, const WCHAR* keySuffix) {
    Registry key;
    if (!key.mbOpen(HKEY_CURRENT_USER, KeyOf(keySuffix).c_str(), KEY_READ | KEY_WRITE, 1)) return false;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(WINDOWPLACEMENT);
    if (!GetWindowPlacement(frame, &placement)) return false;
    const RECT& normal = placement.rcNormalPosition;
    const LONG values[4] = {normal.left, normal.top, normal.right, normal.bottom};
    bool written = true;
    for (int i = 0; i < 4; ++i) {
        const DWORD value = static_cast<DWORD>(values[i]);
        written = RegSetValueExW(key.Key(), kValueNames[i], 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                 sizeof(value)) == ERROR_SUCCESS &&
                  written;
    }
    return written;
}
