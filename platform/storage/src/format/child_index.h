// ChildIndex: a storage's children by the hash of their keys, beside the
// ordered map (ChildMap, element.h) that keeps them in the format's order.
// A lookup by name in the map reads a path of nodes and keys (17 at 100,000
// children, each a cache miss once the storage is large); here it reads one
// slot as a rule, then the child's name to confirm it. One array of slots,
// probed linearly from the slot the key's hash picks and kept at most half
// full; a removal shifts the slots after it back, so no slot is left marked
// as deleted.
//
// Costs: Find, Insert and Remove O(1) on average (a key's hash and the
// slots up to its own); a growth O(n), amortised O(1) an insertion. Memory:
// 16 bytes a slot, 2 to 4 slots a child.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace storage::format {

class Element;

class ChildIndex {
public:
    // Whether any child is entered.
    bool Empty() const { return size_ == 0; }
    // The child whose key (ElementNameKey of its name) is `key`; null when
    // none is entered under it.
    Element* Find(std::u16string_view key) const;
    // The same with the key's hash (HashOf) made before.
    Element* Find(std::u16string_view key, uint32_t hash) const;
    // Asks the processor to fetch the slot a Find of a key of that hash reads
    // first, so that a caller looking up many keys in turn can have a later
    // one's slot on its way while it works on this one (the slots of a large
    // storage lie far apart in memory: a lookup waits for one as a rule).
    void Prefetch(uint32_t hash) const;
    static uint32_t HashOf(std::u16string_view key) { return Hash(key); }
    // Enters `child` under `key`, its name's key; no child may be entered
    // under that key already.
    void Insert(std::u16string_view key, Element* child);
    // Removes the child entered under `key`; nothing when there is none.
    void Remove(std::u16string_view key);
    // Removes every child and gives the slots back.
    void Clear();

private:
    struct Slot {
        Element* child = nullptr;  // null: empty
        uint32_t hash = 0;
    };

    static uint32_t Hash(std::u16string_view key);
    // The slot holding the child under `key` (hashed to `hash`), or the
    // empty slot that ends its probe.
    size_t SlotOf(std::u16string_view key, uint32_t hash) const;
    void Grow();

    std::vector<Slot> slots_;  // a power of two long, or empty
    size_t size_ = 0;
};

}  // namespace storage::format
