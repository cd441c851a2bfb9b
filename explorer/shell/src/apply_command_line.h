// Applies a raw command line (the program's path first) to a main frame: the
// vault, item folder and items of "/v", "/f" and "/i"; else the path of
// "/itempath"; else the focus goes to the item-folder view. A vault text
// that is no GUID ends it there: the path is then not used. Nothing is
// shown on failure.
#pragma once

#include "frame_navigation.h"

#include "winapi/types.h"

void gvApplyCommandLine(const WCHAR* text, FrameNavigation& frame);
