// The bytes of heap a process holds, as its allocator counts them, for the
// memory figures of a benchmark: the heap held after a step less the heap
// held before it is what the step left allocated.
//
// Under AddressSanitizer its allocator's count of the blocks in use; under
// mimalloc (linked when BENCH_WITH_MIMALLOC is defined, see CMakeLists.txt)
// the blocks in use in the calling thread's heap - the explorer's work runs
// on its main thread, and blocks other threads allocate are not counted;
// under the C library's allocator the blocks in use (mallinfo2).
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define BENCH_HELD_HEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BENCH_HELD_HEAP_ASAN 1
#endif
#endif

#if defined(BENCH_HELD_HEAP_ASAN)
// The sanitizer's allocator (sanitizer/allocator_interface.h, which not
// every compiler ships).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#elif defined(BENCH_WITH_MIMALLOC)
#include <mimalloc.h>
#else
#include <malloc.h>
#endif

inline size_t HeldHeapBytes() {
#if defined(BENCH_HELD_HEAP_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#elif defined(BENCH_WITH_MIMALLOC)
    size_t used = 0;
    mi_heap_visit_blocks(
        mi_heap_get_default(), false,
        [](const mi_heap_t*, const mi_heap_area_t* area, void*, size_t, void* total) {
            *static_cast<size_t*>(total) += area->used * area->block_size;
            return true;
        },
        &used);
    return used;
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}
