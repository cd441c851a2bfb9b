// A file's attributes as the platform shows them, from its status: the
// read-only attribute is the absence of every write permission bit, a name
// that starts with a dot is hidden.
#pragma once

#include "winapi/types.h"

#include <sys/stat.h>

#include <string>

namespace winapi::files {

bool IsReadOnly(const struct stat& st);
// The attributes of the entry `name` (its last element) with status `st`.
DWORD AttributesOf(const struct stat& st, const std::string& name);

}  // namespace winapi::files
