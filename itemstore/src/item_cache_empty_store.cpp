// A fetched tree stored into a cache that holds nothing but its header (a
// new cache, the first fetch's): the records and children lists the ordinary
// writes would leave, written with the whole file in one pass
// (storage/empty_file_commit.h), each encoded as the file reaches it and
// noted then for the reads and stores that follow (cached_records_seen.h).
#include "itemstore/item_cache_file.h"

#include "cache_element_access.h"
#include "cache_errors.h"
#include "itemstore/cached_records_seen.h"
#include "itemstore/children_codec.h"
#include "itemstore/element_names.h"
#include "itemstore/item_cache_lock.h"
#include "record_codec.h"

#include "storage/content_mark.h"
#include "storage/empty_file_commit.h"
#include "winapi/errors.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A run of the names arena below.
struct Piece {
    size_t offset;
    size_t size;
};

// One stream to write: its path's storages (a run of `storages`), its name,
// and what it holds: an item's record, or its list of children when
// `children` is set. Both stay in the tree being stored. A record's stream
// tells whether its item's list follows.
struct PendingStream {
    size_t firstStorage;
    size_t storageCount;
    Piece name;
    const ItemObject* record;
    const ChildList* children;
    bool withList = false;
};

// The streams of a tree: their names in one arena, so that 10,000 records
// take a few allocations, not one each; their bytes encoded only when the
// storage writes them, so that they never all lie in memory at once.
class PendingStreams {
public:
    explicit PendingStreams(size_t items) {
        names_.reserve(items * 24);
        streams_.reserve(items);
    }

    // A stream of `escapedName` holding `record`'s record, or `children`
    // when set: the list of the record added last.
    void Add(std::u16string_view escapedName, const ItemObject& record, const ChildList* children) {
        if (children) streams_.back().withList = true;
        gvSplitElementName(escapedName, split_);
        PendingStream stream{storages_.size(), split_.storages.size(), {}, &record, children};
        for (const std::u16string& storage : split_.storages) storages_.push_back(Keep(storage));
        stream.name = Keep(split_.stream);
        streams_.push_back(stream);
    }

    // The streams as the storage takes them; views of the arena, valid
    // while this object lives unchanged.
    void Describe(std::vector<std::u16string_view>& storages, std::vector<storage::NewStream>& streams) const {
        storages.clear();
        for (const Piece& piece : storages_) storages.push_back(Text(piece));
        streams.clear();
        streams.reserve(streams_.size());
        for (const PendingStream& stream : streams_) {
            streams.push_back(storage::NewStream{
                std::span<const std::u16string_view>(storages).subspan(stream.firstStorage, stream.storageCount),
                Text(stream.name),
                stream.children ? glEncodedChildRecordsSize(*stream.children)
                                : glEncodedItemRecordSize(*stream.record)});
        }
    }

    // Appends the bytes of stream `index`, as Describe sized them.
    void Encode(size_t index, std::vector<uint8_t>& bytes) const {
        const PendingStream& stream = streams_[index];
        if (stream.children)
            gvEncodeChildRecords(*stream.children, bytes);
        else
            gvEncodeItemRecord(*stream.record, bytes);
    }

    // Notes `bytes`, stream `index`'s as Encode gave them, in `seen`: an
    // item's record (with no list when none follows), or its list. Only
    // items whose elements lie directly in the root storage, as a store
    // leaves out no other. Raises std::bad_alloc.
    void Note(size_t index, std::span<const uint8_t> bytes, CachedRecordsSeen& seen) const {
        const PendingStream& stream = streams_[index];
        const std::u16string_view name = stream.record->moFileName();
        if (!gbItemElementsAtRoot(name)) return;
        if (stream.children) {
            seen.mvSetListOf(name, bytes);
            return;
        }
        seen.mvAddRecord(name, bytes);
        if (!stream.withList) seen.mvSetLastWithoutList();
    }

private:
    Piece Keep(std::u16string_view text) {
        const Piece piece{names_.size(), text.size()};
        names_ += text;
        return piece;
    }
    std::u16string_view Text(const Piece& piece) const {
        return std::u16string_view(names_).substr(piece.offset, piece.size);
    }

    std::u16string names_;
    std::vector<Piece> storages_;
    std::vector<PendingStream> streams_;
    SplitElementName split_;
};

}  // namespace

HRESULT CItemCacheFile::mhWriteTreeIntoEmptyCache(CItemCacheLock& lock, const ItemTree& tree, const GUID& viewID,
                                                  CachedRecordsSeen* seen) {
    CStorageChain* chain = gpoScopeChain(*this, lock);
    if (!chain) return E_FAIL;
    IStorage* root = chain->mpoRootStorage();
    SplitElementName header;
    gvSplitElementName(kHeaderStreamName, header);
    const std::u16string_view kept[] = {header.stream};
    // Asked first, so that a cache holding items (every later fetch) costs
    // nothing here. A failure to tell is the ordinary writes' to meet.
    if (storage::CanCommitStreamsIntoEmptyRoot(root, kept) != S_OK) return S_FALSE;

    std::vector<std::u16string_view> storages;
    std::vector<storage::NewStream> streams;
    try {
        // With nothing stored, every mode of the ordinary writes leaves the
        // same: each item's record, and for an item checked out here with
        // fetched children their list (a list replaced, or merged with no
        // stored one); other items have no list to remove.
        PendingStreams pending(tree.size());
        std::u16string element;
        for (const auto& [item, fetched] : tree) {
            if (FAILED(ghItemRecordElement(item, element))) return S_FALSE;
            pending.Add(element, *item, nullptr);
            if (std::memcmp(&item->moLockViewID, &viewID, sizeof(GUID)) != 0 || fetched.empty()) continue;
            if (FAILED(ghChildrenElementName(item->moFileName(), element))) return S_FALSE;
            pending.Add(element, *item, &fetched);
        }
        pending.Describe(storages, streams);
        if (seen) {
            seen->mvClear();
            try {
                seen->mvReserve(tree.size());
            } catch (const std::bad_alloc&) {
                seen = nullptr;  // the store goes on without notes
            }
        }
        const auto encode = [&pending, &seen](size_t index, std::vector<uint8_t>& bytes) -> HRESULT {
            const size_t from = bytes.size();
            pending.Encode(index, bytes);
            if (seen) {
                try {
                    pending.Note(index, std::span<const uint8_t>(bytes).subspan(from), *seen);
                } catch (const std::bad_alloc&) {
                    // The store goes on; only the notes are given up.
                    seen->mvClear();
                    seen = nullptr;
                }
            }
            return S_OK;
        };
        const HRESULT hr = storage::CommitStreamsIntoEmptyRoot(root, streams, encode, kept);
        if (seen) {
            // The notes tell the file's new content once it is committed;
            // else nothing.
            storage::ContentMark mark;
            if (hr == S_OK && storage::MarkContent(root, &mark) == S_OK)
                seen->mvSetMark(mark);
            else
                seen->mvClear();
        }
        // Two items of one element: the ordinary writes write one over the other.
        if (hr == S_FALSE || hr == STG_E_FILEALREADYEXISTS) return S_FALSE;
        return ghMapCacheError(hr);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
