// mimalloc's settings for the programs that link it (ProgramAllocator.cmake
// adds this file to each), set as the program starts.
//
// mimalloc gives memory a program freed back to the system 25 ms after it
// was freed (option "decommit_delay", named "purge_delay" from 2.1 on; the
// same option). A tree fetch of 100,000 items frees hundreds of MB while it
// runs (the client library's objects once its records are made, the records
// once the item objects took them, the cache's encoded records once they are
// written) and takes as much again later in the same fetch and in the next:
// every 4 KiB page given back in between is faulted in and zeroed again by
// the kernel (about 87,000 page faults a fetch, 12% of its time, against 1%
// at 10,000 items, whose fetches are short enough to take the memory back
// before it goes). Kept for a second, the memory serves the rest of the fetch
// and the one after it (33,000 faults a fetch); memory left unused for a
// second still goes back. Huge pages for the heap (option "large_os_pages")
// were measured too and left out: they cut the faults to 10,000 a fetch but
// the kernel then zeroes whole 2 MiB pages, which cost more than the faults.
//
// A variable named in the environment (MIMALLOC_DECOMMIT_DELAY, from 2.1 on
// MIMALLOC_PURGE_DELAY) still decides.
#include <mimalloc.h>

#include <cstdlib>

namespace {

constexpr long kFreedMemoryKeptMs = 1000;

struct ProgramAllocatorOptions {
    ProgramAllocatorOptions() {
#if MI_MALLOC_VERSION >= 210
        if (!std::getenv("MIMALLOC_PURGE_DELAY")) mi_option_set(mi_option_purge_delay, kFreedMemoryKeptMs);
#else
        if (!std::getenv("MIMALLOC_DECOMMIT_DELAY")) mi_option_set(mi_option_decommit_delay, kFreedMemoryKeptMs);
#endif
    }
};

const ProgramAllocatorOptions options;

}  // namespace
