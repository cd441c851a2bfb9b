// The text of a path in the system's form: its separators (either slash)
// and a leading drive letter.
#pragma once

#include <string_view>

namespace winapi::files {

inline bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

inline bool StartsWithDrive(std::u16string_view path) {
    return path.size() >= 2 && path[1] == u':' &&
           ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

}  // namespace winapi::files
