#include "file_times.h"

namespace winapi::files {

namespace {

// Seconds from 1601-01-01 (the FILETIME epoch) to 1970-01-01.
constexpr int64_t kFileTimeEpochOffset = 11644473600;
constexpr int64_t kTicksPerSecond = 10000000;

}  // namespace

FILETIME ToFileTime(int64_t seconds, int64_t nanoseconds) {
    int64_t ticks = (seconds + kFileTimeEpochOffset) * kTicksPerSecond + nanoseconds / 100;
    uint64_t value = ticks < 0 ? 0 : static_cast<uint64_t>(ticks);
    return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

timespec ToTimespec(const FILETIME& time) {
    int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    timespec result{};
    result.tv_sec = static_cast<time_t>(ticks / kTicksPerSecond - kFileTimeEpochOffset);
    result.tv_nsec = static_cast<long>(ticks % kTicksPerSecond * 100);
    return result;
}

FILETIME CreationTimeOf(const struct statx& stx) {
    const statx_timestamp& t = (stx.stx_mask & STATX_BTIME) ? stx.stx_btime : stx.stx_ctime;
    return ToFileTime(t.tv_sec, t.tv_nsec);
}

}  // namespace winapi::files
