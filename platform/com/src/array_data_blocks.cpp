// Mapped blocks of SAFEARRAY elements, and the few kept after an array gave
// them back.
//
// Why keep them: a program that fetches a large tree makes an array of tens
// of MB, frees it, and makes one of the same size at the next fetch. A fresh
// mapping costs a page fault and the kernel's clearing of every page at each
// first write (in a virtual machine also the host's backing of the page):
// the profile of a fetch of 100,000 items showed about 50 ms of it for the
// fetched records alone, against a few ms to clear memory already in hand.
// So a block given back is kept for a while, as the allocator keeps the
// memory it frees (cmake/program_allocator_options.cpp), but longer: the
// next fetch of that size makes its array more than a second after the last
// one went. One left unused longer is unmapped at the next array made or
// given back, large or small.
#include "array_data_blocks.h"

#include <sys/mman.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace com::detail {
namespace {

using Clock = std::chrono::steady_clock;

// Ten seconds: a fetch of 100,000 items gives its array back about a second
// and a half before the next fetch makes one.
constexpr auto kKeptFor = std::chrono::seconds(10);
// At most this many blocks, and this much memory, are kept.
constexpr size_t kMaxKeptBlocks = 4;
constexpr size_t kMaxKeptBytes = size_t{256} << 20;

struct KeptBlock {
    void* data;
    size_t bytes;
    Clock::time_point givenBack;
};

class KeptBlocks {
public:
    KeptBlocks() { kept_.reserve(kMaxKeptBlocks); }

    // Whether any block is kept: read without the lock, by the small
    // arrays' calls, which then unmap those kept too long.
    bool Any() const { return any_.load(std::memory_order_relaxed); }

    void UnmapExpired() {
        std::lock_guard lock(mutex_);
        UnmapExpired(Clock::now());
    }

    // A kept block for `size` bytes, not yet cleared, with its mapped
    // length; null when none fits. A block more than twice the size is left
    // for a larger array.
    void* Take(size_t size, size_t* mappedBytes) {
        std::lock_guard lock(mutex_);
        UnmapExpired(Clock::now());
        size_t best = kept_.size();
        for (size_t i = 0; i < kept_.size(); ++i) {
            const size_t bytes = kept_[i].bytes;
            if (bytes >= size && bytes / 2 <= size && (best == kept_.size() || bytes < kept_[best].bytes)) best = i;
        }
        if (best == kept_.size()) return nullptr;
        void* taken = kept_[best].data;
        *mappedBytes = kept_[best].bytes;
        keptBytes_ -= kept_[best].bytes;
        kept_[best] = kept_.back();
        kept_.pop_back();
        any_.store(!kept_.empty(), std::memory_order_relaxed);
        return taken;
    }

    // Keeps a block given back, or unmaps it when the limits are reached.
    void Give(void* data, size_t bytes) {
        std::lock_guard lock(mutex_);
        const Clock::time_point now = Clock::now();
        UnmapExpired(now);
        if (kept_.size() == kMaxKeptBlocks || keptBytes_ + bytes > kMaxKeptBytes) {
            munmap(data, bytes);
            return;
        }
        kept_.push_back({data, bytes, now});  // within the room reserved: no allocation
        keptBytes_ += bytes;
        any_.store(true, std::memory_order_relaxed);
    }

private:
    // Unmaps the blocks kept too long; the lock is held.
    void UnmapExpired(Clock::time_point now) {
        for (size_t i = 0; i < kept_.size();) {
            if (now - kept_[i].givenBack < kKeptFor) {
                ++i;
                continue;
            }
            munmap(kept_[i].data, kept_[i].bytes);
            keptBytes_ -= kept_[i].bytes;
            kept_[i] = kept_.back();
            kept_.pop_back();
        }
        any_.store(!kept_.empty(), std::memory_order_relaxed);
    }

    std::mutex mutex_;
    std::vector<KeptBlock> kept_;  // room for kMaxKeptBlocks reserved
    size_t keptBytes_ = 0;
    std::atomic<bool> any_{false};  // !kept_.empty(), set under the lock
};

// Never destroyed: arrays may be given back while the process exits.
KeptBlocks& Kept() {
    static KeptBlocks* const kept = new KeptBlocks;
    return *kept;
}

}  // namespace

void* AllocateArrayData(size_t size, size_t* mappedBytes) {
    *mappedBytes = 0;
    if (size < kMappedDataBytes) {
        if (Kept().Any()) Kept().UnmapExpired();
        return std::calloc(1, size ? size : 1);
    }
    if (void* data = Kept().Take(size, mappedBytes)) {
        std::memset(data, 0, size);
        return data;
    }
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) return nullptr;
    madvise(data, size, MADV_HUGEPAGE);  // a hint; refused where huge pages are off
    *mappedBytes = size;
    return data;
}

void FreeArrayData(void* data, size_t mappedBytes) {
    if (mappedBytes != 0) {
        Kept().Give(data, mappedBytes);
    } else {
        std::free(data);
        if (Kept().Any()) Kept().UnmapExpired();
    }
}

}  // namespace com::detail
