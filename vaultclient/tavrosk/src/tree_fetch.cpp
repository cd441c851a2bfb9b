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
#include <deque>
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
        queue_.push_back({object, 0});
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

    // The cached objects' ids, checked against the vault for the deleted list.
    void AddCached(const ItmObjectData& cached) {
        if (cached.mlObjectID > 0) NoteMaybeDeleted(cached.meObjectType, cached.mlObjectID);
    }

    // Breadth first, a level at a time: the lists a level's objects need are
    // read for the whole level before it is expanded.
    void Walk() {
        while (!queue_.empty()) {
            const LONG depth = queue_.front().depth;
            ReadLevel(depth);
            while (!queue_.empty() && queue_.front().depth == depth) {
                // The reader's tables are larger than the caches in a large
                // fetch: what an object a few places ahead reads first is
                // fetched while this one is expanded.
                if (queue_.size() > kAhead) {
                    const VaultObject& ahead = *queue_[kAhead].object;
                    if (ahead.type == vaultdb::kObjectItem) reader_.PrefetchItemLinks(ahead.id);
                }
                const Pending next = queue_.front();
                queue_.pop_front();
                const VaultObject* object = next.object;
                if (maxDepth_ != 0 && depth >= maxDepth_) continue;
                if (!MarkExpanded(*object)) continue;
                if (IsFolderType(object->type))
                    ExpandFolder(*object, depth);
                else if (object->type == vaultdb::kObjectItem)
                    ExpandItem(*object, depth);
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
    struct Pending {
        const VaultObject* object;
        LONG depth;
    };
    // How many objects ahead the walk fetches what it reads next.
    static constexpr size_t kAhead = 4;

    // An object is expanded once, a folder whatever type it was asked as:
    // the reader keeps a folder asked as another folder type as an object of
    // its own, so folders (few) are noted in a set by id, the others on
    // themselves.
    bool Expanded(const VaultObject& object) const {
        return IsFolderType(object.type) ? expandedFolders_.Contains({object.id}) : object.walk.expanded;
    }
    // Notes the object as expanded; false when it was already.
    bool MarkExpanded(const VaultObject& object) {
        if (IsFolderType(object.type)) return expandedFolders_.TryEmplace({object.id}, 0).second;
        return !std::exchange(object.walk.expanded, true);
    }

    // The lists of the level's folders and items that are still to expand
    // and were not read ahead.
    void ReadLevel(LONG depth) {
        if (maxDepth_ != 0 && depth >= maxDepth_) return;
        std::vector<LONG> folders, items;
        for (const Pending& pending : queue_) {
            if (pending.depth != depth) break;
            const VaultObject& object = *pending.object;
            if (Expanded(object)) continue;
            if (IsFolderType(object.type) && !reader_.HasFolderLists(object.id))
                folders.push_back(object.id);
            else if (object.type == vaultdb::kObjectItem && !reader_.HasItemLinks(object.id))
                items.push_back(object.id);
        }
        reader_.LoadFolderTrees(folders, maxDepth_ == 0 ? 0 : maxDepth_ - depth);
        reader_.LoadItemLinks(items);
    }

    void ExpandFolder(const VaultObject& folder, LONG depth) {
        for (LONG id : reader_.SubFolders(folder.id)) {
            if (const VaultObject* sub = reader_.Find(vaultdb::kObjectItemFolder, id)) {
                Emit({sub, folder.id, vaultdb::kObjectItemFolder, vaultdb::kLinkBom, vaultdb::kLinkOpNone, 0});
                queue_.push_back({sub, depth + 1});
            }
        }
        const std::vector<LONG>& items = reader_.FolderItems(folder.id);
        for (size_t at = 0; at < items.size(); ++at) {
            // The key's slot first, the object once the slot is in.
            if (at + 2 * kAhead < items.size()) reader_.PrefetchKey(vaultdb::kObjectItem, items[at + 2 * kAhead]);
            if (at + kAhead < items.size()) reader_.PrefetchObject(vaultdb::kObjectItem, items[at + kAhead]);
            if (const VaultObject* item = reader_.Find(vaultdb::kObjectItem, items[at])) {
                Emit({item, folder.id, vaultdb::kObjectItemFolder, vaultdb::kLinkBom, vaultdb::kLinkOpNone,
                      item->latestVersion});
                queue_.push_back({item, depth + 1});
            }
        }
    }

    void ExpandItem(const VaultObject& item, LONG depth) {
        const bool latest = (request_.options & kFetchLatest) && !(request_.options & kFetchRespectVersions);
        for (const VaultLink& link : reader_.ItemLinks(item.id)) {
            const VaultObject* child = nullptr;
            if (link.childType == vaultdb::kObjectFile)
                child = reader_.Find(vaultdb::kObjectFile, link.childId, link.childConfigId);
            else if (link.childType == vaultdb::kObjectItem || link.childType == vaultdb::kObjectBom)
                child = reader_.Find(link.childType, link.childId);
            if (!child) continue;  // a cut list, or a child deleted meanwhile
            const LONG linkType = ConformingLinkType(link.childType, link.linkType);
            const bool followsLatest = latest || linkType == vaultdb::kLinkDynamic || link.attachedVersion <= 0;
            Emit({child, item.id, vaultdb::kObjectItem, linkType, vaultdb::kLinkOpNone,
                  followsLatest ? child->latestVersion : link.attachedVersion});
            if (link.childType == vaultdb::kObjectItem) queue_.push_back({child, depth + 1});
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
            marks = {placed.parentType, placed.parentId, true, false, marks.expanded};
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
    std::deque<Pending> queue_;
    // Flat sets (the numbers unused): the folders expanded, and the
    // placements of the objects placed under more than one parent.
    FlatKeyIndex<1> expandedFolders_;
    FlatKeyIndex<5> placedElsewhere_;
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
        for (const ItmObjectData* record = input->mpoBegin(); record != input->mpoEnd(); ++record)
            walk.AddInput(*record);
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
