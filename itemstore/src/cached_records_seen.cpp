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
    lastNoted_ = false;
    entries_.clear();
    block_ = 0;
    blockUsed_ = 0;
    next_ = 0;
    if (indexed_) firstOfHash_ = FlatKeyIndex<2>();
    indexed_ = false;
}

void CachedRecordsSeen::mvRelease() {
    mvClear();
    entries_ = std::vector<Entry>();
    blocks_ = std::vector<std::unique_ptr<uint8_t[]>>();
}

void CachedRecordsSeen::mvSetMark(const storage::ContentMark& mark) {
    mark_ = mark;
    hasMark_ = true;
}

uint8_t* CachedRecordsSeen::mpoRoom(size_t bytes) {
    // Each piece starts at an even place, as it may start with a text.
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

void CachedRecordsSeen::mvReserve(size_t records) { entries_.reserve(entries_.size() + records); }

void CachedRecordsSeen::mvAdd(const Entry& entry) {
    entries_.push_back(entry);
    if (indexed_) {
        try {
            mvIndexEntry(static_cast<uint32_t>(entries_.size() - 1));
        } catch (...) {
            entries_.pop_back();
            throw;
        }
    }
}

void CachedRecordsSeen::mvAddRecord(std::u16string_view name, std::span<const uint8_t> stored) {
    // The name and the bytes side by side, as a look-up reads both. A name
    // too long for a block (none that lies in the root storage) is noted as
    // one whose record is not known.
    lastNoted_ = false;
    const size_t nameBytes = name.size() * sizeof(char16_t);
    if (nameBytes > kBlockBytes / 2) return;
    const size_t byteCount = std::min(stored.size(), kBlockBytes - nameBytes);
    uint8_t* room = mpoRoom(nameBytes + byteCount);
    if (nameBytes != 0) std::memcpy(room, name.data(), nameBytes);
    if (byteCount != 0) std::memcpy(room + nameBytes, stored.data(), byteCount);
    // The list is not known yet: as good as one that could not be read.
    mvAdd(Entry{reinterpret_cast<const char16_t*>(room), room + nameBytes, nullptr, static_cast<uint32_t>(name.size()),
                static_cast<uint32_t>(byteCount), 0, kNoEntry, true, true, false});
    lastNoted_ = true;
}

void CachedRecordsSeen::mvAddMissing(std::u16string_view name) {
    lastNoted_ = false;
    const size_t nameBytes = name.size() * sizeof(char16_t);
    if (nameBytes > kBlockBytes / 2) return;
    uint8_t* room = mpoRoom(nameBytes);
    if (nameBytes != 0) std::memcpy(room, name.data(), nameBytes);
    mvAdd(Entry{reinterpret_cast<const char16_t*>(room), nullptr, nullptr, static_cast<uint32_t>(name.size()), 0, 0,
                kNoEntry, false, false, true});
}

void CachedRecordsSeen::mvSetLastWithoutList() {
    if (!lastNoted_) return;
    entries_.back().hasList = false;
    entries_.back().listKnown = true;
}

void CachedRecordsSeen::mvSetLastList(std::span<const uint8_t> list) {
    if (lastNoted_) mvSetList(entries_.back(), list);
}

void CachedRecordsSeen::mvSetListOf(std::u16string_view name, std::span<const uint8_t> list) {
    // Most lists follow their records straight away.
    if (lastNoted_ && Name(entries_.back()) == name) {
        mvSetList(entries_.back(), list);
        return;
    }
    if (const Entry* found = mpoFindEntry(name); found && found->cached)
        mvSetList(entries_[static_cast<size_t>(found - entries_.data())], list);
}

void CachedRecordsSeen::mvSetList(Entry& entry, std::span<const uint8_t> list) {
    entry.hasList = true;
    if (list.size() > kBlockBytes) return;  // its bytes not known
    uint8_t* room = mpoRoom(list.size());
    if (!list.empty()) std::memcpy(room, list.data(), list.size());
    entry.list = room;
    entry.listCount = static_cast<uint32_t>(list.size());
    entry.listKnown = true;
}

void CachedRecordsSeen::mvIndexEntry(uint32_t at) const {
    const auto [first, entered] = firstOfHash_.TryEmplace(HashKey(Name(entries_[at])), at);
    if (entered) return;
    // Later entries of a hash chained to the first, in the order noted.
    uint32_t last = first;
    while (entries_[last].nextOfHash != kNoEntry) last = entries_[last].nextOfHash;
    entries_[last].nextOfHash = at;
}

void CachedRecordsSeen::mvIndex() const {
    firstOfHash_.Reserve(entries_.size());
    for (uint32_t at = 0; at < entries_.size(); ++at) mvIndexEntry(at);
    indexed_ = true;
}

const CachedRecordsSeen::Entry* CachedRecordsSeen::mpoFindEntry(std::u16string_view name) const {
    // Look-ups go through the names in about the order they were noted,
    // passing some (a store passes those it writes whatever was noted).
    for (size_t at = next_; at < entries_.size() && at < next_ + kLookAhead; ++at)
        if (Name(entries_[at]) == name) return &entries_[at];
    if (!indexed_) mvIndex();
    const uint32_t* first = firstOfHash_.Find(HashKey(name));
    // The first entry of the name: a name noted again says the same.
    for (uint32_t at = first ? *first : kNoEntry; at != kNoEntry; at = entries_[at].nextOfHash)
        if (Name(entries_[at]) == name) return &entries_[at];
    return nullptr;
}

std::optional<CachedRecordsSeen::Record> CachedRecordsSeen::moFind(std::u16string_view name) const {
    const Entry* found = mpoFindEntry(name);
    if (!found) return std::nullopt;
    next_ = static_cast<size_t>(found - entries_.data()) + 1;
    return Record{found->cached, std::span<const uint8_t>(found->bytes, found->byteCount), found->hasList,
                  found->listKnown, std::span<const uint8_t>(found->list, found->listCount)};
}
