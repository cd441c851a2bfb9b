// CacheIndex: the map type of the explorer's item cache. Its walks go in the
// keys' order (an ordered map: the order every walk of the cache returns
// objects in), while a lookup by key goes through a flat hash table beside
// it: one array of 16-byte slots, each the key's full hash and the map entry
// it stands for, probed linearly from the slot the hash picks. A lookup
// reads one or two neighbouring slots and then the entry it returns, instead
// of a descent through the tree (or a hash bucket, its node and then the
// tree's node), whose nodes lie all over memory.
//
// Costs: find, count, contains, at: O(1) on average - the slots of one run
// (a cache line as a rule), a key compared only where the full hashes agree,
// then the one entry. An insertion or an erasure: O(log n) for the ordered
// map plus O(1) for the table (an erasure shifts the run behind it back, so
// no slot is ever left marked deleted); a growth rehashes from the stored
// hashes alone, without touching an entry. A walk: O(n). Memory: 16 bytes a
// slot, at least 4/3 slots an entry.
//
// Iterators are the ordered map's: they stay valid as other entries come and
// go and as the table grows, and erase(iterator) hands back the next one, so
// a walk may erase what it passes.
//
// stamp() lets a caller keep an answer: it changes with every erasure and
// every replacement of a value through these calls (not with an insertion,
// which changes no answer given), and no two indexes of the process share
// one. A value changed through an iterator does not change it.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace cache_index_detail {
// The stamps of every index of the process; 0 is never handed out.
inline std::atomic<uint64_t> gLastStamp{0};
inline uint64_t NewStamp() noexcept { return gLastStamp.fetch_add(1, std::memory_order_relaxed) + 1; }
}  // namespace cache_index_detail

template <class Key, class Value, class Less, class Hash>
class CacheIndex {
    using Ordered = std::map<Key, Value, Less>;

public:
    using key_type = Key;
    using mapped_type = Value;
    using value_type = typename Ordered::value_type;
    using iterator = typename Ordered::iterator;
    using const_iterator = typename Ordered::const_iterator;

    // The table's size before the first growth; a power of two.
    static constexpr size_t kFirstSlots = 8;

    CacheIndex() = default;
    CacheIndex(const CacheIndex&) = delete;
    CacheIndex& operator=(const CacheIndex&) = delete;

    iterator begin() noexcept { return ordered_.begin(); }
    iterator end() noexcept { return ordered_.end(); }
    const_iterator begin() const noexcept { return ordered_.begin(); }
    const_iterator end() const noexcept { return ordered_.end(); }
    size_t size() const noexcept { return ordered_.size(); }
    bool empty() const noexcept { return ordered_.empty(); }
    // The slots of the table (0 before the first insertion).
    size_t slot_count() const noexcept { return slots_.size(); }
    uint64_t stamp() const noexcept { return stamp_; }

    // The first entry not ordered before `key`: O(log n) (the ordered map).
    const_iterator lower_bound(const Key& key) const { return ordered_.lower_bound(key); }

    iterator find(const Key& key) {
        const Slot* slot = Probe(key, TagOf(key));
        return slot ? slot->entry : ordered_.end();
    }
    const_iterator find(const Key& key) const {
        const Slot* slot = Probe(key, TagOf(key));
        return slot ? const_iterator(slot->entry) : ordered_.end();
    }
    size_t count(const Key& key) const { return Probe(key, TagOf(key)) ? 1 : 0; }
    bool contains(const Key& key) const { return Probe(key, TagOf(key)) != nullptr; }
    const Value& at(const Key& key) const {
        const Slot* slot = Probe(key, TagOf(key));
        if (!slot) throw std::out_of_range("CacheIndex::at");
        return slot->entry->second;
    }

    // As std::map's: nothing changes when the key is there.
    template <class... Args>
    std::pair<iterator, bool> try_emplace(const Key& key, Args&&... args) {
        const uint64_t tag = TagOf(key);
        if (const Slot* slot = Probe(key, tag)) return {slot->entry, false};
        // Room first: should the growth or the map's insertion fail
        // (memory), the table still holds exactly the map's keys.
        if ((ordered_.size() + 1) * 4 > slots_.size() * 3) Grow();
        auto placed = ordered_.try_emplace(key, std::forward<Args>(args)...).first;
        Place(tag, placed);
        return {placed, true};
    }
    template <class V>
    std::pair<iterator, bool> emplace(const Key& key, V&& value) {
        return try_emplace(key, std::forward<V>(value));
    }
    template <class V>
    std::pair<iterator, bool> insert_or_assign(const Key& key, V&& value) {
        if (const Slot* slot = Probe(key, TagOf(key))) {
            stamp_ = cache_index_detail::NewStamp();
            slot->entry->second = std::forward<V>(value);
            return {slot->entry, false};
        }
        return try_emplace(key, std::forward<V>(value));
    }
    // The reference handed out may be written through: a new stamp.
    Value& operator[](const Key& key) {
        Value& value = try_emplace(key).first->second;
        stamp_ = cache_index_detail::NewStamp();
        return value;
    }

    iterator erase(iterator position) {
        stamp_ = cache_index_detail::NewStamp();
        Unplace(TagOf(position->first), position);
        return ordered_.erase(position);
    }
    size_t erase(const Key& key) {
        const uint64_t tag = TagOf(key);
        const Slot* slot = Probe(key, tag);
        if (!slot) return 0;
        const iterator entry = slot->entry;
        stamp_ = cache_index_detail::NewStamp();
        Unplace(tag, entry);
        ordered_.erase(entry);
        return 1;
    }
    void clear() noexcept {
        stamp_ = cache_index_detail::NewStamp();
        ordered_.clear();
        std::vector<Slot>().swap(slots_);
        shift_ = 64;
    }

private:
    // tag 0: an empty slot. A full slot's tag is the key's hash with the top
    // bit set, so no hash reads as empty.
    struct Slot {
        uint64_t tag = 0;
        iterator entry{};
    };
    static constexpr uint64_t kFull = uint64_t{1} << 63;

    static uint64_t TagOf(const Key& key) { return static_cast<uint64_t>(Hash()(key)) | kFull; }
    // The slot a tag starts at: the high bits of the tag times the golden
    // ratio, so that a hash weak in its low bits still spreads.
    size_t Home(uint64_t tag) const noexcept { return static_cast<size_t>((tag * 0x9E3779B97F4A7C15ull) >> shift_); }
    size_t Next(size_t at) const noexcept { return (at + 1) & (slots_.size() - 1); }

    // The slot holding `key`, else null. A run always ends at an empty slot,
    // as the table is never more than 3/4 full.
    const Slot* Probe(const Key& key, uint64_t tag) const {
        if (slots_.empty()) return nullptr;
        for (size_t at = Home(tag);; at = Next(at)) {
            const Slot& slot = slots_[at];
            if (slot.tag == 0) return nullptr;
            if (slot.tag == tag && slot.entry->first == key) return &slot;
        }
    }
    // Into the first empty slot of the tag's run; room was made before.
    void Place(uint64_t tag, iterator entry) noexcept {
        size_t at = Home(tag);
        while (slots_[at].tag != 0) at = Next(at);
        slots_[at] = Slot{tag, entry};
    }
    // Empties the entry's slot, then moves back each later slot of the run
    // that may lie nearer its home, so every run stays unbroken.
    void Unplace(uint64_t tag, iterator entry) noexcept {
        size_t hole = Home(tag);
        while (slots_[hole].entry != entry) hole = Next(hole);
        for (size_t at = Next(hole); slots_[at].tag != 0; at = Next(at)) {
            const size_t home = Home(slots_[at].tag);
            // The slot stays when its home lies cyclically in (hole, at].
            const bool stays = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
            if (stays) continue;
            slots_[hole] = slots_[at];
            hole = at;
        }
        slots_[hole] = Slot{};
    }
    // Doubles the table; the stored tags place every entry again.
    void Grow() {
        const size_t count = slots_.empty() ? kFirstSlots : slots_.size() * 2;
        std::vector<Slot> old(count);
        old.swap(slots_);
        shift_ = 64 - std::countr_zero(count);
        for (const Slot& slot : old)
            if (slot.tag != 0) Place(slot.tag, slot.entry);
    }

    Ordered ordered_;
    std::vector<Slot> slots_;
    int shift_ = 64;  // 64 - log2 of the slots
    uint64_t stamp_ = cache_index_detail::NewStamp();
};
