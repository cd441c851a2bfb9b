// The program's string resources as CString::LoadString reads them. The
// table itself is the UI layer's (ui/string_table.h), above this layer: it
// installs its lookup here when its library is loaded, so a program with
// the UI layer finds its strings and one without finds none.
#pragma once

#include "winapi/types.h"

#include <string>

namespace com {

// Answers string `id` into `text`; false when there is none.
using StringResourceLookup = bool (*)(UINT id, std::u16string& text);

// Makes `lookup` (null: none) the source of the program's strings.
void SetStringResourceLookup(StringResourceLookup lookup);

// String `id` of the installed source; false without one or without the
// string.
bool LoadResourceString(UINT id, std::u16string& text);

}  // namespace com
