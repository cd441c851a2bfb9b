// CacheIndex: the map type of the explorer's item cache. Its walks go in the
// keys' order (an ordered map: the order every walk of the cache returns
// objects in), while a lookup by key goes through a hash index of the same
// entries, so that finding one entry costs the same at 100,000 entries as at
// 1,000 instead of a descent through the tree whose nodes lie all over memory.
//
// Costs: find, count, contains, at: O(1) on average (one hash probe); an
// insertion or an erasure O(log n) (the ordered map) plus O(1) (the index);
// a walk O(n). Memory: one index node per entry beside the map's node.
// Iterators are the ordered map's: they stay valid as other entries come
// and go.
#pragma once

#include <cstddef>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <utility>

template <class Key, class Value, class Less, class Hash>
class CacheIndex {
    using Ordered = std::map<Key, Value, Less>;

public:
    using key_type = Key;
    using mapped_type = Value;
    using value_type = typename Ordered::value_type;
    using iterator = typename Ordered::iterator;
    using const_iterator = typename Ordered::const_iterator;

    CacheIndex() = default;
    CacheIndex(const CacheIndex&) = delete;
    CacheIndex& operator=(const CacheIndex&) = delete;

    iterator begin() noexcept { return ordered_.begin(); }
    iterator end() noexcept { return ordered_.end(); }
    const_iterator begin() const noexcept { return ordered_.begin(); }
    const_iterator end() const noexcept { return ordered_.end(); }
    size_t size() const noexcept { return ordered_.size(); }
    bool empty() const noexcept { return ordered_.empty(); }

    iterator find(const Key& key) {
        auto found = index_.find(key);
        return found == index_.end() ? ordered_.end() : found->second;
    }
    const_iterator find(const Key& key) const {
        auto found = index_.find(key);
        return found == index_.end() ? ordered_.end() : const_iterator(found->second);
    }
    size_t count(const Key& key) const { return index_.count(key); }
    bool contains(const Key& key) const { return index_.count(key) != 0; }
    const Value& at(const Key& key) const {
        auto found = index_.find(key);
        if (found == index_.end()) throw std::out_of_range("CacheIndex::at");
        return found->second->second;
    }

    // As std::map's: nothing changes when the key is there.
    template <class... Args>
    std::pair<iterator, bool> try_emplace(const Key& key, Args&&... args) {
        if (auto found = index_.find(key); found != index_.end()) return {found->second, false};
        auto placed = ordered_.try_emplace(key, std::forward<Args>(args)...).first;
        Remember(placed);
        return {placed, true};
    }
    template <class V>
    std::pair<iterator, bool> emplace(const Key& key, V&& value) {
        return try_emplace(key, std::forward<V>(value));
    }
    template <class V>
    std::pair<iterator, bool> insert_or_assign(const Key& key, V&& value) {
        if (auto found = index_.find(key); found != index_.end()) {
            found->second->second = std::forward<V>(value);
            return {found->second, false};
        }
        return try_emplace(key, std::forward<V>(value));
    }
    Value& operator[](const Key& key) { return try_emplace(key).first->second; }

    iterator erase(iterator position) {
        index_.erase(position->first);
        return ordered_.erase(position);
    }
    size_t erase(const Key& key) {
        auto found = index_.find(key);
        if (found == index_.end()) return 0;
        ordered_.erase(found->second);
        index_.erase(found);
        return 1;
    }
    void clear() noexcept {
        index_.clear();
        ordered_.clear();
    }

private:
    // Should the index fail to take the entry (memory), the map drops it
    // too: the two always hold the same keys.
    void Remember(iterator placed) {
        try {
            index_.emplace(placed->first, placed);
        } catch (...) {
            ordered_.erase(placed);
            throw;
        }
    }

    Ordered ordered_;
    std::unordered_map<Key, iterator, Hash> index_;
};
