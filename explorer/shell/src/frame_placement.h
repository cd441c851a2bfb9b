// Where a main frame stands: its normal rectangle, written under the
// user's key when a frame closes and read back when the next one is made.
#pragma once

#include "ui/window_types.h"
#include "winapi/types.h"

// The product's key below HKEY_CURRENT_USER\Software and the explorer's
// suffix under which the four values lie.
inline constexpr WCHAR kProductApplicationsKey[] = u"Software\\Zentraviko\\Applications\\Halquist Morvantile";
inline constexpr WCHAR kExplorerKeySuffix[] = u"\\Halvaran";

// Reads "WindowMinPtx", "WindowMinPty", "WindowMaxPtx" and "WindowMaxPty"
// (left, top, right, bottom) under the product's key and `keySuffix` and
// gives the window that normal rectangle. Nothing changes unless all four
// values read and make a rectangle with width and height (a damaged or half
// written set would leave the window without a size). True when applied.
bool LoadWindowPlacement(HWND frame, const WCHAR* keySuffix);

// Writes the window's normal rectangle as those four values, creating the
// key when needed. False when the key cannot be opened (nothing written) or
// the window has no placement.
bool SaveWindowPlacement(HWND frame, const WCHAR* keySuffix);
