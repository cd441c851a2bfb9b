#include "format/child_index.h"

#include "format/element.h"
#include "format/element_name.h"

#include <functional>
#include <utility>

namespace storage::format {

namespace {

// Whether `child`'s name has the key `key`.
bool HasKey(const Element& child, std::u16string_view key) {
    if (child.Name().size() != key.size()) {
        return false;
    }
    ElementKeyBuffer buffer;
    return ElementNameKey(child.Name(), buffer) == key;
}

}  // namespace

uint32_t ChildIndex::Hash(std::u16string_view key) {
    const size_t hash = std::hash<std::u16string_view>{}(key);
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

size_t ChildIndex::SlotOf(std::u16string_view key, uint32_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.child == nullptr || (slot.hash == hash && HasKey(*slot.child, key))) {
            return at;
        }
    }
}

Element* ChildIndex::Find(std::u16string_view key) const {
    if (slots_.empty()) {
        return nullptr;
    }
    return slots_[SlotOf(key, Hash(key))].child;
}

Element* ChildIndex::Find(std::u16string_view key, uint32_t hash) const {
    if (slots_.empty()) {
        return nullptr;
    }
    return slots_[SlotOf(key, hash)].child;
}

void ChildIndex::Prefetch(uint32_t hash) const {
    if (slots_.empty()) {
        return;
    }
    __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
}

void ChildIndex::Insert(std::u16string_view key, Element* child) {
    if (2 * (size_ + 1) > slots_.size()) {
        Grow();
    }
    const uint32_t hash = Hash(key);
    slots_[SlotOf(key, hash)] = Slot{child, hash};
    ++size_;
}

void ChildIndex::Remove(std::u16string_view key) {
    if (slots_.empty()) {
        return;
    }
    const size_t mask = slots_.size() - 1;
    size_t hole = SlotOf(key, Hash(key));
    if (slots_[hole].child == nullptr) {
        return;
    }
    slots_[hole] = Slot{};
    --size_;
    // Each later slot of the run whose probe passes the hole moves into it,
    // so that every probe still meets no empty slot before its child.
    for (size_t at = (hole + 1) & mask; slots_[at].child != nullptr; at = (at + 1) & mask) {
        const size_t home = slots_[at].hash & mask;
        const bool homeAfterHole = hole <= at ? (home > hole && home <= at) : (home > hole || home <= at);
        if (!homeAfterHole) {
            slots_[hole] = slots_[at];
            slots_[at] = Slot{};
            hole = at;
        }
    }
}

void ChildIndex::Clear() {
    std::vector<Slot>().swap(slots_);
    size_ = 0;
}

void ChildIndex::Grow() {
    std::vector<Slot> old(slots_.empty() ? 32 : 2 * slots_.size());
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.child == nullptr) {
            continue;
        }
        size_t at = slot.hash & mask;
        while (slots_[at].child != nullptr) {
            at = (at + 1) & mask;
        }
        slots_[at] = slot;
    }
}

}  // namespace storage::format
