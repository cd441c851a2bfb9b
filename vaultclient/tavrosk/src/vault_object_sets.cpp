// VaultReader's set-based reads: what Find, SubFolders, FolderItems,
// ItemLinks and VersionTime read object by object, read for a whole set in
// a few statements (tree_queries.h) and kept for them.
#include "tree_queries.h"
#include "vault_objects.h"

#include "vaultdb/database.h"
#include "vaultdb/schema.h"
#include "vaultdb/statement.h"
#include "winapi/guid_text.h"

#include <algorithm>
#include <climits>
#include <tuple>
#include <unordered_set>

namespace tavrosk {

namespace {

// The levels bound of the folder tree: a count of levels, or all.
int32_t LevelBound(LONG levels) { return levels > 0 ? levels : INT32_MAX; }

}  // namespace

vaultdb::Statement& VaultReader::Shared(const char* sql) {
    vaultdb::Statement* statement = nullptr;
    CheckDatabase(database_, database_.PrepareKept(sql, statement));
    return *statement;
}

void VaultReader::EnsureScratchTables() {
    if (scratchTables_) return;
    // Kept compiled too: once the tables are there, each is a check of the
    // schema alone.
    for (const char* table : tree_sql::kScratchTable) {
        vaultdb::Statement& create = Shared(table);
        const vaultdb::ResetAtScopeEnd createDone(create);
        CheckDatabase(database_, create.Execute());
    }
    scratchTables_ = true;
}

void VaultReader::FillScratch(const char* clearSql, const char* insertSql, const std::vector<LONG>& ids) {
    EnsureScratchTables();
    {
        vaultdb::Statement& clear = Shared(clearSql);
        const vaultdb::ResetAtScopeEnd clearDone(clear);
        CheckDatabase(database_, clear.Execute());
    }
    std::vector<LONG> unique(ids);
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    vaultdb::Statement& add = Shared(insertSql);
    const vaultdb::ResetAtScopeEnd addDone(add);
    for (LONG id : unique) {
        CheckDatabase(database_, add.Reset());
        add.BindInt32(1, id);
        CheckDatabase(database_, add.Execute());
    }
}

VaultObject* VaultReader::Keep(const ObjectKey& key, VaultObject&& object) {
    if (objects_.Contains(key)) return nullptr;
    VaultObject& kept = objectStore_.Add(std::move(object));
    try {
        objects_.TryEmplace(key, static_cast<uint32_t>(objectStore_.Size() - 1));
    } catch (...) {
        objectStore_.RemoveLast();
        throw;
    }
    return &kept;
}

void VaultReader::KeepMissing(const ObjectKey& key) { objects_.TryEmplace(key, kMissing); }

VaultObject* VaultReader::Kept(const ObjectKey& key) {
    const uint32_t* at = objects_.Find(key);
    return !at || *at == kMissing ? nullptr : &objectStore_[*at];
}

void VaultReader::KeepVersionTime(LONG documentId, LONG version, const vaultdb::Statement& row, int column) {
    // A version the document does not have reads as time 0, as VersionTime
    // gives it.
    KeepTime(documentId, version, row.ColumnDouble(column));
}

VaultObject* VaultReader::KeepDocumentRow(const vaultdb::Statement& row, LONG type, int first, LONG configId) {
    const LONG id = row.ColumnInt32(first);
    const ObjectKey key{type, id, configId};
    // The table of known objects outgrows the caches in a large fetch: its
    // slot is fetched while the row's numbers are read, and only then looked
    // at. A row of a known object costs those reads and no more.
    objects_.Prefetch(key);
    // Read straight into its place in the store, not made and then moved.
    VaultObject& document = objectStore_.AddNew();
    document.type = type;
    document.id = id;
    ReadDocumentNumbers(row, first + 1, document);
    const bool locked = !row.ColumnIsNull(first + 13);
    if (locked) document.lockedBy = row.ColumnInt32(first + 13);
    // A version the document does not have reads as time 0, as
    // VersionTime gives it.
    document.latestTime = row.ColumnDouble(first + 17);
    if (type == vaultdb::kObjectItem) {
        document.hasChildren = row.ColumnInt32(first + tree_sql::kItemHasLinksColumn) != 0;
        if (!row.ColumnIsNull(first + tree_sql::kItemDynamicVersionColumn))
            document.dynamicFileVersion = row.ColumnInt32(first + tree_sql::kItemDynamicVersionColumn);
    }
    if (IsKnown(key)) {
        objectStore_.RemoveLast();
        return nullptr;
    }
    try {
        ReadDocumentTexts(row, first + 1, document);
        if (locked) {
            document.lockedByName = ReadText(row, first + 14);
            // A view GUID the vault cannot read stands for no view of ours.
            if (!winapi::ParseGuid(row.ColumnTextView(first + 15), &document.lockViewId)) document.lockViewId = GUID{};
            document.lockedPath = ReadText(row, first + 16);
        }
        objects_.TryEmplace(key, static_cast<uint32_t>(objectStore_.Size() - 1));
    } catch (...) {
        objectStore_.RemoveLast();
        throw;
    }
    return &document;
}

void VaultReader::LoadFolderTrees(const std::vector<LONG>& folderIds, LONG levels) {
    if (folderIds.empty()) return;
    FillScratch(tree_sql::kClearIds, tree_sql::kInsertId, folderIds);
    {
        vaultdb::Statement& clear = Shared(tree_sql::kClearFolders);
        const vaultdb::ResetAtScopeEnd clearDone(clear);
        CheckDatabase(database_, clear.Execute());
        vaultdb::Statement& tree = Shared(tree_sql::kFolderTree);
        const vaultdb::ResetAtScopeEnd treeDone(tree);
        tree.BindInt32(1, LevelBound(levels));
        CheckDatabase(database_, tree.Execute());
    }
    std::unordered_set<LONG> listed;
    ReadFolderRows(levels, listed);
    std::vector<LONG> linking, pending;
    ReadFolderItems(levels, listed, linking, pending);
    if (!linking.empty()) ReadLinks(LinkSource::Tree, levels, linking);
    // The items read without their own columns: whether they have links
    // and the latest version of their dynamic file follow from the links.
    for (LONG id : pending) {
        VaultObject& item = *Kept({vaultdb::kObjectItem, id, -1});
        const std::span<const VaultLink> links = ItemLinks(id);
        item.hasChildren = !links.empty();
        for (const VaultLink& link : links) {
            if (link.linkType != vaultdb::kLinkDynamic || link.childType != vaultdb::kObjectFile) continue;
            if (const VaultObject* file = Find(vaultdb::kObjectFile, link.childId, link.childConfigId))
                item.dynamicFileVersion = file->latestVersion;
            break;  // one dynamic link an item
        }
    }
}

void VaultReader::ReadFolderRows(LONG levels, std::unordered_set<LONG>& listed) {
    vaultdb::Statement& rows = Shared(tree_sql::kTreeFolders);
    const vaultdb::ResetAtScopeEnd rowsDone(rows);
    struct Placed {
        LONG id, parent;
    };
    std::vector<Placed> placed;
    while (NextRow(database_, rows)) {
        VaultObject folder;
        folder.type = vaultdb::kObjectItemFolder;
        folder.id = rows.ColumnInt32(0);
        folder.parentProjectId = rows.ColumnInt32(1);
        folder.name = ReadText(rows, 2);
        folder.path = ReadText(rows, 3);
        folder.created = rows.ColumnDouble(4);
        folder.hasChildren = rows.ColumnInt32(5) != 0;
        // A folder less than `levels` below is listed: its lists are whole,
        // even when empty. Lists read before are kept as they are.
        if (rows.ColumnInt32(6) < LevelBound(levels) && !subFolders_.contains(folder.id)) {
            subFolders_.try_emplace(folder.id);
            folderItems_.try_emplace(folder.id);
            listed.insert(folder.id);
        }
        placed.push_back({folder.id, folder.parentProjectId});
        Keep({vaultdb::kObjectItemFolder, folder.id, -1}, std::move(folder));
    }
    // The rows came by parent and path: each listed parent's sub-folders in
    // the order SubFolders gives them.
    for (const Placed& one : placed)
        if (listed.contains(one.parent)) subFolders_[one.parent].push_back(one.id);
}

void VaultReader::ReadFolderItems(LONG levels, const std::unordered_set<LONG>& listed, std::vector<LONG>& linking,
                                  std::vector<LONG>& pending) {
    vaultdb::Statement& rows = Shared(tree_sql::kTreeItems);
    const vaultdb::ResetAtScopeEnd rowsDone(rows);
    rows.BindInt32(1, LevelBound(levels));
    // The rows come by folder: the current folder's list (null when it is
    // not listed here) is looked up once for all of its rows.
    bool started = false;
    LONG listFolder = 0;
    std::vector<LONG>* list = nullptr;
    while (NextRow(database_, rows)) {
        const LONG id = rows.ColumnInt32(0);
        const LONG folder = rows.ColumnInt32(1);
        const LONG level = rows.ColumnInt32(tree_sql::kItemColumns);
        const bool ownColumns = !rows.ColumnIsNull(tree_sql::kItemHasLinksColumn);
        if (KeepDocumentRow(rows, vaultdb::kObjectItem, 0, -1) && !ownColumns) pending.push_back(id);
        // Rows by folder and name: the list FolderItems gives.
        if (!started || folder != listFolder) {
            started = true;
            listFolder = folder;
            list = listed.contains(folder) ? &folderItems_[folder] : nullptr;
        }
        if (list) list->push_back(id);
        if (level + 1 < LevelBound(levels) && !HasItemLinks(id)) linking.push_back(id);
    }
}

void VaultReader::LoadItemLinks(const std::vector<LONG>& itemIds) {
    std::vector<LONG> unread;
    for (LONG id : itemIds)
        if (!HasItemLinks(id)) unread.push_back(id);
    if (unread.empty()) return;
    FillScratch(tree_sql::kClearItems, tree_sql::kInsertItem, unread);
    ReadLinks(LinkSource::Listed, 0, unread);
}

void VaultReader::ReadLinks(LinkSource source, LONG levels, const std::vector<LONG>& itemIds) {
    const bool tree = source == LinkSource::Tree;
    // Lists of items read before are kept as they are; the others are
    // whole, even when empty: those this read fills are the lists from
    // `firstFilled` on.
    const auto firstFilled = static_cast<uint32_t>(itemLinkLists_.size());
    for (LONG id : itemIds)
        if (!HasItemLinks(id)) AddItemLinks(id);
    std::vector<ObjectKey> linked;
    {
        vaultdb::Statement& rows = tree ? Shared(tree_sql::kTreeLinks) : Shared(tree_sql::kItemLinks);
        const vaultdb::ResetAtScopeEnd rowsDone(rows);
        if (tree) rows.BindInt32(1, LevelBound(levels));
        // Each item's links in the order they were made (link id), sorted
        // here rather than by the statement.
        struct Found {
            LONG parent, linkId;
            VaultLink link;
            uint32_t list;  // the parent's place in itemLinkLists_
        };
        std::vector<Found> found;
        while (NextRow(database_, rows)) {
            // The parent's list is looked up last: its slot is fetched
            // while the row is read.
            itemLinkPlaces_.Prefetch({rows.ColumnInt32(0)});
            const Found one{rows.ColumnInt32(0), rows.ColumnInt32(1),
                            VaultLink{rows.ColumnInt32(2), rows.ColumnInt32(3), rows.ColumnInt32(4),
                                      rows.ColumnInt32(5), rows.ColumnInt32(6)},
                            0};
            const VaultLink& link = one.link;
            const int file = tree_sql::kLinkFileColumn;
            const bool fileRead = !rows.ColumnIsNull(file);
            // The time of the file's latest version comes with the file.
            if (!fileRead || link.attachedVersion != rows.ColumnInt32(file + 10))
                KeepVersionTime(link.childId, link.attachedVersion, rows, 7);
            if (link.childType == vaultdb::kObjectFile) {
                // The live file it links, in its folder (then known, kept now
                // or before); a file without a live row is looked at below.
                if (fileRead && !rows.ColumnIsNull(file + 3)) {
                    VaultObject* kept = KeepDocumentRow(rows, vaultdb::kObjectFile, file, link.childConfigId);
                    // A configuration the document does not have stands for none.
                    if (kept && !rows.ColumnIsNull(file + tree_sql::kDocumentColumns)) {
                        kept->configId = link.childConfigId;
                        kept->configName = ReadText(rows, file + tree_sql::kDocumentColumns);
                    }
                } else {
                    linked.push_back({vaultdb::kObjectFile, link.childId, link.childConfigId});
                }
            } else if (link.childType == vaultdb::kObjectItem || link.childType == vaultdb::kObjectBom) {
                linked.push_back({link.childType, link.childId, -1});
            }
            if (const uint32_t* list = itemLinkPlaces_.Find({one.parent}); list && *list >= firstFilled) {
                found.push_back(one);
                found.back().list = *list;
            }
        }
        std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
            return std::tie(a.parent, a.linkId) < std::tie(b.parent, b.linkId);
        });
        // One run for all the lists: each list's links lie side by side in it.
        if (!found.empty()) {
            std::vector<VaultLink>& run = linkRuns_.emplace_back();
            run.reserve(found.size());
            for (const Found& one : found) run.push_back(one.link);
            for (size_t first = 0, end; first < found.size(); first = end) {
                for (end = first + 1; end < found.size() && found[end].list == found[first].list;) ++end;
                itemLinkLists_[found[first].list] = std::span<const VaultLink>(run).subspan(first, end - first);
            }
        }
    }
    {
        vaultdb::Statement& rows = tree ? Shared(tree_sql::kTreeLinkedItems) : Shared(tree_sql::kLinkedItems);
        const vaultdb::ResetAtScopeEnd rowsDone(rows);
        if (tree) rows.BindInt32(1, LevelBound(levels));
        while (NextRow(database_, rows)) KeepDocumentRow(rows, vaultdb::kObjectItem, 0, -1);
    }
    {
        vaultdb::Statement& rows = tree ? Shared(tree_sql::kTreeLinkedBoms) : Shared(tree_sql::kLinkedBoms);
        const vaultdb::ResetAtScopeEnd rowsDone(rows);
        if (tree) rows.BindInt32(1, LevelBound(levels));
        while (NextRow(database_, rows)) {
            VaultObject bom;
            bom.type = vaultdb::kObjectBom;
            bom.id = rows.ColumnInt32(0);
            bom.parentProjectId = rows.ColumnInt32(1);
            bom.name = ReadText(rows, 2);
            bom.path = ReadText(rows, 3);
            bom.latestVersion = rows.ColumnInt32(4);
            bom.configId = rows.ColumnInt32(5);
            const ObjectKey key{vaultdb::kObjectBom, bom.id, -1};
            Keep(key, std::move(bom));
        }
    }
    // What a link names that was not read is not in the vault (deleted, of
    // another type, never there): known missing.
    for (const ObjectKey& key : linked) KeepMissing(key);
}

void VaultReader::LoadDocuments(LONG type, const std::vector<LONG>& ids) {
    if (type != vaultdb::kObjectItem && type != vaultdb::kObjectFile) return;
    std::vector<LONG> unread;
    for (LONG id : ids)
        if (id > 0 && !IsKnown({type, id, -1})) unread.push_back(id);
    if (unread.empty()) return;
    FillScratch(tree_sql::kClearIds, tree_sql::kInsertId, unread);
    const bool items = type == vaultdb::kObjectItem;
    vaultdb::Statement& rows = items ? Shared(tree_sql::kItemsById) : Shared(tree_sql::kFilesById);
    const vaultdb::ResetAtScopeEnd rowsDone(rows);
    while (NextRow(database_, rows)) KeepDocumentRow(rows, type, 0, -1);
    for (LONG id : unread) KeepMissing({type, id, -1});
}

}  // namespace tavrosk
