// Whether a memory block of winapi/memory.h may have changed since it was
// last looked at, for readers that keep what they worked out of a block
// (the index of a file list) instead of reading it anew on every call.
#pragma once

#include "winapi/types.h"

#include <cstdint>

namespace winapi {

// A number that changes whenever the block's contents may have changed:
// given at GlobalAlloc, and anew at every GlobalReAlloc and GlobalLock
// (whoever locks may write through the pointer). Numbers are never given
// twice in a process, so a block freed and another made under the same
// handle never share one. 0 for a handle that names no block. A fixed
// block written through its handle, without a lock, keeps its number.
uint64_t GlobalBlockStamp(HGLOBAL memory);

}  // namespace winapi
