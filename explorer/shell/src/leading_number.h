// The number at the start of a text, read as the command line's numbers are
// read: blanks skipped, an optional sign, then the decimal digits up to the
// first other character. A text that does not start with a number gives 0;
// a number out of range gives INT_MAX or INT_MIN (never undefined
// behaviour, unlike the C library's conversions).
#pragma once

#include "winapi/types.h"

#include <string_view>

LONG glLeadingNumber(std::u16string_view text);
