// File times: the platform's FILETIME (100-ns ticks since 1601-01-01, UTC)
// to and from the file system's times.
#pragma once

#include "winapi/types.h"

#include <sys/stat.h>

#include <cstdint>
#include <ctime>

namespace winapi::files {

FILETIME ToFileTime(int64_t seconds, int64_t nanoseconds);
timespec ToTimespec(const FILETIME& time);
// The birth time where the file system keeps one, else the last status
// change, as the creation time.
FILETIME CreationTimeOf(const struct statx& stx);

}  // namespace winapi::files
