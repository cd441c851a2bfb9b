// Whole item trees in the item cache file, and the rename of an item.
#include "itemstore/item_cache_file.h"

#include "cache_element_access.h"

#include "common/error_codes.h"
#include "cache_errors.h"
#include "itemstore/cached_records_seen.h"
#include "itemstore/children_codec.h"
#include "itemstore/element_names.h"
#include "record_codec.h"
#include "stream_io.h"

#include "winapi/errors.h"
#include "winapi/text.h"

#include "storage/child_stream_reads.h"
#include "storage/content_mark.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// The children list of a checked-out item fetched with "mark missing": the
// fetched children, then each stored child that nothing in the list so far
// matches by object id and type, marked as removed.
ChildList FetchedWithMissingMarked(const ChildList& fetched, const ChildList& stored) {
    ChildList list(fetched);
    for (const RefPtr<ChildWithLink>& old : stored) {
        bool present = false;
        for (const RefPtr<ChildWithLink>& child : list)
            if (child && child->mlObjectID == old->mlObjectID && child->meObjectType == old->meObjectType)
                present = true;
        if (!present) {
            old->meLinkOperation = kLinkOpRemove;
            list.push_back(old);
        }
    }
    return list;
}

// Whether two names address the same elements: the compound file compares
// element names by their upper case.
bool SameElement(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (winapi::ToUpper(a[i]) != winapi::ToUpper(b[i])) return false;
    return true;
}

// A renamed element's children: a path ending in "\<old name>" ends in the new one.
void RenamePathTail(ItemObject& record, std::u16string_view oldName, std::u16string_view newName) {
    std::u16string path(record.moPath());
    const size_t slash = path.rfind(u'\\');
    if (slash == std::u16string::npos || std::u16string_view(path).substr(slash + 1) != oldName) return;
    path.replace(slash + 1, std::u16string::npos, newName);
    record.mvSetPath(path);
}

// A record read from the cache with its children list (none without one),
// handed on by a level's read with the index of its name in the level; the
// views are valid during the call only. A failure ends the read.
using PlaceRecord =
    std::function<HRESULT(size_t at, const ItemRecordView& record, std::span<const ItemRecordView> children)>;

// Where a level's read decodes the records: the item's record (its texts in
// a buffer of their own, as they outlive the list's decode) and its list.
// Kept for the whole read, so that the buffers grow to fit once.
struct RecordScratch {
    ItemRecordView record;
    char16_t recordTexts[kItemRecordMaxTextUnits];
    std::vector<ItemRecordView> children;
    std::vector<char16_t> childTexts;
    std::vector<uint8_t> bytes;  // a stream read by name

    HRESULT mhDecodeRecord(std::span<const uint8_t> stored) {
        record = ItemRecordView{};
        ByteReader in(stored);
        std::span<char16_t> room(recordTexts);
        return ghDecodeItemRecord(in, record, room);
    }
};

// The streams of a level's records and lists, record and list side by side
// for each name, when every one lies directly in the root storage (no name
// long enough for piece storages).
class RootStreamNames {
public:
    // False when a name lies below piece storages or cannot be made: the
    // level is then read name by name, which reports what failed.
    bool Make(std::span<const std::u16string_view> level) {
        Clear();
        try {
            for (const std::u16string_view name : level)
                if (!Add(name)) return false;
            Finish();
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    void Clear() {
        text_.clear();
        ends_.clear();
        names_.clear();
    }
    // Adds the record's and the list's stream of `name`; false (nothing
    // added) when they lie below piece storages or cannot be named.
    bool Add(std::u16string_view name) {
        if (FAILED(ghItemElementName(name, element_))) return false;
        return AddElement(element_);
    }
    // The same from the record's element name.
    bool AddElement(std::u16string_view recordElement) {
        if (recordElement.empty() || recordElement.size() > kElementPieceLength) return false;
        text_ += recordElement;
        text_ += u'S';
        ends_.push_back(text_.size());
        text_ += recordElement;
        gvItemToChildrenElementName(text_);
        text_ += u'S';
        ends_.push_back(text_.size());
        return true;
    }
    // Makes the names once every one is added.
    void Finish() {
        size_t start = 0;
        for (const size_t end : ends_) {
            names_.push_back(std::u16string_view(text_).substr(start, end - start));
            start = end;
        }
    }
    std::span<const std::u16string_view> Names() const { return names_; }

private:
    std::u16string element_;
    std::u16string text_;
    std::vector<size_t> ends_;
    std::vector<std::u16string_view> names_;
};

// The items of a tree that a store would leave exactly as they are: each
// whose record the cache holds already (its stored stream starts with the
// record's encoding) and whose list the store would leave too: none, for an
// item not checked out in this view (the cache keeps lists only for those),
// and for one checked out here the list its fetched children give. Told
// before anything is written: from what is noted of the file (`seen`), for
// the items noted, while the file holds what it held then (the notes also
// tell the items whose record alone stays); the others (not checked out)
// read in one call of the storage, only those whose elements lie directly in
// the root storage, and none past the first few when most of them are not
// cached. An item named like one the store went over before it (the same
// element) no longer counts: that write changed what was read.
class UnchangedItems {
public:
    // `markingMissing`: the store marks stored children missing from the
    // fetched ones (its lists then never count as unchanged).
    UnchangedItems(CStorageChain& chain, const ItemTree& tree, const GUID& viewID, const CachedRecordsSeen* seen,
                   bool markingMissing) {
        try {
            Tell(chain, tree, viewID, seen, markingMissing);
        } catch (const std::bad_alloc&) {
            // Every item left to the ordinary writes.
            state_.clear();
        }
    }
    // Whether the store may leave tree[at] out.
    bool mbUnchanged(size_t at) const { return At(at) == kUnchanged; }
    // Whether the store may leave tree[at]'s record as it is (its list is
    // the store's to look at).
    bool mbRecordUnchanged(size_t at) const { return At(at) != kWritten; }
    // Notes that the store goes over the elements of the item of this name.
    void mvNoteWritten(std::u16string_view fileName) {
        if (state_.empty()) return;
        try {
            written_.insert(KeyHash(fileName));
        } catch (const std::bad_alloc&) {
            state_.clear();  // no item left out any more
        }
    }

private:
    // A hash of the item's key (its file name less the extension) as the
    // storage compares element names, unit by unit in upper case. Two items
    // share their elements exactly when their keys compare equal so: the
    // escape (ghEscapeElementName) replaces each unit on its own, and only
    // units that upper case leaves alone and no other unit's upper case is,
    // by units that upper case leaves alone.
    static uint64_t KeyHash(std::u16string_view fileName) {
        const std::u16string_view key =
            fileName.substr(0, fileName.size() > kItemExtensionLength ? fileName.size() - kItemExtensionLength : 0);
        uint64_t hash = 1469598103934665603ull;
        for (const char16_t unit : key) {
            const char16_t upper =
                unit < 128 ? (unit >= u'a' && unit <= u'z' ? unit - 32 : unit) : winapi::ToUpper(unit);
            hash = (hash ^ upper) * 1099511628211ull;
        }
        return hash;
    }

    // Whether `seen` tells what the file holds now: what it held when read,
    // nothing changed in this scope since.
    static bool StillHolds(CStorageChain& chain, const CachedRecordsSeen* seen) {
        if (!seen || seen->mbEmpty() || !seen->mpoMark()) return false;
        storage::ContentMark now;
        return storage::MarkContent(chain.mpoRootStorage(), &now) == S_OK && now == *seen->mpoMark();
    }

    void Tell(CStorageChain& chain, const ItemTree& tree, const GUID& viewID, const CachedRecordsSeen* seen,
              bool markingMissing) {
        if (!StillHolds(chain, seen)) seen = nullptr;
        RootStreamNames streams;
        std::vector<size_t> read;
        std::u16string element;
        std::vector<uint8_t> encoded;
        auto same = [&](const ItemObject& item, std::span<const uint8_t> stored) {
            encoded.clear();
            gvEncodeItemRecord(item, encoded);
            return stored.size() >= encoded.size() && std::equal(encoded.begin(), encoded.end(), stored.begin());
        };
        for (size_t at = 0; at < tree.size(); ++at) {
            const RefPtr<ItemObject>& item = tree[at].first;
            if (!item) continue;
            const bool checkedOutHere = SameGuid(item->moLockViewID, viewID);
            const std::u16string_view name = item->moFileName();
            if (seen && item->meObjectType == kObjectTypeItem && SUCCEEDED(ghCheckWritableItemKey(name))) {
                if (const std::optional<CachedRecordsSeen::Record> record = seen->moFind(name)) {
                    // The same name: the same elements as noted. One not
                    // cached is written whatever it would read.
                    if (!record->cached || !same(*item, record->stored)) continue;
                    const bool listStays = checkedOutHere
                                               ? !markingMissing && SameList(*record, tree[at].second, encoded)
                                               : !record->hasList;
                    Mark(at, tree.size(), name, listStays ? kUnchanged : kRecordSame);
                    continue;
                }
            }
            if (checkedOutHere) continue;
            if (FAILED(ghItemRecordElement(item, element)) || !streams.AddElement(element)) continue;
            read.push_back(at);
        }
        if (read.empty()) return;
        streams.Finish();

        bool cachedSame = false;
        size_t cached = 0, missing = 0;
        chain.mvReleaseStream();
        (void)storage::ReadChildStreams(chain.mpoRootStorage(), streams.Names(),
                                        [&](size_t index, HRESULT found, std::span<const uint8_t> bytes) -> HRESULT {
                                            const size_t at = read[index / 2];
                                            if (index % 2 == 0) {
                                                cachedSame = false;
                                                if (found == STG_E_FILENOTFOUND && ++missing > 64 && missing > cached)
                                                    return E_ABORT;
                                                if (found != S_OK) return S_FALSE;  // changed: its list does not matter
                                                ++cached;
                                                cachedSame = same(*tree[at].first, bytes);
                                                return S_OK;
                                            }
                                            if (cachedSame && found == STG_E_FILENOTFOUND)
                                                Mark(at, tree.size(), tree[at].first->moFileName(), kUnchanged);
                                            return S_OK;
                                        });
    }

    // Whether the store leaves the noted list of an item checked out here
    // as it is, given the fetched children: replaced by them or merged with
    // them (every stored child matched by a fetched one, the list the same
    // bytes again), or removed, when none were fetched. `encoded` is room.
    static bool SameList(const CachedRecordsSeen::Record& record, const ChildList& fetched,
                         std::vector<uint8_t>& encoded) {
        if (fetched.empty()) return !record.hasList;
        if (!record.hasList || !record.listKnown) return false;
        encoded.clear();
        gvEncodeChildRecords(fetched, encoded);
        return std::ranges::equal(encoded, record.list);
    }

    // What a store may leave of an item as it is: nothing, its record, or
    // its record and its list.
    enum State : uint8_t { kWritten, kRecordSame, kUnchanged };

    // The state of tree[at]: kWritten once the store went over its
    // elements for an item before it.
    State At(size_t at) const {
        if (at >= state_.size() || state_[at] == kWritten) return kWritten;
        return written_.empty() || !written_.contains(keyHashes_[at]) ? static_cast<State>(state_[at]) : kWritten;
    }

    void Mark(size_t at, size_t count, std::u16string_view fileName, State state) {
        if (state_.empty()) {
            state_.assign(count, kWritten);
            keyHashes_.resize(count);
        }
        state_[at] = state;
        keyHashes_[at] = KeyHash(fileName);
    }

    std::vector<uint8_t> state_;            // by index in the tree; empty: all kWritten
    std::vector<uint64_t> keyHashes_;       // of the marked items' keys, by index in the tree
    std::unordered_set<uint64_t> written_;  // of the keys of the items the store went over
};

// Reads a level's records and lists in one call of the storage (no stream
// object made for each, the next lookups started ahead): the results and
// failures of the reads name by name. S_FALSE when the storage cannot read
// so (nothing read). What is read of each name is noted in `seen`, when
// given (with `notedOnly` only for a name not noted yet).
HRESULT ReadLevelInOnePass(CStorageChain& chain, std::span<const std::u16string_view> level,
                           const RootStreamNames& streams, RecordScratch& scratch, const PlaceRecord& place,
                           CachedRecordsSeen* seen, bool notedOnly) {
    chain.mvReleaseStream();
    bool cached = false;
    bool noteList = false;  // the record read last was noted
    HRESULT failure = S_OK;
    auto fail = [&failure](HRESULT hr) {
        failure = hr;
        return hr;
    };
    const HRESULT hr = storage::ReadChildStreams(
        chain.mpoRootStorage(), streams.Names(),
        [&](size_t index, HRESULT found, std::span<const uint8_t> bytes) -> HRESULT {
            const std::u16string_view name = level[index / 2];
            try {
                if (index % 2 == 0) {
                    cached = false;
                    noteList = false;
                    const bool note = seen && (!notedOnly || !seen->moFind(name));
                    if (found == STG_E_FILENOTFOUND) {
                        if (note) seen->mvAddMissing(name);
                        return S_FALSE;  // not cached: its list is not read
                    }
                    if (found == STG_E_INSUFFICIENTMEMORY) return fail(E_OUTOFMEMORY);
                    if (FAILED(found)) return fail(ghMapCacheError(found));
                    const HRESULT decoded = scratch.mhDecodeRecord(bytes);
                    if (FAILED(decoded)) return fail(decoded);
                    noteList = note;
                    if (note) seen->mvAddRecord(name, bytes);
                    cached = true;
                    return S_OK;
                }
                if (!cached) return S_OK;
                // A list that could not be read counts as one.
                if (noteList && found == STG_E_FILENOTFOUND) seen->mvSetLastWithoutList();
                if (noteList && found == S_OK) seen->mvSetLastList(bytes);
            } catch (const std::bad_alloc&) {
                return fail(E_OUTOFMEMORY);
            }
            scratch.children.clear();
            if (found != STG_E_FILENOTFOUND) {
                if (FAILED(found)) return fail(ghMapCacheError(found));
                const HRESULT decoded = ghDecodeChildRecords(bytes, scratch.children, scratch.childTexts);
                if (FAILED(decoded)) return fail(ghMapCacheError(decoded));
            }
            const HRESULT placed = place(index / 2, scratch.record, scratch.children);
            return FAILED(placed) ? fail(placed) : S_OK;
        });
    if (FAILED(failure)) return failure;
    if (hr == E_NOINTERFACE) return S_FALSE;
    return FAILED(hr) ? ghMapCacheError(hr) : S_OK;
}

// Reads the whole stream of `escapedName` into `bytes`: the open's failure
// unmapped (STG_E_FILENOTFOUND: not there), else the read's.
HRESULT ReadElementBytes(CStorageChain& chain, std::u16string_view escapedName, std::vector<uint8_t>& bytes) {
    StreamHold hold(chain);
    IStream* stream = nullptr;
    const HRESULT hr = ghOpenElementStream(chain, escapedName, STGM_READ, &stream);
    if (FAILED(hr)) return hr;
    return ghReadWholeStream(stream, bytes);
}

// Reads a level's records and lists name by name, through the chain.
HRESULT ReadLevelByName(CStorageChain& chain, std::span<const std::u16string_view> level, std::u16string& element,
                        RecordScratch& scratch, const PlaceRecord& place) {
    for (size_t at = 0; at < level.size(); ++at) {
        const std::u16string_view name = level[at];
        HRESULT hr = ghItemElementName(name, element);
        if (FAILED(hr)) return ghMapCacheError(hr);
        hr = ReadElementBytes(chain, element, scratch.bytes);
        if (hr == STG_E_FILENOTFOUND) continue;  // not cached
        if (hr == E_OXN_IO_ERROR || hr == E_OUTOFMEMORY) return hr;
        if (FAILED(hr)) return ghMapCacheError(hr);
        hr = scratch.mhDecodeRecord(scratch.bytes);
        if (FAILED(hr)) return hr;

        scratch.children.clear();
        hr = ghChildrenElementName(name, element);
        if (FAILED(hr)) return ghMapCacheError(hr);
        hr = ReadElementBytes(chain, element, scratch.bytes);
        if (SUCCEEDED(hr)) hr = ghDecodeChildRecords(scratch.bytes, scratch.children, scratch.childTexts);
        if (FAILED(hr) && hr != STG_E_FILENOTFOUND) return ghMapCacheError(hr);
        hr = place(at, scratch.record, scratch.children);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

}  // namespace

HRESULT CItemCacheFile::mhWriteItemsWithChildren(CItemCacheLock& lock, const ItemTree& tree, const GUID& viewID,
                                                 bool replaceLists, bool markMissing, CachedRecordsSeen* seen) {
    CStorageChain* chain = gpoScopeChain(*this, lock);
    if (!chain) return E_FAIL;
    // One commit for the whole tree in a direct scope.
    CStorageChain::CommitBatch batch(*chain);
    HRESULT last = S_OK;
    auto remember = [&last](HRESULT hr) {
        if (FAILED(hr)) last = hr;
    };
    std::u16string element;
    std::vector<uint8_t> bytes;
    // Whether the record written last was new: the next one likely is too
    // (a new cache, or items the cache has not seen), and is then created
    // straight away rather than looked for first.
    bool lastWasNew = false;
    // The items a write would leave as they are cost no lookup of their own
    // (a fetch of what the cache holds writes nothing), and those the read
    // before saw no read at all - while the chain stands at the root, where
    // it would go for them and prune nothing.
    UnchangedItems unchanged(*chain, tree, viewID, seen, replaceLists && markMissing);
    for (size_t at = 0; at < tree.size(); ++at) {
        const auto& [item, fetched] = tree[at];
        if (unchanged.mbUnchanged(at) && chain->mbAtRoot()) {
            lastWasNew = false;
            continue;
        }
        const bool recordSame = unchanged.mbRecordUnchanged(at) && chain->mbAtRoot();
        // Whatever is written below (a record, a list) lies in its elements.
        if (item) unchanged.mvNoteWritten(item->moFileName());
        HRESULT hr = S_OK;
        if (recordSame)
            lastWasNew = false;
        else
            hr = ghItemRecordElement(item, element);
        if (!recordSame && SUCCEEDED(hr)) {
            bytes.clear();
            try {
                gvEncodeItemRecord(*item, bytes);
            } catch (const std::bad_alloc&) {
                return E_OUTOFMEMORY;
            }
            // Overwritten from the start; a longer old record leaves its
            // tail, which readers ignore. The same record again changes
            // nothing.
            hr = ghMapCacheError(ghWriteElementUnlessSame(*chain, element, bytes, lastWasNew, &lastWasNew));
        }
        remember(hr);
        if (!item) continue;
        const std::u16string_view name = item->moFileName();
        if (!SameGuid(item->moLockViewID, viewID)) {
            // The cache keeps children lists only for items checked out here.
            remember(mhDeleteChildren(lock, name));
            continue;
        }
        if (replaceLists && markMissing) {
            ChildList stored;
            if (SUCCEEDED(mhReadChildren(lock, name, stored))) {
                // Remembered like every other write: a lost list must not
                // pass for success.
                remember(mhWriteChildren(lock, name, FetchedWithMissingMarked(fetched, stored)));
                continue;
            }
        }
        if (replaceLists)
            remember(mhWriteChildren(lock, name, fetched));
        else if (fetched.empty())
            remember(mhDeleteChildren(lock, name));
        else
            remember(mhAddChildren(lock, name, fetched));
    }
    remember(ghMapCacheError(batch.mhEnd()));
    // Notes of a content the store changed tell nothing any more (its
    // changes are still pending in a transacted scope).
    if (seen) {
        storage::ContentMark now;
        if (!seen->mpoMark() || storage::MarkContent(chain->mpoRootStorage(), &now) != S_OK ||
            !(now == *seen->mpoMark()))
            seen->mvClear();
    }
    return last;
}

HRESULT CItemCacheFile::mhWriteItemsWithChildrenInOwnScope(CItemCacheLock& lock, const ItemTree& tree,
                                                           const GUID& viewID, bool replaceLists, bool markMissing,
                                                           CachedRecordsSeen* seen) {
    // The one pass notes what it wrote, and only that.
    HRESULT hr = mhWriteTreeIntoEmptyCache(lock, tree, viewID, seen);
    if (hr == S_FALSE) hr = mhWriteItemsWithChildren(lock, tree, viewID, replaceLists, markMissing, seen);
    if (FAILED(hr)) mhRevert(lock);
    return hr;
}

HRESULT CItemCacheFile::mhReadItemTree(CItemCacheLock& lock, const std::vector<std::u16string>& names,
                                       uint32_t levelLimit, ItemTree& tree) {
    try {
        const std::vector<std::u16string_view> views(names.begin(), names.end());
        return mhVisitItemTree(
            lock, views, levelLimit,
            [&tree](const ItemRecordView& item, std::span<const ItemRecordView> children, size_t) -> HRESULT {
                try {
                    RefPtr<ItemObject> record(new ItemObject);
                    record->mvSetFromView(item);
                    ChildList list;
                    gvAppendChildren(children, list);
                    tree.emplace_back(std::move(record), std::move(list));
                } catch (const std::bad_alloc&) {
                    return E_OUTOFMEMORY;
                }
                return S_OK;
            });
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

namespace {

// Whether `seen` tells all that a read of `level` would: for each name
// whether it is cached, its record and its list; `noted` then holds that,
// by the level's index.
bool NotedWhole(const CachedRecordsSeen& seen, std::span<const std::u16string_view> level,
                std::vector<CachedRecordsSeen::Record>& noted) {
    noted.clear();
    for (size_t at = 0; at < level.size(); ++at) {
        // The names lie about the heap (the input's strings), each a cache
        // miss when read.
        constexpr size_t kNamesAhead = 8;
        if (at + kNamesAhead < level.size()) __builtin_prefetch(level[at + kNamesAhead].data());
        const std::optional<CachedRecordsSeen::Record> record = seen.moFind(level[at]);
        if (!record || (record->cached && !record->listKnown)) return false;
        noted.push_back(*record);
    }
    return true;
}

// Places a level's records as NotedWhole found them, as its read from the
// file would: decoded in turn, the names not cached passed.
HRESULT PlaceNoted(std::span<const std::u16string_view> level, std::span<const CachedRecordsSeen::Record> noted,
                   RecordScratch& scratch, const PlaceRecord& place) {
    for (size_t at = 0; at < level.size(); ++at) {
        const CachedRecordsSeen::Record& record = noted[at];
        if (!record.cached) continue;
        HRESULT hr = scratch.mhDecodeRecord(record.stored);
        if (FAILED(hr)) return hr;
        scratch.children.clear();
        if (record.hasList) {
            hr = ghDecodeChildRecords(record.list, scratch.children, scratch.childTexts);
            if (FAILED(hr)) return ghMapCacheError(hr);
        }
        hr = place(at, scratch.record, scratch.children);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// mhVisitItemTree's walk over the scope's chain, noting what it reads in
// `seen` when given; with `serve` the notes tell what the file holds, and a
// level they tell whole is taken from them.
HRESULT VisitTree(CStorageChain& chain, std::span<const std::u16string_view> names, uint32_t levelLimit,
                  const CItemCacheFile::CachedItemVisit& visitItem, CachedRecordsSeen* seen, bool serve) {
    try {
        if (seen) seen->mvReserve(names.size());
        // Every name visited, with the index of the record it was reached
        // from (-1 for the given names): the walk up finds cycles. The names
        // are views: of `names`, or of the child items' names kept below.
        struct PathRecord {
            std::u16string_view name;
            int parent;
        };
        std::vector<PathRecord> visited;
        visited.reserve(names.size());
        // The names of the child items met: the records they come from are
        // gone after their visit. Few: most items have no item below them.
        std::deque<std::u16string> childNames;
        // The first record of each name: a name's walk up starts there.
        // Hashed, as a tree of n items would otherwise cost n searches of n
        // records; made only when a list names an item.
        std::unordered_map<std::u16string_view, int> firstVisit;
        auto firstVisitOf = [&](std::u16string_view name) {
            if (firstVisit.empty()) {
                firstVisit.reserve(visited.size());
                for (size_t i = 0; i < visited.size(); ++i)
                    firstVisit.try_emplace(visited[i].name, static_cast<int>(i));
            }
            const auto first = firstVisit.find(name);
            return first != firstVisit.end() ? first->second : -1;
        };
        auto visit = [&](std::u16string_view name, int parent) {
            if (!firstVisit.empty()) firstVisit.try_emplace(name, static_cast<int>(visited.size()));
            visited.push_back({name, parent});
        };
        for (const std::u16string_view name : names) visit(name, -1);

        std::vector<std::u16string_view> level(names.begin(), names.end());
        uint32_t levelsRead = 0;
        // A record read, its children list and where the walk goes on: each
        // child item not on the record's own path.
        std::vector<std::u16string_view> next;
        auto place = [&](size_t at, const ItemRecordView& record, std::span<const ItemRecordView> children) -> HRESULT {
            const std::u16string_view name = level[at];
            int from = -1;
            bool fromKnown = false;
            try {
                for (const ItemRecordView& child : children) {
                    if (child.meObjectType != kObjectTypeItem) continue;
                    if (!fromKnown) {
                        from = firstVisitOf(name);
                        fromKnown = true;
                    }
                    const std::u16string_view childName = childNames.emplace_back(child.moFileName);
                    bool cycle = false;
                    for (int up = from; up >= 0 && !cycle; up = visited[up].parent)
                        if (visited[up].name == childName) cycle = true;
                    visit(childName, from);
                    if (!cycle) next.push_back(childName);
                }
            } catch (const std::bad_alloc&) {
                return E_OUTOFMEMORY;
            }
            return visitItem(record, children, levelsRead == 0 ? at : CItemCacheFile::kBelowGivenNames);
        };

        std::u16string element;
        RootStreamNames streams;
        RecordScratch scratch;
        std::vector<CachedRecordsSeen::Record> noted;
        while (!level.empty()) {
            next.clear();
            if (serve && NotedWhole(*seen, level, noted)) {
                const HRESULT hr = PlaceNoted(level, noted, scratch, place);
                if (FAILED(hr)) return hr;
            } else {
                HRESULT hr = streams.Make(level)
                                 ? ReadLevelInOnePass(chain, level, streams, scratch, place, seen, serve)
                                 : S_FALSE;
                if (hr == S_FALSE) hr = ReadLevelByName(chain, level, element, scratch, place);
                if (FAILED(hr)) return hr;
            }
            ++levelsRead;
            if (levelLimit != 0 && levelsRead >= levelLimit) break;
            level.swap(next);
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace

HRESULT CItemCacheFile::mhVisitItemTree(CItemCacheLock& lock, std::span<const std::u16string_view> names,
                                        uint32_t levelLimit, const CachedItemVisit& visitItem,
                                        CachedRecordsSeen* seen) {
    CStorageChain* chain = gpoScopeChain(*this, lock);
    if (!chain) {
        if (seen) seen->mvClear();
        return E_FAIL;
    }
    // Noted only what can be told again by what follows: the file's
    // committed content, nothing pending in this scope. Notes of that very
    // content serve the read, and it adds to them; others go.
    storage::ContentMark before;
    bool serve = false;
    if (seen && storage::MarkContent(chain->mpoRootStorage(), &before) != S_OK) {
        seen->mvClear();
        seen = nullptr;
    }
    if (seen) {
        serve = seen->mpoMark() && *seen->mpoMark() == before;
        if (!serve) seen->mvClear();
    }
    HRESULT hr = VisitTree(*chain, names, levelLimit, visitItem, seen, serve);
    if (seen) {
        // The walk changes nothing; should the content have changed all the
        // same, what was noted tells nothing.
        storage::ContentMark after;
        if (SUCCEEDED(hr) && storage::MarkContent(chain->mpoRootStorage(), &after) == S_OK && after == before)
            seen->mvSetMark(before);
        else
            seen->mvClear();
    }
    return hr;
}

HRESULT CItemCacheFile::mhRenameItem(CItemCacheLock& lock, std::u16string_view oldName, std::u16string_view newName) {
    CStorageChain* chain = gpoScopeChain(*this, lock);
    if (!chain) return E_FAIL;
    // One commit for the record, the list and the removal in a direct scope.
    CStorageChain::CommitBatch batch(*chain);
    RefPtr<ItemObject> record;
    HRESULT hr = mhReadItem(lock, oldName, record);
    if (hr == E_OXN_FILE_NOT_FOUND) return S_OK;
    if (FAILED(hr)) return ghMapCacheError(hr);

    std::u16string oldElement, newElement;
    hr = ghItemElementName(oldName, oldElement);
    if (SUCCEEDED(hr)) hr = ghItemElementName(newName, newElement);
    if (FAILED(hr)) return ghMapCacheError(hr);
    // Same elements: moving would overwrite the record and then delete it
    // with its children. Only the record's texts change.
    const bool inPlace = SameElement(oldElement, newElement);

    ChildList children;
    if (!inPlace) {
        hr = mhReadChildren(lock, oldName, children);
        if (FAILED(hr) && hr != E_OXN_FILE_NOT_FOUND) return ghMapCacheError(hr);
    }

    RenamePathTail(*record, oldName, newName);
    record->mvSetFileName(newName);
    hr = mhWriteItem(lock, record);
    if (FAILED(hr)) return ghMapCacheError(hr);
    if (inPlace) return ghMapCacheError(batch.mhEnd());

    if (!children.empty()) {
        hr = mhAddChildren(lock, newName, children);
        if (FAILED(hr)) {
            // A failed merge leaves the new name's list as it was (it may hold
            // link changes of its own): only the record written above goes.
            ghDestroyElementIfPresent(*chain, newElement);
            return ghMapCacheError(hr);
        }
    }
    hr = mhDeleteItem(lock, oldName);
    const HRESULT committed = batch.mhEnd();
    return ghMapCacheError(FAILED(hr) ? hr : committed);
}
