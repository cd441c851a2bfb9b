// A CF_HDROP block of paths, as a file manager puts it on the clipboard, for
// tests and benchmarks that stand in for such a program.
#pragma once

#include "winapi/memory.h"

#include <string>
#include <vector>

namespace ui_testing {

// The block (moveable, the caller's), wide paths each with its null and
// one more null after the last; null when it cannot be allocated.
HGLOBAL FileListBlock(const std::vector<std::u16string>& paths);

}  // namespace ui_testing
