#include "vault_objects.h"

#include "vaultdb/database.h"
#include "vaultdb/schema.h"
#include "vaultdb/statement.h"
#include "winapi/errors.h"
#include "winapi/guid_text.h"

namespace tavrosk {

bool IsItemFolder(const VaultObject& folder) {
    return IsFolderType(folder.type) && vaultdb::FoldKey(folder.path).starts_with(vaultdb::FoldKey(kItemsFolderPath));
}

VaultReader::VaultReader(vaultdb::Database& database)
    : database_(database), statements_(kStatementCount), locks_(database) {}

VaultReader::~VaultReader() = default;

vaultdb::Statement& VaultReader::Prepared(StatementId which, const char* sql) {
    std::unique_ptr<vaultdb::Statement>& statement = statements_[which];
    if (!statement)
        CheckDatabase(database_, database_.Prepare(sql, statement));
    else
        CheckDatabase(database_, statement->Reset());
    return *statement;
}

const VaultObject* VaultReader::Find(LONG type, LONG id, LONG configId) {
    const ObjectKey key{type, id, configId};
    if (const uint32_t* known = objects_.Find(key)) return *known == kMissing ? nullptr : &objectStore_[*known];
    if (type != vaultdb::kObjectItemFolder && IsFolderType(type)) {
        // The root item folder and the vault are folder rows too, read as
        // item folders by the set-based reads.
        if (const uint32_t* folder = objects_.Find({vaultdb::kObjectItemFolder, id, configId})) {
            if (*folder == kMissing) {
                KeepMissing(key);
                return nullptr;
            }
            VaultObject same = objectStore_[*folder];
            same.type = type;
            same.walk = {};
            return Keep(key, std::move(same));
        }
    }
    VaultObject object;
    bool found = false;
    if (id > 0) {
        if (IsFolderType(type))
            ReadFolder(id, object, found);
        else if (type == vaultdb::kObjectItem || type == vaultdb::kObjectFile)
            ReadDocument(id, type, object, found);
        else if (type == vaultdb::kObjectBom)
            ReadBom(id, object, found);
    }
    if (!found) {
        KeepMissing(key);
        return nullptr;
    }
    object.type = type;
    if (configId != -1 && type == vaultdb::kObjectFile) {
        vaultdb::Statement& config =
            Prepared(kConfigName, "SELECT name FROM configurations WHERE id = ? AND document_id = ?");
        const vaultdb::ResetAtScopeEnd configDone(config);
        config.BindInt32(1, configId);
        config.BindInt32(2, id);
        // A configuration the document does not have stands for none.
        if (NextRow(database_, config)) {
            object.configId = configId;
            object.configName = ReadText(config, 0);
        }
    }
    return Keep(key, std::move(object));
}

const VaultObject* VaultReader::FindItemByName(std::u16string_view name) {
    vaultdb::Statement& byName =
        Prepared(kItemByName, "SELECT id FROM documents WHERE name_key = ? AND doc_type = 4 AND deleted = 0");
    const vaultdb::ResetAtScopeEnd byNameDone(byName);
    byName.BindText(1, vaultdb::FoldKey(name));
    const LONG id = NextRow(database_, byName) ? byName.ColumnInt32(0) : 0;
    return id ? Find(vaultdb::kObjectItem, id) : nullptr;
}

void VaultReader::ReadFolder(LONG id, VaultObject& folder, bool& found) {
    vaultdb::Statement& row =
        Prepared(kFolder, "SELECT parent_id, name, vault_path, created_utc FROM folders WHERE id = ?");
    const vaultdb::ResetAtScopeEnd rowDone(row);
    row.BindInt32(1, id);
    found = NextRow(database_, row);
    if (!found) return;
    folder.id = id;
    folder.parentProjectId = row.ColumnInt32(0);
    folder.name = ReadText(row, 1);
    folder.path = ReadText(row, 2);
    folder.created = row.ColumnDouble(3);

    vaultdb::Statement& children = Prepared(kFolderHasChildren,
                                            "SELECT EXISTS (SELECT 1 FROM folders WHERE parent_id = ?1) OR EXISTS "
                                            "(SELECT 1 FROM documents WHERE folder_id = ?1 AND doc_type = 4 AND "
                                            "deleted = 0)");

    const vaultdb::ResetAtScopeEnd childrenDone(children);
    children.BindInt32(1, id);
    folder.hasChildren = NextRow(database_, children) && children.ColumnInt32(0) != 0;
}

std::u16string_view VaultReader::ReadText(const vaultdb::Statement& row, int column) {
    return texts_.Keep(row.ColumnTextView(column));
}

void VaultReader::ReadDocumentColumns(const vaultdb::Statement& row, int first, VaultObject& document) {
    ReadDocumentNumbers(row, first, document);
    ReadDocumentTexts(row, first, document);
}

void VaultReader::ReadDocumentNumbers(const vaultdb::Statement& row, int first, VaultObject& document) {
    document.parentProjectId = row.ColumnInt32(first);
    document.flags = row.ColumnInt32(first + 3);
    document.stateId = row.ColumnInt32(first + 7);
    document.latestVersion = row.ColumnInt32(first + 9);
    document.isCutlist = row.ColumnInt32(first + 10) != 0;
    document.created = row.ColumnDouble(first + 11);
}

void VaultReader::ReadDocumentTexts(const vaultdb::Statement& row, int first, VaultObject& document) {
    document.name = ReadText(row, first + 1);
    document.path = ReadText(row, first + 2);
    document.linkedFile = ReadText(row, first + 4);
    document.alternateName = ReadText(row, first + 5);
    document.domain = ReadText(row, first + 6);
    document.state = ReadText(row, first + 8);
}

void VaultReader::ReadDocument(LONG id, LONG wantedType, VaultObject& document, bool& found) {
    // The type is written into the text, not bound: a bound value compared
    // where the partial index on items ("doc_type = 4") could serve marks the
    // statement to be prepared again at every binding.
#define DOCUMENT_ROW_SQL(docType)                                                                                \
    "SELECT d.folder_id, d.name, f.vault_path, d.object_flags, d.linked_file_name, d.alternate_name, d.domain, " \
    "d.state_id, s.name, d.latest_version, d.is_cutlist, d.created_utc FROM documents d "                        \
    "JOIN folders f ON f.id = d.folder_id LEFT JOIN workflow_states s ON s.id = d.state_id "                     \
    "WHERE d.id = ? AND d.doc_type = " docType " AND d.deleted = 0"
    static_assert(vaultdb::kObjectItem == 4 && vaultdb::kObjectFile == 6);
    vaultdb::Statement& row = wantedType == vaultdb::kObjectItem ? Prepared(kItemDocument, DOCUMENT_ROW_SQL("4"))
                                                                 : Prepared(kFileDocument, DOCUMENT_ROW_SQL("6"));
    const vaultdb::ResetAtScopeEnd rowDone(row);
#undef DOCUMENT_ROW_SQL
    row.BindInt32(1, id);
    found = NextRow(database_, row);
    if (!found) return;
    document.id = id;
    ReadDocumentColumns(row, 0, document);

    ReadLock(document);
    if (wantedType != vaultdb::kObjectItem) return;
    vaultdb::Statement& links = Prepared(
        kItemHasLinks, "SELECT EXISTS (SELECT 1 FROM links WHERE parent_id = ? AND link_operation NOT IN (3, 4))");
    const vaultdb::ResetAtScopeEnd linksDone(links);
    links.BindInt32(1, id);
    document.hasChildren = NextRow(database_, links) && links.ColumnInt32(0) != 0;
    if (const std::optional<VaultLink> dynamic = DynamicLink(id)) {
        if (const VaultObject* file = Find(vaultdb::kObjectFile, dynamic->childId))
            document.dynamicFileVersion = file->latestVersion;
    }
}

void VaultReader::ReadLock(VaultObject& document) {
    vaultdb::DocumentLock lock;
    const HRESULT hr = locks_.Read(document.id, lock);
    CheckDatabase(database_, hr);
    if (hr != S_OK) return;
    document.lockedBy = lock.userId;
    document.lockedByName = texts_.Keep(lock.userName);
    // A view GUID the vault cannot read stands for no view of ours.
    if (!winapi::ParseGuid(lock.viewGuid, &document.lockViewId)) document.lockViewId = GUID{};
    document.lockedPath = texts_.Keep(lock.lockedPath);
}

void VaultReader::ReadBom(LONG id, VaultObject& bom, bool& found) {
    vaultdb::Statement& row = Prepared(kBom,
                                       "SELECT b.folder_id, b.name, f.vault_path, b.latest_version, "
                                       "b.configuration_id FROM boms b JOIN documents d ON d.id = b.document_id "
                                       "LEFT JOIN folders f ON f.id = b.folder_id WHERE b.id = ? AND d.deleted = 0");
    const vaultdb::ResetAtScopeEnd rowDone(row);
    row.BindInt32(1, id);
    found = NextRow(database_, row);
    if (!found) return;
    bom.id = id;
    bom.parentProjectId = row.ColumnInt32(0);
    bom.name = ReadText(row, 1);
    bom.path = ReadText(row, 2);
    bom.latestVersion = row.ColumnInt32(3);
    bom.configId = row.ColumnInt32(4);
}

void VaultReader::PrefetchLinkedObjects(LONG itemId) {
    const uint32_t* place = itemLinkPlaces_.Find({itemId});
    if (!place) return;
    // The keys ExpandItem (tree_fetch.cpp) finds the children by.
    for (const VaultLink& link : itemLinkLists_[*place])
        PrefetchObject(link.childType, link.childId, link.childType == vaultdb::kObjectFile ? link.childConfigId : -1);
}

uint32_t VaultReader::AddItemLinks(LONG itemId) {
    itemLinkLists_.emplace_back();
    const auto place = static_cast<uint32_t>(itemLinkLists_.size() - 1);
    try {
        itemLinkPlaces_.TryEmplace({itemId}, place);
    } catch (...) {
        itemLinkLists_.pop_back();
        throw;
    }
    return place;
}

std::span<const VaultLink> VaultReader::ItemLinks(LONG itemId) {
    if (const uint32_t* known = itemLinkPlaces_.Find({itemId})) return itemLinkLists_[*known];
    vaultdb::Statement& rows = Prepared(kItemLinks,
                                        "SELECT child_type, child_id, child_config_id, link_type, attached_version "
                                        "FROM links WHERE parent_id = ? AND link_operation NOT IN (3, 4) ORDER BY id");
    const vaultdb::ResetAtScopeEnd rowsDone(rows);
    rows.BindInt32(1, itemId);
    std::vector<VaultLink> links;
    while (NextRow(database_, rows))
        links.push_back(
            {rows.ColumnInt32(0), rows.ColumnInt32(1), rows.ColumnInt32(2), rows.ColumnInt32(3), rows.ColumnInt32(4)});
    const uint32_t place = AddItemLinks(itemId);
    if (links.empty()) return {};
    const std::vector<VaultLink>& run = linkRuns_.emplace_back(std::move(links));
    return itemLinkLists_[place] = run;
}

const std::vector<LONG>& VaultReader::SubFolders(LONG folderId) {
    auto known = subFolders_.find(folderId);
    if (known != subFolders_.end()) return known->second;
    vaultdb::Statement& rows = Prepared(kSubFolders, "SELECT id FROM folders WHERE parent_id = ? ORDER BY path_key");
    const vaultdb::ResetAtScopeEnd rowsDone(rows);
    rows.BindInt32(1, folderId);
    std::vector<LONG> ids;
    while (NextRow(database_, rows)) ids.push_back(rows.ColumnInt32(0));
    return subFolders_.emplace(folderId, std::move(ids)).first->second;
}

const std::vector<LONG>& VaultReader::FolderItems(LONG folderId) {
    auto known = folderItems_.find(folderId);
    if (known != folderItems_.end()) return known->second;
    vaultdb::Statement& rows =
        Prepared(kFolderItems,
                 "SELECT id FROM documents WHERE folder_id = ? AND doc_type = 4 AND deleted = 0 ORDER BY name_key");
    const vaultdb::ResetAtScopeEnd rowsDone(rows);
    rows.BindInt32(1, folderId);
    std::vector<LONG> ids;
    while (NextRow(database_, rows)) ids.push_back(rows.ColumnInt32(0));
    return folderItems_.emplace(folderId, std::move(ids)).first->second;
}

DATE VaultReader::DocumentVersionTime(const VaultObject& document, LONG version) {
    if (version == document.latestVersion && document.latestTime) return *document.latestTime;
    return VersionTime(document.id, version);
}

DATE VaultReader::VersionTime(LONG documentId, LONG version) {
    if (const uint32_t* known = versionTimePlaces_.Find({documentId, version})) return versionTimes_[*known];
    vaultdb::Statement& row =
        Prepared(kVersionTime, "SELECT modified_utc FROM document_versions WHERE document_id = ? AND version = ?");
    const vaultdb::ResetAtScopeEnd rowDone(row);
    row.BindInt32(1, documentId);
    row.BindInt32(2, version);
    const DATE time = NextRow(database_, row) ? row.ColumnDouble(0) : 0;
    KeepTime(documentId, version, time);
    return time;
}

void VaultReader::KeepTime(LONG documentId, LONG version, DATE time) {
    if (versionTimePlaces_.Contains({documentId, version})) return;
    versionTimes_.push_back(time);
    try {
        versionTimePlaces_.TryEmplace({documentId, version}, static_cast<uint32_t>(versionTimes_.size() - 1));
    } catch (...) {
        versionTimes_.pop_back();
        throw;
    }
}

std::vector<std::pair<LONG, DATE>> VaultReader::FileVersionTimes(LONG documentId) {
    vaultdb::Statement& rows = Prepared(kFileVersions,
                                        "SELECT v.version, v.modified_utc FROM document_versions v JOIN documents d "
                                        "ON d.id = v.document_id WHERE v.document_id = ? AND d.doc_type = 6 AND "
                                        "d.deleted = 0 ORDER BY v.version");
    const vaultdb::ResetAtScopeEnd rowsDone(rows);
    rows.BindInt32(1, documentId);
    std::vector<std::pair<LONG, DATE>> versions;
    while (NextRow(database_, rows)) versions.emplace_back(rows.ColumnInt32(0), rows.ColumnDouble(1));
    return versions;
}

std::optional<VaultLink> VaultReader::DynamicLink(LONG itemId) {
    vaultdb::Statement& row = Prepared(kDynamicLink,
                                       "SELECT child_id, child_config_id, attached_version FROM links WHERE "
                                       "parent_id = ? AND link_type = 1 AND child_type = 6 AND "
                                       "link_operation NOT IN (3, 4)");
    const vaultdb::ResetAtScopeEnd rowDone(row);
    row.BindInt32(1, itemId);
    std::optional<VaultLink> link;
    if (NextRow(database_, row))
        link = VaultLink{vaultdb::kObjectFile, row.ColumnInt32(0), row.ColumnInt32(1), vaultdb::kLinkDynamic,
                         row.ColumnInt32(2)};
    return link;
}

DeletionState VaultReader::Deletion(LONG type, LONG id) {
    if (Find(type, id)) return {};
    DeletionState state{true, false};
    // The latest entry of the deletion log decides; without one, a document
    // row kept with its deleted flag was only deleted, a missing row is gone
    // for good.
    const LONG loggedType = IsFolderType(type) ? LONG{vaultdb::kObjectItemFolder} : type;
    vaultdb::Statement& logged = Prepared(kDeletedEntry,
                                          "SELECT destroyed FROM deleted_objects WHERE object_id = ? AND "
                                          "(object_type = ? OR (? = 3 AND object_type IN (1, 2, 3))) "
                                          "ORDER BY id DESC LIMIT 1");
    const vaultdb::ResetAtScopeEnd loggedDone(logged);
    logged.BindInt32(1, id);
    logged.BindInt32(2, loggedType);
    logged.BindInt32(3, loggedType);
    if (NextRow(database_, logged)) {
        state.destroyed = logged.ColumnInt32(0) != 0;
        return state;
    }
    if (type == vaultdb::kObjectItem || type == vaultdb::kObjectFile) {
        vaultdb::Statement& row =
            Prepared(kDocumentDeleted, "SELECT deleted FROM documents WHERE id = ? AND doc_type = ?");
        const vaultdb::ResetAtScopeEnd rowDone(row);
        row.BindInt32(1, id);
        row.BindInt32(2, type);
        state.destroyed = !NextRow(database_, row);
    } else {
        state.destroyed = true;
    }
    return state;
}

}  // namespace tavrosk
