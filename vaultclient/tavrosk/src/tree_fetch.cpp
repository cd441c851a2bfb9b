#include "tree_fetch.h"

#include "bellquist/records.h"
#include "common/flat_key_index.h"
#include "common/com_errors.h"
#include "common/record_array.h"
#include "object_records.h"
#include "tavrosk/ids.h"
#include "vault_objects.h"
#include "vaultdb/database.h"
#include "vaultdb/schema.h"
#include "vaultdb/transaction.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace tavrosk {

namespace {

using BellquistLib::DelOrDestroyed;
using BellquistLib::ItmObjectData;

using Placed = PlacedObject;

// The link type a child of this kind may hang by: a file keeps a dynamic
// or static link (anything else becomes static), every other kind type 3.
LONG ConformingLinkType(LONG childType, LONG linkType) {
    if (childType != vaultdb::kObjectFile) return vaultdb::kLinkBom;
    return linkType == vaultdb::kLinkDynamic || linkType == vaultdb::kLinkStatic ? linkType : vaultdb::kLinkStatic;
}

// The operations a link may be added with; a caller's other value stands
// for none.
LONG AddableOperation(LONG operation) {
    return operation == vaultdb::kLinkOpNew || operation == vaultdb::kLinkOpSwitch ? operation
                                                                                   : LONG{vaultdb::kLinkOpNone};
}

class TreeWalk {
public:
    TreeWalk(VaultReader& reader, const FetchRequest& request) : reader_(reader), request_(request) {
        // A negative limit is the explorer's "all levels", as 0 is.
        maxDepth_ = request.recursive ? std::max<LONG>(request.levels, 0) : 1;
    }

    void AddInput(const ItmObjectData& input) {
        const bool idOnly = request_.options & kFetchIdOnlyInput;
        const LONG type = idOnly ? LONG{vaultdb::kObjectItem} : LONG{input.meObjectType};
        const VaultObject* object = nullptr;
        if (IsFolderType(type) || type == vaultdb::kObjectItem || type == vaultdb::kObjectFile ||
            type == vaultdb::kObjectBom) {
            object = input.mlObjectID > 0
                         ? reader_.Find(type, input.mlObjectID, type == vaultdb::kObjectFile ? input.mlConfigID : -1)
                     : type == vaultdb::kObjectItem && input.moFilename ? reader_.FindItemByName(input.moFilename)
                                                                        : nullptr;
        }
        if (!object) {
            if (input.mlObjectID > 0) NoteMaybeDeleted(type, input.mlObjectID);
            return;
        }
        Placed own{
            object, 0, 0, ConformingLinkType(type, input.meLinkType), vaultdb::kLinkOpNone, object->latestVersion};
        if (input.meParentDocType != 0) {
            own.parentId = input.mlParentObjectID;
            own.parentType = input.meParentDocType;
            own.linkOperation = AddableOperation(input.meLinkOperation);
        } else if (type != vaultdb::kObjectBom && type != vaultdb::kObjectFile) {
            own.parentId = object->parentProjectId;
            own.parentType = own.parentId ? LONG{vaultdb::kObjectItemFolder} : 0;
        }
        if (!(request_.options & kFetchLatest) && input.mlAttachedVersion > 0 &&
            input.mlAttachedVersion <= object->latestVersion)
            own.attachedVersion = input.mlAttachedVersion;
        Emit(own);
        Queue(*object, 0);
    }

    // Reads, in a few statements, what the input objects and the walk below
    // them read most: the trees below the input folders and the input items
    // and files, by id. Before AddInput; what it leaves out is read as met.
    void ReadAhead(const ItmObjectData* begin, const ItmObjectData* end) {
        const bool idOnly = request_.options & kFetchIdOnlyInput;
        std::vector<LONG> folders, items, files;
        for (const ItmObjectData* input = begin; input != end; ++input) {
            if (input->mlObjectID <= 0) continue;
            const LONG type = idOnly ? LONG{vaultdb::kObjectItem} : LONG{input->meObjectType};
            if (IsFolderType(type))
                folders.push_back(input->mlObjectID);
            else if (type == vaultdb::kObjectItem)
                items.push_back(input->mlObjectID);
            else if (type == vaultdb::kObjectFile && input->mlConfigID == -1)
                files.push_back(input->mlObjectID);
        }
        reader_.LoadFolderTrees(folders, maxDepth_);
        reader_.LoadDocuments(vaultdb::kObjectItem, items);
        reader_.LoadDocuments(vaultdb::kObjectFile, files);
    }

    // A hint only: starts loading what AddInput of the input reads first,
    // for a caller a few inputs before it.
    void PrefetchInput(const ItmObjectData& input) {
        if (input.mlObjectID <= 0) return;
        const LONG type = request_.options & kFetchIdOnlyInput ? LONG{vaultdb::kObjectItem} : LONG{input.meObjectType};
        if (IsFolderType(type) || type == vaultdb::kObjectItem || type == vaultdb::kObjectFile ||
            type == vaultdb::kObjectBom)
            reader_.PrefetchObject(type, input.mlObjectID, type == vaultdb::kObjectFile ? input.mlConfigID : -1);
    }

    // The cached objects' ids, checked against the vault for the deleted list.
    void AddCached(const ItmObjectData& cached) {
        if (cached.mlObjectID > 0) NoteMaybeDeleted(cached.meObjectType, cached.mlObjectID);
    }

    // Breadth first, a level at a time: the lists a level's objects need are
    // read for the whole level before it is expanded.
    void Walk() {
        // About one record an object read; room made once, not grown by
        // copies through a large fetch.
        records_.reserve(records_.size() + reader_.ObjectCount());
        while (next_ < queue_.size()) {
            const LONG depth = queue_[next_].depth;
            ReadLevel(depth);
            while (next_ < queue_.size() && queue_[next_].depth == depth) {
                // The reader's objects and tables are larger than the
                // caches in a large fetch: what the objects a few places
                // ahead read is fetched while this one is expanded, in
                // steps, each once the one before is in: the slot of an
                // item's links, then the objects they link.
                if (next_ + 2 * kAhead < queue_.size()) {
                    const Pending& ahead = queue_[next_ + 2 * kAhead];
                    if (ahead.type == vaultdb::kObjectItem) reader_.PrefetchItemLinks(ahead.id);
                }
                if (next_ + kAhead < queue_.size()) {
                    const Pending& near = queue_[next_ + kAhead];
                    if (near.type == vaultdb::kObjectItem) reader_.PrefetchLinkedObjects(near.id);
                }
                const Pending next = queue_[next_++];
                if (maxDepth_ != 0 && depth >= maxDepth_) continue;
                if (!MarkExpanded(next)) continue;
                if (IsFolderType(next.type))
                    ExpandFolder(next.id, depth);
                else if (next.type == vaultdb::kObjectItem)
                    ExpandItem(next.id, depth);
            }
        }
    }

    const std::vector<Placed>& Records() const { return records_; }

    // The objects asked about that the vault no longer has.
    std::vector<DelOrDestroyed> Deleted() {
        std::sort(maybeDeleted_.begin(), maybeDeleted_.end());
        maybeDeleted_.erase(std::unique(maybeDeleted_.begin(), maybeDeleted_.end()), maybeDeleted_.end());
        std::vector<LONG> items, files;
        for (const auto& [type, id] : maybeDeleted_) {
            if (type == vaultdb::kObjectItem) items.push_back(id);
            if (type == vaultdb::kObjectFile) files.push_back(id);
        }
        reader_.LoadDocuments(vaultdb::kObjectItem, items);
        reader_.LoadDocuments(vaultdb::kObjectFile, files);
        std::vector<DelOrDestroyed> deleted;
        for (const auto& [type, id] : maybeDeleted_) {
            const DeletionState state = reader_.Deletion(type, id);
            if (state.gone)
                deleted.push_back({static_cast<BellquistLib::ItmObjectType>(type), id,
                                   state.destroyed ? VARIANT_TRUE : VARIANT_FALSE});
        }
        return deleted;
    }

private:
    // An object to expand, with what the walk reads of it: the object
    // itself is not read again (a large fetch's objects lie beyond the
    // caches).
    struct Pending {
        LONG type;
        LONG id;
        LONG depth;
    };
    // How many objects ahead the walk fetches what it reads next.
    static constexpr size_t kAhead = 8;

    // An object is expanded once, a folder whatever type it was asked as:
    // the reader keeps a folder asked as another folder type as an object of
    // its own, so folders (few) are noted in a set by id when expanded. The
    // others are queued once (noted on themselves): the walk goes level by
    // level, so an object met again is met as deep or deeper, where it is
    // expanded only if its first entry is.
    void Queue(const VaultObject& object, LONG depth) {
        if (!IsFolderType(object.type) && std::exchange(object.walk.queued, true)) return;
        queue_.push_back({object.type, object.id, depth});
    }
    bool Expanded(const Pending& pending) const {
        return IsFolderType(pending.type) && expandedFolders_.Contains({pending.id});
    }
    // Notes the object as expanded; false when it was already.
    bool MarkExpanded(const Pending& pending) {
        return !IsFolderType(pending.type) || expandedFolders_.TryEmplace({pending.id}, 0).second;
    }

    // The lists of the level's folders and items that are still to expand
    // and were not read ahead.
    void ReadLevel(LONG depth) {
        if (maxDepth_ != 0 && depth >= maxDepth_) return;
        std::vector<LONG> folders, items;
        for (size_t at = next_; at < queue_.size(); ++at) {
            const Pending& pending = queue_[at];
            if (pending.depth != depth) break;
            if (Expanded(pending)) continue;
            if (IsFolderType(pending.type) && !reader_.HasFolderLists(pending.id))
                folders.push_back(pending.id);
            else if (pending.type == vaultdb::kObjectItem && !reader_.HasItemLinks(pending.id))
                items.push_back(pending.id);
        }
        reader_.LoadFolderTrees(folders, maxDepth_ == 0 ? 0 : maxDepth_ - depth);
        reader_.LoadItemLinks(items);
    }

    void ExpandFolder(LONG folderId, LONG depth) {
        for (LONG id : reader_.SubFolders(folderId)) {
            if (const VaultObject* sub = reader_.Find(vaultdb::kObjectItemFolder, id)) {
                Emit({sub, folderId, vaultdb::kObjectItemFolder, vaultdb::kLinkBom, vaultdb::kLinkOpNone, 0});
                Queue(*sub, depth + 1);
            }
        }
        const std::vector<LONG>& items = reader_.FolderItems(folderId);
        for (size_t at = 0; at < items.size(); ++at) {
            // The key's slot first, the object once the slot is in.
            if (at + 2 * kAhead < items.size()) reader_.PrefetchKey(vaultdb::kObjectItem, items[at + 2 * kAhead]);
            if (at + kAhead < items.size()) reader_.PrefetchObject(vaultdb::kObjectItem, items[at + kAhead]);
            if (const VaultObject* item = reader_.Find(vaultdb::kObjectItem, items[at])) {
                Emit({item, folderId, vaultdb::kObjectItemFolder, vaultdb::kLinkBom, vaultdb::kLinkOpNone,
                      item->latestVersion});
                Queue(*item, depth + 1);
            }
        }
    }

    void ExpandItem(LONG itemId, LONG depth) {
        const bool latest = (request_.options & kFetchLatest) && !(request_.options & kFetchRespectVersions);
        for (const VaultLink& link : reader_.ItemLinks(itemId)) {
            const VaultObject* child = nullptr;
            if (link.childType == vaultdb::kObjectFile)
                child = reader_.Find(vaultdb::kObjectFile, link.childId, link.childConfigId);
            else if (link.childType == vaultdb::kObjectItem || link.childType == vaultdb::kObjectBom)
                child = reader_.Find(link.childType, link.childId);
            if (!child) continue;  // a cut list, or a child deleted meanwhile
            const LONG linkType = ConformingLinkType(link.childType, link.linkType);
            const bool followsLatest = latest || linkType == vaultdb::kLinkDynamic || link.attachedVersion <= 0;
            Emit({child, itemId, vaultdb::kObjectItem, linkType, vaultdb::kLinkOpNone,
                  followsLatest ? child->latestVersion : link.attachedVersion});
            if (link.childType == vaultdb::kObjectItem) Queue(*child, depth + 1);
        }
    }

    static FlatKeyIndex<5>::Key PlacementKey(const VaultObject& object, LONG parentType, LONG parentId) {
        return {object.type, object.id, object.configId, parentType, parentId};
    }

    // Places the object under its parent once: the first placement is noted
    // on the object, the placements of an object met under more than one
    // parent (a file linked from several items) in a set.
    void Emit(const Placed& placed) {
        const VaultObject& object = *placed.object;
        WalkMarks& marks = object.walk;
        if (!marks.placed) {
            marks = {placed.parentType, placed.parentId, true, false, marks.queued};
            records_.push_back(placed);
            return;
        }
        if (marks.firstParentType == placed.parentType && marks.firstParentId == placed.parentId) return;
        if (!marks.placedElsewhere) {
            marks.placedElsewhere = true;
            placedElsewhere_.TryEmplace(PlacementKey(object, marks.firstParentType, marks.firstParentId), 0);
        }
        if (placedElsewhere_.TryEmplace(PlacementKey(object, placed.parentType, placed.parentId), 0).second)
            records_.push_back(placed);
    }

    void NoteMaybeDeleted(LONG type, LONG id) {
        if (IsFolderType(type) || type == vaultdb::kObjectItem || type == vaultdb::kObjectFile ||
            type == vaultdb::kObjectBom)
            maybeDeleted_.push_back({type, id});
    }

    VaultReader& reader_;
    const FetchRequest& request_;
    LONG maxDepth_ = 0;
    // The objects to expand, breadth first: those from next_ on. Read from
    // the front and kept to the walk's end, not a deque, which allocates and
    // frees a block every few dozen objects of a large fetch.
    std::vector<Pending> queue_;
    size_t next_ = 0;
    // Flat sets (the numbers unused): the folders expanded, and the
    // placements of the objects placed under more than one parent.
    FlatKeyIndex<1, 0> expandedFolders_;
    FlatKeyIndex<5, 1> placedElsewhere_;
    std::vector<Placed> records_;
    // Each (type, id) as noted, sorted and made unique once when asked
    // for: a cached tree notes thousands, a node each in an ordered set.
    std::vector<std::pair<LONG, LONG>> maybeDeleted_;
};

}  // namespace

void FetchTrees(vaultdb::Database& database, const FetchRequest& request, SAFEARRAY** fetched, SAFEARRAY** deleted) {
    // Null lists are empty ones.
    std::optional<RecordArray<ItmObjectData>> input, cached;
    if (request.input) input.emplace(request.input);
    if (request.cached) cached.emplace(request.cached);

    // One read transaction: the trees and the deleted list from one state of
    // the vault, whatever other processes change meanwhile; it takes no write
    // lock, so another connection's open write does not hold the fetch back.
    VaultReader reader(database);
    reader.EnsureScratchTables();  // outside the transaction, to outlive it
    vaultdb::Transaction transaction(database);
    CheckDatabase(database, transaction.BeginRead());
    TreeWalk walk(reader, request);
    if (input) {
        walk.ReadAhead(input->mpoBegin(), input->mpoEnd());
        // A large input's objects lie beyond the caches: each is fetched a
        // few inputs before it is placed.
        constexpr ptrdiff_t kInputAhead = 8;
        for (const ItmObjectData* record = input->mpoBegin(); record != input->mpoEnd(); ++record) {
            if (input->mpoEnd() - record > kInputAhead) walk.PrefetchInput(record[kInputAhead]);
            walk.AddInput(*record);
        }
    }
    if (cached)
        for (const ItmObjectData* record = cached->mpoBegin(); record != cached->mpoEnd(); ++record)
            walk.AddCached(*record);
    walk.Walk();
    const std::vector<DelOrDestroyed> gone = walk.Deleted();

    RecordArray<ItmObjectData> fetchedArray;
    MakeObjectRecords(fetchedArray, walk.Records(), reader);

    RecordArray<DelOrDestroyed> deletedArray;
    deletedArray.mvCreate(static_cast<ULONG>(gone.size()), TavroskClientLib::LIBID_TavroskClientLib,
                          TavroskClientLib::kLibraryMajorVersion, TavroskClientLib::kLibraryMinorVersion);
    std::copy(gone.begin(), gone.end(), deletedArray.mpoBegin());
    CheckDatabase(database, transaction.Rollback());  // read only: nothing to keep

    fetchedArray.mvHandOut(fetched);
    deletedArray.mvHandOut(deleted);
}

}  // namespace tavrosk
