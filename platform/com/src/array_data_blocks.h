// The element storage of SAFEARRAYs. Blocks of kMappedDataBytes or more (the
// record arrays of a tree fetch of 100,000 items: tens of MB) are mapped
// from the system, with transparent huge pages asked for: the kernel hands
// their pages over zeroed, where the allocator's calloc would clear a block
// that large once more. A mapped block an array gives back is kept for a
// second for the next large array (see array_data_blocks.cpp). Below the
// threshold, the allocator's blocks.
#pragma once

#include <cstddef>

namespace com::detail {

inline constexpr size_t kMappedDataBytes = size_t{16} << 20;

// A zeroed block of `size` bytes (at least one) and its mapped length, 0 when
// it is the allocator's; null when out of memory. Thread-safe.
void* AllocateArrayData(size_t size, size_t* mappedBytes);

// Gives back a block of AllocateArrayData with the mapped length it gave.
void FreeArrayData(void* data, size_t mappedBytes);

}  // namespace com::detail
