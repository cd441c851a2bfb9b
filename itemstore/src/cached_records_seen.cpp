#include "itemstore/cached_records_seen.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

FlatKeyIndex<2>::Key HashKey(std::u16string_view name) {
    const uint64_t hash = std::hash<std::u16string_view>()(name);
    return {static_cast<int32_t>(hash), static_cast<int32_t>(hash >> 32)};
}

}  // namespace

void CachedRecordsSeen::mvClear() {
    hasMark_ = false;
    entries_.clear();
    block_ = 0;
    blockUsed_ = 0;
    next_ = 0;
    if (indexed_) firstOfHash_ = FlatKeyIndex<2>();
    indexed_ = false;
}

void CachedRecordsSeen::mvSetMark(const storage::ContentMark& mark) {
    mark_ = mark;
    hasMark_ = true;
}

uint8_t* CachedRecordsSeen::mpoRoom(size_t bytes) {
    // Each piece starts at an even place, as it starts with a text.
    blockUsed_ = (blockUsed_ + 1) & ~size_t{1};
    if (blocks_.empty() || blockUsed_ + bytes > kBlockBytes) {
        if (!blocks_.empty()) ++block_;
        if (block_ == blocks_.size()) blocks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(kBlockBytes));
        blockUsed_ = 0;
    }
    uint8_t* room = blocks_[block_].get() + blockUsed_;
    blockUsed_ += bytes;
    return room;
}

void CachedRecordsSeen::mvReserve(size_t records) { entries_.reserve(records); }

void CachedRecordsSeen::mvAddRecord(std::u16string_view name, std::span<const uint8_t> stored) {
    // The name and the bytes side by side, as the store reads both. A name
    // too long for a block (none that lies in the root storage) is kept as
    // one that never answers.
    const size_t nameBytes = name.size() * sizeof(char16_t);
    if (nameBytes > kBlockBytes / 2) {
        entries_.push_back(Entry{u"", nullptr, 0, 0, kNoEntry, true});
        return;
    }
    const size_t byteCount = std::min(stored.size(), kBlockBytes - nameBytes);
    uint8_t* room = mpoRoom(nameBytes + byteCount);
    if (nameBytes != 0) std::memcpy(room, name.data(), nameBytes);
    if (byteCount != 0) std::memcpy(room + nameBytes, stored.data(), byteCount);
    entries_.push_back(Entry{reinterpret_cast<const char16_t*>(room), room + nameBytes,
                             static_cast<uint32_t>(name.size()), static_cast<uint32_t>(byteCount), kNoEntry, true});
}

void CachedRecordsSeen::mvSetLastHasList(bool hasList) {
    if (!entries_.empty()) entries_.back().hasList = hasList;
}

void CachedRecordsSeen::mvIndex() const {
    firstOfHash_.Reserve(entries_.size());
    // Later entries of a hash chained to the first, in the order read.
    for (uint32_t at = 0; at < entries_.size(); ++at) {
        const auto [first, entered] = firstOfHash_.TryEmplace(HashKey(Name(entries_[at])), at);
        if (entered) continue;
        uint32_t last = first;
        while (entries_[last].nextOfHash != kNoEntry) last = entries_[last].nextOfHash;
        entries_[last].nextOfHash = at;
    }
    indexed_ = true;
}

std::optional<CachedRecordsSeen::Record> CachedRecordsSeen::moFind(std::u16string_view name) const {
    const Entry* found = nullptr;
    // The store goes through the items in about the order they were read,
    // passing some (those it writes whatever was read).
    for (size_t at = next_; at < entries_.size() && at < next_ + kLookAhead; ++at) {
        if (Name(entries_[at]) == name) {
            found = &entries_[at];
            break;
        }
    }
    if (!found) {
        if (!indexed_) mvIndex();
        const uint32_t* first = firstOfHash_.Find(HashKey(name));
        for (uint32_t at = first ? *first : kNoEntry; at != kNoEntry; at = entries_[at].nextOfHash) {
            if (Name(entries_[at]) == name) {
                found = &entries_[at];
                break;
            }
        }
    }
    if (!found) return std::nullopt;
    next_ = static_cast<size_t>(found - entries_.data()) + 1;
    return Record{std::span<const uint8_t>(found->bytes, found->byteCount), found->hasList};
}
