// The main frame's resources as the program registers them at start: the
// menu bar 128, the window icon 128 ("PNG_HALVARAN") and the PNG icons of
// the item commands, by the names the command table asks for.
#pragma once

#include "ui/handle_types.h"
#include "winapi/types.h"

// The resource id of the main frame (menu, icon, document string).
inline constexpr UINT kMainFrameResource = 128;

// Registers them; again replaces them. GUI thread, before the first frame.
void gvRegisterMainFrameResources();

// The PNG icon `pngName` at the icon loader's size code (3: 16 pixels, 4:
// 32 pixels, at 96 DPI): the program's own icon resource of that name, else
// the workflow-icon library's. A new icon the caller owns; null when
// neither has it. The application's icons manager loads with it.
HICON ghLoadProgramPngIcon(const WCHAR* pngName, int sizeCode);
