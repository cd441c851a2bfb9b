// The string manager's translation of a window menu in place: each command
// item takes the translation of its command id, when there is one.
#pragma once

#include "ui/handle_types.h"
#include "winapi/types.h"

// Gives every command item of `menu` and of its drop-down menus, at any
// depth, the translation of its command id in `category` and `section`
// (TSS_internal's lookup, tesspur/tesspur.h); items without a translation,
// separators and the captions of drop-down items keep their texts.
// `reserved` (false from every caller) changes nothing. False for a menu
// that is none or when a caption could not be set (the other items are
// still translated), else true.
bool gbTranslateMenu(HMENU menu, const WCHAR* category, const WCHAR* section, bool reserved);
