// A damaged file of the program's own (the item cache, a registry hive) set
// aside beside itself: renamed, never removed, so that its bytes stay for
// whoever wants to look at them and its name is free for a fresh file.
#pragma once

#include <string>

namespace winapi {

// How many names beside the file a damaged one may try before it stays in
// place (each earlier damage keeps its own).
inline constexpr int kSetAsideNames = 100;

// Renames the file at `path` (POSIX) to "<path>.damaged", or to
// "<path>.damaged-2" ... "<path>.damaged-100" when earlier damage holds the
// names before; nothing is ever replaced. 0 and the new path in `aside`, or an
// errno value: the file is then where it was. The caller holds whatever lock
// keeps others from the file meanwhile.
int SetAsideDamagedFile(const std::string& path, std::string& aside);

}  // namespace winapi
