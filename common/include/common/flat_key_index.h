// FlatKeyIndex<N>: a table from a key of N 32-bit words (an object's type,
// id, config id...) to a 32-bit number (as a rule the entry's place in a
// store of its own). One array of slots, each a key and its number, probed
// linearly from the slot the key's hash picks and kept at most half full.
// For the tables a fetch looks a key up in for every row and link it reads:
// a lookup reads one slot as a rule (one cache line), where a node-based
// table reads a bucket and then a node somewhere in the heap, and a growth
// re-places the slots without touching anything else.
//
// Runs: with RunWord < N, keys that differ only in the low kRunBits bits of
// that word (an id, where ids are made one after another) get neighbouring
// home slots, the other bits and words picking where their run of slots
// lies. A caller that goes through keys in about the order of their ids (a
// fetch reading rows by folder, then walking them) then reads the table
// line by line as it lies, where a table larger than the caches otherwise
// costs a miss, and in a virtual machine a page walk, a lookup. Ids that
// leave the low bits unused (all multiples of 16) crowd fewer home slots: a
// probe goes a few slots further, within the same lines.
//
// Costs: Find and TryEmplace O(1) on average; a growth O(n), amortised O(1)
// an insertion. Memory: 4 (N + 1) bytes a slot, 2 to 4 slots an entry.
// Insert-only: entries are never removed.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <size_t N, size_t RunWord = N>
class FlatKeyIndex {
    static_assert(RunWord <= N, "the word of the runs is one of the key's, or none (N)");

public:
    using Key = std::array<int32_t, N>;
    // The one number a table cannot hold: it marks an empty slot.
    static constexpr uint32_t kEmpty = UINT32_MAX - 1;

    // The number under `key`, or null. Valid until the next TryEmplace.
    const uint32_t* Find(const Key& key) const {
        if (slots_.empty()) return nullptr;
        for (size_t at = Home(key);; at = (at + 1) & mask_) {
            const Slot& slot = slots_[at];
            if (slot.value == kEmpty) return nullptr;
            if (Same(slot.key, key)) return &slot.value;
        }
    }
    bool Contains(const Key& key) const { return Find(key) != nullptr; }
    // A hint only: starts loading the slot a lookup of `key` reads first, for
    // a caller that knows a key well before it looks it up (a table larger
    // than the caches costs a miss a lookup otherwise).
    void Prefetch(const Key& key) const {
        if (slots_.empty()) return;
        const Slot* slot = &slots_[Home(key)];
        // GCC 12 at -O2 drops a prefetch whose address comes out of the
        // loop over the key (its dead-code pass counts the prefetch as no
        // effect and the hash as unused): the empty volatile asm takes the
        // address as an input it must keep.
        asm volatile("" : "+r"(slot));
        __builtin_prefetch(slot);
    }

    // Enters `value` (not kEmpty) under `key` unless the key is there: the
    // number now under the key, and whether it was entered.
    std::pair<uint32_t, bool> TryEmplace(const Key& key, uint32_t value) {
        if (2 * (size_ + 1) > slots_.size()) Grow();
        for (size_t at = Home(key);; at = (at + 1) & mask_) {
            Slot& slot = slots_[at];
            if (slot.value == kEmpty) {
                slot = Slot{key, value};
                ++size_;
                return {value, true};
            }
            if (Same(slot.key, key)) return {slot.value, false};
        }
    }

    size_t Size() const { return size_; }
    // Room for `count` entries without a growth: one growth to the final
    // size (not one per doubling, each a new array written whole).
    void Reserve(size_t count) {
        if (2 * count <= slots_.size()) return;
        Grow(std::bit_ceil(std::max<size_t>(2 * count, kFirstSlots)));
    }

private:
    static constexpr size_t kFirstSlots = 64;
    // A run: 16 neighbouring slots, 128 to 256 bytes (a few cache lines).
    static constexpr unsigned kRunBits = 4;
    static_assert((size_t{1} << kRunBits) <= kFirstSlots);

    struct Slot {
        Key key{};
        uint32_t value = kEmpty;
    };

    // Word by word: the library's comparison of arrays calls memcmp.
    static bool Same(const Key& a, const Key& b) {
        for (size_t i = 0; i < N; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }

    // The slot a key's probe starts at: the top bits of its mixed hash, so
    // that ids in a row spread over the table.
    size_t Home(const Key& key) const {
        uint64_t hash = 0;
        for (size_t i = 0; i < N; ++i) {
            uint32_t word = static_cast<uint32_t>(key[i]);
            if (i == RunWord) word >>= kRunBits;  // the run's place, not the slot in it
            hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        }
        hash ^= hash >> 29;
        hash *= 0xBF58476D1CE4E5B9ull;
        if constexpr (RunWord == N) {
            return static_cast<size_t>(hash >> shift_);
        } else {
            constexpr uint32_t kInRun = (uint32_t{1} << kRunBits) - 1;
            return static_cast<size_t>((hash >> (shift_ + kRunBits)) << kRunBits) |
                   (static_cast<uint32_t>(key[RunWord]) & kInRun);
        }
    }

    void Grow() { Grow(slots_.empty() ? kFirstSlots : 2 * slots_.size()); }
    // To `slotCount` slots, a power of two larger than the entries need.
    void Grow(size_t slotCount) {
        std::vector<Slot> old(slotCount);
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        shift_ = 64 - std::countr_zero(slots_.size());
        for (const Slot& slot : old) {
            if (slot.value == kEmpty) continue;
            size_t at = Home(slot.key);
            while (slots_[at].value != kEmpty) at = (at + 1) & mask_;
            slots_[at] = slot;
        }
    }

    std::vector<Slot> slots_;
    size_t size_ = 0;
    size_t mask_ = 0;
    int shift_ = 63;  // no slot yet: Home is not called
};
