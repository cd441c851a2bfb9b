// The statements of the client library's set-based reads (VaultReader's
// Load... calls, vault_object_sets.cpp): a tree of folders by one recursive
// query, then its folders, the items in them, their links with the files
// they link, and the items and BOMs they link, each object with its lock and
// version time: one statement for each over the whole set. The sets are
// passed in temporary tables of the connection, made once for it (before the
// caller's transaction where it can be: a rollback would take them away, and
// with them the statements the connection keeps compiled over them) and
// filled and emptied inside the caller's transaction. The benchmark
// bench/browse_benchmark.cpp runs these texts too.
//
// The columns of a document row (TAVROSK_DOCUMENT_COLUMNS), in this order:
//   0 id, 1 folder, 2 name, 3 folder's vault path, 4 object flags, 5 linked
//   file name, 6 alternate name, 7 domain, 8 state id, 9 state name, 10 latest
//   version, 11 cut-list flag, 12 created time, 13 lock's user (null: not
//   checked out), 14 its name, 15 its view GUID, 16 its locked path, 17 the
//   latest version's time (null: none);
// an item's row adds 18 whether it has links and 19 the latest version of
// its dynamically linked live file (null: none).
#pragma once

namespace tavrosk::tree_sql {

// The tables the sets are passed in: ids, a tree of folders with each
// one's level below the folder it was reached from, the items whose links
// are read.
#define TAVROSK_SCRATCH_IDS "CREATE TEMP TABLE IF NOT EXISTS fetch_ids (id INTEGER PRIMARY KEY)"
#define TAVROSK_SCRATCH_FOLDERS \
    "CREATE TEMP TABLE IF NOT EXISTS fetch_folders (id INTEGER PRIMARY KEY, level INTEGER NOT NULL)"
#define TAVROSK_SCRATCH_ITEMS "CREATE TEMP TABLE IF NOT EXISTS fetch_items (id INTEGER PRIMARY KEY)"
inline constexpr char kScratchTables[] = TAVROSK_SCRATCH_IDS ";" TAVROSK_SCRATCH_FOLDERS ";" TAVROSK_SCRATCH_ITEMS;
// The same one by one, each a statement of its own.
inline constexpr const char* kScratchTable[] = {TAVROSK_SCRATCH_IDS, TAVROSK_SCRATCH_FOLDERS, TAVROSK_SCRATCH_ITEMS};
#undef TAVROSK_SCRATCH_IDS
#undef TAVROSK_SCRATCH_FOLDERS
#undef TAVROSK_SCRATCH_ITEMS
inline constexpr char kClearIds[] = "DELETE FROM fetch_ids";
inline constexpr char kInsertId[] = "INSERT INTO fetch_ids (id) VALUES (?)";
inline constexpr char kClearFolders[] = "DELETE FROM fetch_folders";
inline constexpr char kClearItems[] = "DELETE FROM fetch_items";
inline constexpr char kInsertItem[] = "INSERT INTO fetch_items (id) VALUES (?)";

// The folders fetch_ids names and those below them, down to ?1 levels; the
// folder count bounds the walk, should parents ever form a ring.
inline constexpr char kFolderTree[] =
    "INSERT INTO fetch_folders (id, level) WITH RECURSIVE tree (id, level) AS ("
    "SELECT f.id, 0 FROM fetch_ids r JOIN folders f ON f.id = r.id UNION "
    "SELECT f.id, t.level + 1 FROM tree t JOIN folders f ON f.parent_id = t.id "
    "WHERE t.level < ?1 AND t.level < (SELECT COUNT(*) FROM folders)) "
    "SELECT id, MIN(level) FROM tree GROUP BY id";

// The tree's folders: id, parent, name, vault path, created time, whether it
// has sub-folders or live items, level; each parent's sub-folders by path.
inline constexpr char kTreeFolders[] =
    "SELECT f.id, f.parent_id, f.name, f.vault_path, f.created_utc, "
    "EXISTS (SELECT 1 FROM folders c WHERE c.parent_id = f.id) OR EXISTS (SELECT 1 FROM documents c WHERE "
    "c.folder_id = f.id AND c.doc_type = 4 AND c.deleted = 0), t.level "
    "FROM fetch_folders t JOIN folders f ON f.id = t.id ORDER BY f.parent_id, f.path_key";

#define TAVROSK_DOCUMENT_COLUMNS                                                                                \
    "d.id, d.folder_id, d.name, f.vault_path, d.object_flags, d.linked_file_name, d.alternate_name, d.domain, " \
    "d.state_id, s.name, d.latest_version, d.is_cutlist, d.created_utc, l.user_id, u.name, l.view_guid, "       \
    "l.locked_path, v.modified_utc"
#define TAVROSK_ITEM_HAS_LINKS \
    "EXISTS (SELECT 1 FROM links h WHERE h.parent_id = d.id AND h.link_operation NOT IN (3, 4))"
#define TAVROSK_ITEM_DYNAMIC_VERSION                                                                         \
    "(SELECT c.latest_version FROM links h JOIN documents c ON c.id = h.child_id AND c.doc_type = 6 AND "    \
    "c.deleted = 0 JOIN folders cf ON cf.id = c.folder_id WHERE h.parent_id = d.id AND h.link_type = 1 AND " \
    "h.child_type = 6 AND h.link_operation NOT IN (3, 4))"
#define TAVROSK_ITEM_COLUMNS TAVROSK_DOCUMENT_COLUMNS ", " TAVROSK_ITEM_HAS_LINKS ", " TAVROSK_ITEM_DYNAMIC_VERSION
#define TAVROSK_DOCUMENT_JOINS(join)                                                     \
    " " join                                                                             \
    " folders f ON f.id = d.folder_id LEFT JOIN workflow_states s ON s.id = d.state_id " \
    "LEFT JOIN locks l ON l.document_id = d.id LEFT JOIN users u ON u.id = l.user_id "   \
    "LEFT JOIN document_versions v ON v.document_id = d.id AND v.version = d.latest_version"
// The items whose links are read, as "p": those of the tree's folders less
// than ?1 - 1 levels below where it was reached from, or those of
// fetch_items.
#define TAVROSK_TREE_LINKING                                                                                 \
    " FROM fetch_folders t JOIN documents p ON p.folder_id = t.id AND p.doc_type = 4 AND p.deleted = 0 AND " \
    "t.level + 1 < ?1"
#define TAVROSK_LISTED_LINKING " FROM fetch_items p"
// Their links that are links still (not pending removal), each with the
// live file it links when it links one (document columns, null otherwise)
// and the configuration it asks for when the file has it (null otherwise):
// parent, link id, child type, id and configuration, link type, attached
// version and that version's time (null: none, or the file's latest version,
// whose time is the file's own column), the file's columns from column 8
// (kLinkFileColumn), its configuration's name last.
#define TAVROSK_LINKS(linking) \
    "SELECT k.parent_id, k.id, k.child_type, k.child_id, k.child_config_id, k.link_type, k.attached_version, "     \
    "av.modified_utc, " TAVROSK_DOCUMENT_COLUMNS ", c.name" linking                                                \
    " JOIN links k ON k.parent_id = p.id AND k.link_operation NOT IN (3, 4) "                                      \
    "LEFT JOIN documents d ON d.id = k.child_id AND k.child_type = 6 AND d.doc_type = 6 AND d.deleted = 0"         \
    TAVROSK_DOCUMENT_JOINS("LEFT JOIN")                                                                            \
    " LEFT JOIN document_versions av ON av.document_id = k.child_id AND av.version = k.attached_version AND "      \
    "(d.id IS NULL OR k.attached_version <> d.latest_version)"                                                     \
    " LEFT JOIN configurations c ON c.id = k.child_config_id AND c.document_id = d.id"
// The live items they link (item columns) and the BOMs (id, folder, name,
// folder's vault path, latest version, configuration), once per link.
#define TAVROSK_LINKED_ITEMS(linking)                                                              \
    "SELECT " TAVROSK_ITEM_COLUMNS linking                                                         \
    " JOIN links k ON k.parent_id = p.id AND k.link_operation NOT IN (3, 4) AND k.child_type = 4 " \
    "JOIN documents d ON d.id = k.child_id AND d.doc_type = 4 AND d.deleted = 0" TAVROSK_DOCUMENT_JOINS("JOIN")
#define TAVROSK_LINKED_BOMS(linking)                                                               \
    "SELECT b.id, b.folder_id, b.name, f.vault_path, b.latest_version, b.configuration_id" linking \
    " JOIN links k ON k.parent_id = p.id AND k.link_operation NOT IN (3, 4) AND k.child_type = 7 " \
    "JOIN boms b ON b.id = k.child_id JOIN documents d ON d.id = b.document_id AND d.deleted = 0 " \
    "LEFT JOIN folders f ON f.id = b.folder_id"

// The live items of the tree's folders less than ?1 levels below where it
// was reached from, by folder and name: item columns, then the level. An
// item whose links are read (less than ?1 - 1 levels below) has null for
// its own columns: they follow from its links.
inline constexpr char kTreeItems[] =
    "SELECT " TAVROSK_DOCUMENT_COLUMNS ", CASE WHEN t.level + 1 < ?1 THEN NULL ELSE " TAVROSK_ITEM_HAS_LINKS
    " END, CASE WHEN t.level + 1 < ?1 THEN NULL ELSE " TAVROSK_ITEM_DYNAMIC_VERSION
    " END, t.level FROM fetch_folders t JOIN documents d ON d.folder_id = t.id AND d.doc_type = 4 AND "
    "d.deleted = 0" TAVROSK_DOCUMENT_JOINS("JOIN") " WHERE t.level < ?1 ORDER BY d.folder_id, d.name_key";

// The links and what they link, of the tree's items (?1 as for kTreeItems)
// and of the items in fetch_items.
inline constexpr char kTreeLinks[] = TAVROSK_LINKS(TAVROSK_TREE_LINKING);
inline constexpr char kTreeLinkedItems[] = TAVROSK_LINKED_ITEMS(TAVROSK_TREE_LINKING);
inline constexpr char kTreeLinkedBoms[] = TAVROSK_LINKED_BOMS(TAVROSK_TREE_LINKING);
inline constexpr char kItemLinks[] = TAVROSK_LINKS(TAVROSK_LISTED_LINKING);
inline constexpr char kLinkedItems[] = TAVROSK_LINKED_ITEMS(TAVROSK_LISTED_LINKING);
inline constexpr char kLinkedBoms[] = TAVROSK_LINKED_BOMS(TAVROSK_LISTED_LINKING);

// Live items (item columns) and files (document columns) by the ids in
// fetch_ids.
inline constexpr char kItemsById[] = "SELECT " TAVROSK_ITEM_COLUMNS
                                     " FROM fetch_ids r JOIN documents d ON d.id = r.id AND d.doc_type = 4 AND "
                                     "d.deleted = 0" TAVROSK_DOCUMENT_JOINS("JOIN");
inline constexpr char kFilesById[] = "SELECT " TAVROSK_DOCUMENT_COLUMNS
                                     " FROM fetch_ids r JOIN documents d ON d.id = r.id AND d.doc_type = 6 AND "
                                     "d.deleted = 0" TAVROSK_DOCUMENT_JOINS("JOIN");

#undef TAVROSK_LINKED_BOMS
#undef TAVROSK_LINKED_ITEMS
#undef TAVROSK_LINKS
#undef TAVROSK_LISTED_LINKING
#undef TAVROSK_TREE_LINKING
#undef TAVROSK_ITEM_COLUMNS
#undef TAVROSK_ITEM_DYNAMIC_VERSION
#undef TAVROSK_ITEM_HAS_LINKS
#undef TAVROSK_DOCUMENT_JOINS
#undef TAVROSK_DOCUMENT_COLUMNS

// The columns of a row: a document's, an item's own after them, a link's
// file after the link's.
inline constexpr int kDocumentColumns = 18;
inline constexpr int kItemHasLinksColumn = 18;
inline constexpr int kItemDynamicVersionColumn = 19;
inline constexpr int kItemColumns = 20;
inline constexpr int kLinkFileColumn = 8;

}  // namespace tavrosk::tree_sql
