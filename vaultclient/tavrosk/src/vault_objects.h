// Reading the vault's objects as the client library reports them: folders,
// items, files and BOMs with their versions, lock, state and children. One
// reader serves one operation inside one read transaction of the caller; it
// prepares each statement once and keeps the objects, lists and version
// times it has read, object by object or, through its Load calls, for a
// whole set at once.
//
// Paths: an object's path is the vault folder path "\A\B\" it lies in (a
// folder's path is its own), which is the folder below the view root where
// the item server keeps its local copy.
#pragma once

#include "com/variant.h"
#include "common/flat_key_index.h"
#include "reader_texts.h"
#include "vaultdb/locks.h"
#include "vaultdb/schema.h"
#include "vennacle/database_failure.h"
#include "winapi/types.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vaultdb {
class Database;
class Statement;
}  // namespace vaultdb

namespace tavrosk {

// The client library raises the failures of the vault database as the other
// vault-client writers do.
using vennacle::CheckDatabase;
using vennacle::NextRow;
using vennacle::PrepareStatement;

// Whether objects of the ItmObjectType `type` are folders: the root item
// folder (1), the vault (2) and item folders (3), all rows of the folders
// table.
// Inline: the tree walk asks it for every object it meets.
inline bool IsFolderType(LONG type) {
    return type == vaultdb::kObjectRootItemFolder || type == vaultdb::kObjectVault ||
           type == vaultdb::kObjectItemFolder;
}

// The vault path of the root item folder; item folders are it and the
// folders below it.
inline constexpr char16_t kItemsFolderPath[] = u"\\<items>\\";
// One object of the vault, without its place under a parent. Its texts are
// views of the texts its reader keeps.
// What the tree walk (tree_fetch.cpp) notes on an object it meets: where it
// placed the object first and whether it queued it for expansion, so that
// an object placed once (most are) needs no lookup in the walk's sets, which
// outgrow the caches in a large fetch, while its fields are at hand anyway.
struct WalkMarks {
    LONG firstParentType = 0;
    LONG firstParentId = 0;
    bool placed = false;
    bool placedElsewhere = false;  // Placed under another parent too: its placements are in the walk's set.
    bool queued = false;           // Queued for expansion (objects other than folders are queued once).
};

// Starts loading every cache line of the `size` bytes at `bytes`, an object
// about to be read (or, `forWrite`, written): a hint only.
inline void PrefetchLines(const void* bytes, size_t size, bool forWrite = false) {
    constexpr uintptr_t kLine = 64;
    const uintptr_t first = reinterpret_cast<uintptr_t>(bytes) & ~(kLine - 1);
    const uintptr_t last = reinterpret_cast<uintptr_t>(bytes) + size - 1;
    for (uintptr_t line = first; line <= last; line += kLine) {
        if (forWrite)
            __builtin_prefetch(reinterpret_cast<const void*>(line), 1);
        else
            __builtin_prefetch(reinterpret_cast<const void*>(line));
    }
}

// The fields are ordered to leave no padding between them: a large fetch
// keeps hundreds of thousands. Those the tree walk reads come first, up to
// its notes (WalkedBytes).
struct VaultObject {
    LONG type = 0;  // ItmObjectType: 3 folder, 4 item, 6 file, 7 BOM
    LONG id = 0;
    LONG parentProjectId = 0;  // the folder it lies in (a folder: its parent)
    LONG configId = -1;
    LONG latestVersion = 0;
    // The walk's own notes; a new reader's objects have none.
    mutable WalkMarks walk;
    std::u16string_view configName;
    std::u16string_view name;
    std::u16string_view path;
    LONG flags = 0;
    LONG stateId = 0;
    std::u16string_view linkedFile;
    std::u16string_view alternateName;
    std::u16string_view domain;
    std::u16string_view state;
    bool isCutlist = false;
    bool hasChildren = false;
    DATE created = 0;
    // The check-out, when there is one.
    LONG lockedBy = 0;
    // An item's dynamically linked file at its latest version, else -1.
    LONG dynamicFileVersion = -1;
    std::u16string_view lockedByName;
    std::u16string_view lockedPath;
    GUID lockViewId{};
    // The time of a document's latest version (0 when it has none), when it
    // came with the row the document was read from (the set-based reads).
    std::optional<DATE> latestTime;
};

// The bytes of an object the tree walk reads and writes: its first fields,
// through its notes.
inline size_t WalkedBytes(const VaultObject& object) {
    return static_cast<size_t>(reinterpret_cast<const char*>(&object.walk + 1) -
                               reinterpret_cast<const char*>(&object));
}

// A hash of a key of a few ids (a pair or tuple of LONG), for the reader's
// and the tree walk's sets.
struct IdsHash {
    template <class Key>
    size_t operator()(const Key& key) const {
        uint64_t hash = 0;
        std::apply([&](auto... part) { ((hash = (hash ^ static_cast<uint32_t>(part)) * 0x9E3779B97F4A7C15ull), ...); },
                   key);
        return static_cast<size_t>(hash ^ (hash >> 29));
    }
};

// Whether the folder (a folder object) is an item folder.
bool IsItemFolder(const VaultObject& folder);

// One link of an item to a child, as the vault stores it.
struct VaultLink {
    LONG childType = 0;
    LONG childId = 0;
    LONG childConfigId = -1;
    LONG linkType = 0;
    LONG attachedVersion = 0;
};

// The objects a reader keeps, each where it was made (the reader hands out
// pointers to them), in blocks of many: one allocation a block, where a
// std::deque of objects this large (about 250 bytes) allocates one an object.
// A block is raw room, each object made in its slot when added: the rows of
// a fetch are read straight into their objects, and a block made whole at
// once would write every slot twice.
class VaultObjectStore {
public:
    VaultObject& Add(VaultObject&& object) { return *new (NextSlot()) VaultObject(std::move(object)); }
    // A new object made in place, with the default values, for the caller
    // to fill.
    VaultObject& AddNew() { return *new (NextSlot()) VaultObject(); }
    // Takes the last object added back out.
    void RemoveLast() { --size_; }
    VaultObject& operator[](size_t place) {
        return *std::launder(reinterpret_cast<VaultObject*>(&blocks_[place / kBlock][place % kBlock]));
    }
    size_t Size() const { return size_; }

private:
    static constexpr size_t kBlock = 256;
    // Nothing to destroy: the objects hold views and numbers only.
    static_assert(std::is_trivially_destructible_v<VaultObject>);
    struct alignas(VaultObject) Slot {
        std::byte bytes[sizeof(VaultObject)];
    };

    // The room of the next object, counted as added (making an object
    // cannot fail). The room after it is fetched meanwhile: a fetch adds an
    // object a row, and its slot is memory no one touched yet.
    void* NextSlot() {
        if (size_ == blocks_.size() * kBlock) blocks_.push_back(std::make_unique_for_overwrite<Slot[]>(kBlock));
        Slot* slot = &blocks_[size_ / kBlock][size_ % kBlock];
        ++size_;
        if (size_ % kBlock != 0) PrefetchLines(slot + 1, sizeof(Slot), true);
        return slot;
    }

    std::vector<std::unique_ptr<Slot[]>> blocks_;
    size_t size_ = 0;
};

// What the vault knows of a deleted or missing object.
struct DeletionState {
    bool gone = false;       // not (or no longer) in the vault
    bool destroyed = false;  // removed for good, not only deleted
};

class VaultReader {
public:
    explicit VaultReader(vaultdb::Database& database);
    ~VaultReader();
    VaultReader(const VaultReader&) = delete;
    VaultReader& operator=(const VaultReader&) = delete;

    // The object, or nothing when the vault has no live object of that type
    // and id. A folder is read for types 1, 2 and 3 (reported as `type`); a
    // file with the configuration `configId` unless it is -1 or not one of
    // the file's (a BOM carries its own). Failures of the database raise a
    // COM error. The object lives as long as the reader.
    const VaultObject* Find(LONG type, LONG id, LONG configId = -1);
    // A hint only: starts loading what Find and ItemLinks of these keys read
    // first, for a caller that knows the keys a while before it asks.
    void PrefetchKey(LONG type, LONG id, LONG configId = -1) const { objects_.Prefetch({type, id, configId}); }
    // The part of the object the tree walk reads (WalkedBytes), when it is
    // kept (its key's slot is read now).
    void PrefetchObject(LONG type, LONG id, LONG configId = -1) {
        const uint32_t* at = objects_.Find({type, id, configId});
        if (!at || *at == kMissing) return;
        const VaultObject& object = objectStore_[*at];
        PrefetchLines(&object, WalkedBytes(object));
    }
    void PrefetchItemLinks(LONG itemId) const { itemLinkPlaces_.Prefetch({itemId}); }
    // The same part of the objects the item's links name, when its links
    // are read (their slot is read now): for a walk about to expand it.
    void PrefetchLinkedObjects(LONG itemId);
    // A live item by its file name (case-insensitive), or nothing.
    const VaultObject* FindItemByName(std::u16string_view name);

    // The item's links to live children in the order they were made. Links
    // pending removal (operation 3 or 4) are not links any more.
    std::span<const VaultLink> ItemLinks(LONG itemId);
    // The sub-folders and then the live items of a folder, by name.
    const std::vector<LONG>& SubFolders(LONG folderId);
    const std::vector<LONG>& FolderItems(LONG folderId);
    // The lists live as long as the reader.

    // The time of a version of a document (0 when it has none).
    DATE VersionTime(LONG documentId, LONG version);
    // The same for a document the reader handed out: the set-based reads
    // keep the time of a document's latest version in the document, not
    // for VersionTime.
    DATE DocumentVersionTime(const VaultObject& document, LONG version);
    // The versions of a file with their times, oldest first.
    std::vector<std::pair<LONG, DATE>> FileVersionTimes(LONG documentId);
    // The item's dynamic link: the file and its configuration.
    std::optional<VaultLink> DynamicLink(LONG itemId);

    // Whether the object is gone, and whether for good.
    DeletionState Deletion(LONG type, LONG id);

    // Set-based reads for an operation over many objects (the tree fetch):
    // each reads in a few statements over the whole set what the calls above
    // would read object by object, and keeps it for them, so that they then
    // run no statement; what a load did not cover they still read one by one.
    //
    // The folders `folderIds` and those below them down to `levels` levels
    // (0 or less: all), with the lists and objects their walk reads: the
    // sub-folders and items of each folder less than `levels` below a given
    // one, and the links (with the objects linked) of the items in the
    // folders less than `levels` - 1 below.
    void LoadFolderTrees(const std::vector<LONG>& folderIds, LONG levels);
    // The links of the items `itemIds` and the live objects they link to.
    void LoadItemLinks(const std::vector<LONG>& itemIds);
    // Live documents of `type` (items, or files without a configuration) by
    // id; an id the vault has no such document of is known missing.
    void LoadDocuments(LONG type, const std::vector<LONG>& ids);
    // Makes the set-based reads' temporary tables unless they are made. A
    // caller that runs the set-based reads in a transaction of its own calls
    // it first: tables made inside a transaction that is rolled back go with
    // it, and each fetch would make them and compile their statements again.
    void EnsureScratchTables();
    // How many objects the reader keeps.
    size_t ObjectCount() const { return objectStore_.Size(); }
    // Whether the lists of a folder, or the links of an item, are read.
    bool HasFolderLists(LONG folderId) const { return subFolders_.contains(folderId); }
    bool HasItemLinks(LONG itemId) const { return itemLinkPlaces_.Contains({itemId}); }

private:
    // The statements a reader prepares, each once.
    enum StatementId : int {
        kFolder,
        kFolderHasChildren,
        kItemDocument,
        kFileDocument,
        kItemByName,
        kItemHasLinks,
        kDynamicLink,
        kBom,
        kConfigName,
        kItemLinks,
        kSubFolders,
        kFolderItems,
        kVersionTime,
        kFileVersions,
        kDeletedEntry,
        kDocumentDeleted,
        kStatementCount,
    };
    // An object's key: type, id and configuration.
    using ObjectKey = FlatKeyIndex<3, 1>::Key;

    vaultdb::Statement& Prepared(StatementId which, const char* sql);
    // The set-based reads' statements (tree_queries.h), kept compiled by the
    // connection from one reader to the next: each is long, and a fetch runs
    // each once or a few times.
    vaultdb::Statement& Shared(const char* sql);
    void ReadFolder(LONG id, VaultObject& folder, bool& found);
    void ReadDocument(LONG id, LONG wantedType, VaultObject& document, bool& found);
    void ReadBom(LONG id, VaultObject& bom, bool& found);
    void ReadLock(VaultObject& document);
    // A document row's columns from `first` on, in the order both the one
    // document's read and the set-based reads select them: folder, name,
    // path, flags, linked file, alternate name, domain, state id and name,
    // latest version, cut-list mark, creation time.
    void ReadDocumentColumns(const vaultdb::Statement& row, int first, VaultObject& document);
    // The same in two parts: the numbers, and the texts.
    void ReadDocumentNumbers(const vaultdb::Statement& row, int first, VaultObject& document);
    void ReadDocumentTexts(const vaultdb::Statement& row, int first, VaultObject& document);
    // The column's text, kept in texts_ (SQL NULL: the empty text).
    std::u16string_view ReadText(const vaultdb::Statement& row, int column);

    // The set-based reads' parts (vault_object_sets.cpp).
    // Empties a scratch table and puts each of `ids` in it once.
    void FillScratch(const char* clearSql, const char* insertSql, const std::vector<LONG>& ids);
    // The folders of the scratch tree and the lists of those less than
    // `levels` below (`listed`: those whose lists this read made).
    void ReadFolderRows(LONG levels, std::unordered_set<LONG>& listed);
    // The items of the listed folders; `linking`: those whose links the
    // walk reads next, `pending`: those read without their own columns.
    void ReadFolderItems(LONG levels, const std::unordered_set<LONG>& listed, std::vector<LONG>& linking,
                         std::vector<LONG>& pending);
    // The links of the tree's items whose links are read (LoadFolderTrees'
    // `levels`) or of the items in the scratch table, and the objects they
    // link; `itemIds`: the items whose lists this read makes.
    enum class LinkSource { Tree, Listed };
    void ReadLinks(LinkSource source, LONG levels, const std::vector<LONG>& itemIds);
    // Keeps `time` as the version's unless one is kept.
    void KeepTime(LONG documentId, LONG version, DATE time);
    // Keeps a row of a set-based read (the columns of tree_queries.h); the
    // object read, or null when one was kept already.
    VaultObject* KeepDocumentRow(const vaultdb::Statement& row, LONG type, int first, LONG configId);
    void KeepVersionTime(LONG documentId, LONG version, const vaultdb::Statement& row, int column);
    VaultObject* Keep(const ObjectKey& key, VaultObject&& object);
    // Records that the vault has no object under `key`, unless one is kept.
    void KeepMissing(const ObjectKey& key);
    bool IsKnown(const ObjectKey& key) const { return objects_.Contains(key); }
    // A new empty links list of the item, which has none yet; its place.
    uint32_t AddItemLinks(LONG itemId);
    // The object kept under `key`: null when it is known missing or not read.
    VaultObject* Kept(const ObjectKey& key);

    vaultdb::Database& database_;  // not owned
    // The objects' texts; before the objects, which view them.
    ReaderTexts texts_;
    std::vector<std::unique_ptr<vaultdb::Statement>> statements_;
    vaultdb::LockReader locks_;
    bool scratchTables_ = false;  // the set-based reads' temporary tables are made
    // Objects read so far by type, id and config: their place in
    // objectStore_, or kMissing when the vault has none. The index keeps the
    // objects (about 250 bytes each) out of the table a fetch looks keys up
    // in for every row and link; the store keeps every object where it is.
    // Keys of neighbouring ids lie side by side (runs on the id): the rows
    // come, and the walk goes, by folder, and in a large fetch a random slot
    // a row was a cache miss at every row and lookup.
    static constexpr uint32_t kMissing = UINT32_MAX;
    FlatKeyIndex<3, 1> objects_;
    VaultObjectStore objectStore_;
    // Lists read so far.
    std::unordered_map<LONG, std::vector<LONG>> subFolders_;
    std::unordered_map<LONG, std::vector<LONG>> folderItems_;
    // The items' links by item: their places in itemLinkLists_, appended as
    // read. Flat: a tree fetch asks for every item it reads. Each list is a
    // run of the links of one read, kept in linkRuns_ (never changed once
    // filled, so the lists stay where they are): one allocation a read, not
    // one an item.
    FlatKeyIndex<1, 0> itemLinkPlaces_;
    std::vector<std::span<const VaultLink>> itemLinkLists_;
    std::deque<std::vector<VaultLink>> linkRuns_;
    // Version times read so far, and their places by document id and version.
    std::vector<DATE> versionTimes_;
    FlatKeyIndex<2, 0> versionTimePlaces_;
};

}  // namespace tavrosk
