// Browsing a generated vault through the item manager, as the explorer does:
// the servers registered on a fresh machine and created by class id, a
// login, then the whole tree fetched (from the root item folder alone; with
// the items shown into a cache file that is absent or present) and
// refreshed. See README.md.
#include "bellquist/enums.h"
#include "bellquist/item_interfaces.h"
#include "bellquist/manager_interfaces.h"
#include "bellquist/records.h"
#include "com/ccom_ptr.h"
#include "com/runtime.h"
#include "com/safearray.h"
#include "itemstore/cache_location.h"
#include "vaultadmin/vault_creation.h"
#include "winapi/path_mapping.h"

#include "fresh_state_root.h"
#include "generated_vault.h"
#include "item_count_argument.h"
#include "item_list.h"
#include "item_manager_session.h"
#include "side_by_side_report.h"
#include "tree_queries.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace BellquistLib;

namespace {

namespace fs = std::filesystem;

// The vault of a session of `items` items: "Bench<items>".
std::u16string VaultName(int items) {
    const std::string count = std::to_string(items);
    return u"Bench" + std::u16string(count.begin(), count.end());
}
constexpr int kDrawingEvery = 3;  // a static drawing besides the part file
// A session's items in item folders "\<items>\Group NN\Shelf NN\" (kItemsPerShelf to
// a shelf), each linked dynamically to its part file, every third statically
// to a drawing too, every 25th checked out in the view.
constexpr GeneratedVaultShape kVaultShape{
    .shelvesInGroups = true, .drawingEvery = kDrawingEvery, .checkedOutEvery = 25};

fs::path gFolder;      // the machine's state root, made for this run
bool gFailed = false;  // a benchmark reported an error: the run fails

// --- The session --------------------------------------------------------------------

struct Session {
    int items = 0;    // in the generated vault
    fs::path folder;  // its server and view folders ("server", "view")
    vaultadmin::CreatedVault vault;
    CComPtr<IItmManager2> manager;
    CComPtr<IItmObject> root;
    std::vector<CComPtr<IItmObject>> shown;  // the root and the items in their folders
    size_t treeObjects = 0;                  // what a fetch of the whole tree returns
    int32_t rootFolderId = 0;
    fs::path cacheFile;
};

// The item manager logged in, and the root item folder made by it.
bool LogIn(Session& session) {
    LONG rootFolderId = 0;
    const std::u16string vault = VaultName(session.items);
    if (!LogInItemManager({vault.c_str(), session.vault.vaultId, session.vault.viewId, session.folder / "view"},
                          session.manager, rootFolderId))
        return false;
    session.rootFolderId = rootFolderId;
    ItmObjectData record{};
    record.meObjectType = ItmObjectType_ItemFolder;
    record.mlObjectID = rootFolderId;
    record.mlConfigID = -1;
    record.mbIsUpToDate = 1;
    CComPtr<IUnknown> created;
    const HRESULT hr = session.manager->CoCreateItem(&record, &created);
    if (FAILED(hr)) return ReportFailure("CoCreateItem of the root item folder", hr);
    session.root = CComQIPtr<IItmObject>(created);
    return session.root != nullptr || ReportFailure("the root item folder's IItmObject");
}

// The whole tree below the root, once, untimed: the items shown in their
// folders, which the cases give the fetch.
bool ListTree(Session& session) {
    SAFEARRAY* input = ItemList(std::vector{session.root});
    SAFEARRAY* objects = nullptr;
    SAFEARRAY* deleted = nullptr;
    HRESULT hr = session.manager->BatchGetTrees(input, Bgtf_Recursive, 0, &objects, &deleted);
    SafeArrayDestroy(input);
    SafeArrayDestroy(deleted);
    if (FAILED(hr)) return ReportFailure("listing the tree", hr);
    session.treeObjects = ItemCount(objects);
    session.shown.push_back(session.root);
    VARIANT* values = nullptr;
    SafeArrayAccessData(objects, reinterpret_cast<void**>(&values));
    for (ULONG i = 0; i < ItemCount(objects); ++i) {
        CComQIPtr<IItmObject> object(values[i].pdispVal);
        ItmObjectType type{}, parentType{};
        object->get_Type(&type);
        object->get_ParentType(&parentType);
        if (type == ItmObjectType_Item && parentType == ItmObjectType_ItemFolder) session.shown.push_back(object);
    }
    SafeArrayUnaccessData(objects);
    SafeArrayDestroy(objects);
    if (session.shown.size() != static_cast<size_t>(session.items) + 1) {
        std::fprintf(stderr, "the tree lists %zu items, not %d\n", session.shown.size() - 1, session.items);
        return false;
    }
    return true;
}

// A session on a new vault of `items` items; the servers started before.
bool StartSession(Session& session, int items) {
    session.items = items;
    session.folder = gFolder / ("vault-" + std::to_string(items));
    if (!CreateGeneratedVault(session.folder, VaultName(items).c_str(), items, kVaultShape, session.vault))
        return false;
    std::u16string cachePath;
    if (FAILED(ghItemCacheFilePath(session.vault.vaultId, cachePath))) return ReportFailure("the cache file's path");
    session.cacheFile = winapi::ToPosixPath(cachePath);
    return LogIn(session) && ListTree(session);
}

void EndSession(Session& session) {
    if (session.manager) session.manager->LogOut();
    session = Session{};
}

// --- The cases ----------------------------------------------------------------------

enum class Cache { Absent, Present };

// Ends the benchmark with an error (and false) unless the fetch succeeded
// and returned the whole tree.
bool Check(benchmark::State& state, const Session& session, HRESULT hr, SAFEARRAY* objects, const char* what) {
    char text[160];
    if (FAILED(hr)) {
        std::snprintf(text, sizeof text, "%s failed: 0x%08x", what, static_cast<unsigned>(hr));
    } else if (ItemCount(objects) != session.treeObjects) {
        std::snprintf(text, sizeof text, "%s returned %u objects, not %zu", what, ItemCount(objects),
                      session.treeObjects);
    } else {
        return true;
    }
    state.SkipWithError(text);
    gFailed = true;
    return false;
}

// A fetch of the root folder and the items, storing them in the cache: the
// cache file removed before each round (cold) or left from the one before
// (warm; the first round runs untimed to make it).
void GetTreesBenchmark(benchmark::State& state, Session* session, Cache cache) {
    std::error_code ignored;
    SAFEARRAY* input = ItemList(session->shown);
    auto fetch = [&](const char* what) {
        SAFEARRAY* objects = nullptr;
        SAFEARRAY* deleted = nullptr;
        const HRESULT hr =
            session->manager->BatchGetTrees(input, Bgtf_Recursive | Bgtf_UpdateFileCache, 0, &objects, &deleted);
        const bool ok = Check(state, *session, hr, objects, what);
        SafeArrayDestroy(objects);
        SafeArrayDestroy(deleted);
        return ok;
    };
    fs::remove(session->cacheFile, ignored);
    if (cache == Cache::Present && !fetch("the first fetch")) return;
    for (auto _ : state) {
        if (cache == Cache::Absent) {
            state.PauseTiming();
            fs::remove(session->cacheFile, ignored);
            state.ResumeTiming();
        }
        if (!fetch("BatchGetTrees")) break;
    }
    SafeArrayDestroy(input);
    state.SetItemsProcessed(state.iterations() * session->items);
    state.counters["cache_bytes"] = static_cast<double>(fs::file_size(session->cacheFile, ignored));
}

// The whole tree from the root folder alone: no item is given, so the
// cache is neither read nor written.
void RootFolderBenchmark(benchmark::State& state, Session* session) {
    SAFEARRAY* input = ItemList(std::vector{session->root});
    for (auto _ : state) {
        SAFEARRAY* objects = nullptr;
        SAFEARRAY* deleted = nullptr;
        const HRESULT hr = session->manager->BatchGetTrees(input, Bgtf_Recursive, 0, &objects, &deleted);
        const bool ok = Check(state, *session, hr, objects, "BatchGetTrees of the root folder");
        SafeArrayDestroy(objects);
        SafeArrayDestroy(deleted);
        if (!ok) break;
    }
    SafeArrayDestroy(input);
    state.SetItemsProcessed(state.iterations() * session->items);
}

// The refresh of the root folder and the items, their cached trees sent
// along (the cache written once, untimed).
void RefreshTreesBenchmark(benchmark::State& state, Session* session) {
    SAFEARRAY* input = ItemList(session->shown);
    SAFEARRAY* objects = nullptr;
    SAFEARRAY* deleted = nullptr;
    HRESULT hr = session->manager->BatchGetTrees(input, Bgtf_Recursive | Bgtf_UpdateFileCache, 0, &objects, &deleted);
    bool ok = Check(state, *session, hr, objects, "the fetch into the cache");
    SafeArrayDestroy(objects);
    SafeArrayDestroy(deleted);
    for (auto _ : state) {
        if (!ok) break;
        objects = deleted = nullptr;
        hr = session->manager->BatchRefreshTrees(input, 0, &objects, &deleted);
        ok = Check(state, *session, hr, objects, "BatchRefreshTrees");
        SafeArrayDestroy(objects);
        SafeArrayDestroy(deleted);
    }
    SafeArrayDestroy(input);
    state.SetItemsProcessed(state.iterations() * session->items);
}

// --- The client library's queries, straight on the vault's file ---------------------

// One prepared statement of SQLite's own interface; the database's failures
// end the case. Each column is read as the client library reads it: a
// number by its type, a text as UTF-16 in place (the vault's encoding, so
// SQLite converts nothing).
class SqlStatement {
public:
    SqlStatement(sqlite3* database, const char* sql) {
        if (sqlite3_prepare_v2(database, sql, -1, &statement_, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(database));
        for (int column = 0; column < sqlite3_column_count(statement_); ++column)
            columns_.push_back(KindOf(sqlite3_column_decltype(statement_, column)));
    }
    ~SqlStatement() { sqlite3_finalize(statement_); }
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    // Binds the ids and runs the statement, reading every column of every
    // row; the row count.
    template <class... Id>
    int Run(Id... ids) {
        sqlite3_reset(statement_);
        int index = 0;
        (sqlite3_bind_int(statement_, ++index, ids), ...);
        int rows = 0;
        for (int rc; (rc = sqlite3_step(statement_)) != SQLITE_DONE;) {
            if (rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errstr(rc));
            ++rows;
            for (int column = 0; column < static_cast<int>(columns_.size()); ++column) {
                switch (columns_[static_cast<size_t>(column)]) {
                case Kind::Integer:
                    benchmark::DoNotOptimize(sqlite3_column_int(statement_, column));
                    break;
                case Kind::Real:
                    benchmark::DoNotOptimize(sqlite3_column_double(statement_, column));
                    break;
                case Kind::Text:
                    benchmark::DoNotOptimize(sqlite3_column_text16(statement_, column));
                    benchmark::DoNotOptimize(sqlite3_column_bytes16(statement_, column));
                    break;
                }
            }
        }
        ++executed;
        return rows;
    }
    // The first column of each row.
    template <class... Id>
    std::vector<int> Ids(Id... ids) {
        sqlite3_reset(statement_);
        int index = 0;
        (sqlite3_bind_int(statement_, ++index, ids), ...);
        std::vector<int> found;
        for (int rc; (rc = sqlite3_step(statement_)) != SQLITE_DONE;) {
            if (rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errstr(rc));
            found.push_back(sqlite3_column_int(statement_, 0));
        }
        ++executed;
        return found;
    }

    static inline int64_t executed = 0;

private:
    enum class Kind { Integer, Real, Text };
    // By the column's declared type, with SQLite's rules of affinity; a
    // column of no table (EXISTS, CASE, a level) is a number.
    static Kind KindOf(const char* declared) {
        if (declared == nullptr) return Kind::Integer;
        std::string type(declared);
        std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::toupper(c); });
        if (type.find("INT") != std::string::npos) return Kind::Integer;
        if (type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
            type.find("TEXT") != std::string::npos)
            return Kind::Text;
        if (type.find("REAL") != std::string::npos || type.find("FLOA") != std::string::npos ||
            type.find("DOUB") != std::string::npos)
            return Kind::Real;
        return Kind::Text;
    }

    sqlite3_stmt* statement_ = nullptr;
    std::vector<Kind> columns_;
};

// The vault's database, opened read-only with SQLite's own interface.
struct SqlDatabase {
    sqlite3* handle = nullptr;
    explicit SqlDatabase(const fs::path& file) {
        // Without SQLite's mutex, as the library opens it: one thread uses it.
        if (sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the vault's database");
    }
    ~SqlDatabase() { sqlite3_close(handle); }
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;
    void Exec(const char* sql) {
        if (sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(handle));
    }
};

// The statements the client library runs for the fetch of the root folder
// and every item (vaultclient/tavrosk, vault_object_sets.cpp, with the texts
// of tree_queries.h), in its order: the tree of folders below the root by a
// recursive query into a temporary table, then the tree's folders, the items
// in them (each with its lock and version time), the items' links with the
// files they link (each with its lock and version time), and the items and
// BOMs they link. The input items are known by then, and so is every time.
// The records placed, as the library would return them.
size_t ClientQueries(SqlDatabase& database, int32_t rootFolder) {
    namespace sql = tavrosk::tree_sql;
    sqlite3* db = database.handle;
    database.Exec(sql::kScratchTables);
    SqlStatement clearIds(db, sql::kClearIds);
    SqlStatement insertId(db, sql::kInsertId);
    SqlStatement clearFolders(db, sql::kClearFolders);
    SqlStatement folderTree(db, sql::kFolderTree);
    SqlStatement treeFolders(db, sql::kTreeFolders);
    SqlStatement treeItems(db, sql::kTreeItems);
    SqlStatement treeLinks(db, sql::kTreeLinks);
    SqlStatement linkedItems(db, sql::kTreeLinkedItems);
    SqlStatement linkedBoms(db, sql::kTreeLinkedBoms);

    constexpr int kAllLevels = INT32_MAX;
    clearIds.Run();
    insertId.Run(rootFolder);
    clearFolders.Run();
    folderTree.Run(kAllLevels);
    size_t records = static_cast<size_t>(treeFolders.Run()) - 1;  // the root itself is an input
    records += static_cast<size_t>(treeItems.Run(kAllLevels));
    records += static_cast<size_t>(treeLinks.Run(kAllLevels));
    linkedItems.Run(kAllLevels);
    linkedBoms.Run(kAllLevels);
    return records;
}

// The same records in three joins: the folders below the root, the items in
// them with their lock and version time, the items' links with their files.
size_t JoinedQueries(SqlDatabase& database, int32_t rootFolder) {
    sqlite3* db = database.handle;
    database.Exec("CREATE TEMP TABLE IF NOT EXISTS fetch_folders (id INTEGER PRIMARY KEY); DELETE FROM fetch_folders");
    SqlStatement tree(db,
                      "INSERT INTO fetch_folders WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL "
                      "SELECT f.id FROM folders f JOIN tree t ON f.parent_id = t.id) SELECT id FROM tree");
    SqlStatement folders(db,
                         "SELECT f.id, f.parent_id, f.name, f.vault_path, f.created_utc FROM folders f "
                         "JOIN fetch_folders t ON t.id = f.id WHERE f.id <> ?1");
    SqlStatement items(db,
                       "SELECT d.id, d.folder_id, d.name, f.vault_path, d.object_flags, d.linked_file_name, "
                       "d.alternate_name, d.domain, d.state_id, s.name, d.latest_version, d.is_cutlist, "
                       "l.user_id, u.name, l.view_guid, l.locked_path, v.modified_utc FROM fetch_folders t "
                       "JOIN documents d ON d.folder_id = t.id AND d.doc_type = 4 AND d.deleted = 0 "
                       "JOIN folders f ON f.id = d.folder_id LEFT JOIN workflow_states s ON s.id = d.state_id "
                       "LEFT JOIN locks l ON l.document_id = d.id LEFT JOIN users u ON u.id = l.user_id "
                       "LEFT JOIN document_versions v ON v.document_id = d.id AND v.version = d.latest_version");
    SqlStatement links(db,
                       "SELECT k.parent_id, k.child_type, k.child_id, k.link_type, k.attached_version, c.name, "
                       "cf.vault_path, c.latest_version, c.object_flags, cl.user_id, cv.modified_utc "
                       "FROM fetch_folders t JOIN documents p ON p.folder_id = t.id AND p.doc_type = 4 AND "
                       "p.deleted = 0 JOIN links k ON k.parent_id = p.id AND k.link_operation NOT IN (3, 4) "
                       "JOIN documents c ON c.id = k.child_id AND c.deleted = 0 JOIN folders cf ON cf.id = "
                       "c.folder_id LEFT JOIN locks cl ON cl.document_id = c.id LEFT JOIN document_versions cv "
                       "ON cv.document_id = c.id AND cv.version = c.latest_version");
    tree.Run(rootFolder);
    return static_cast<size_t>(folders.Run(rootFolder)) + items.Run() + links.Run();
}

// What the walk below the root places for the generated vault: its group
// and shelf folders, every item, every item's part file and every third
// one's drawing.
size_t ExpectedRecords(int vaultItems) {
    const size_t items = static_cast<size_t>(vaultItems);
    const size_t shelves = (items + kItemsPerShelf - 1) / kItemsPerShelf;
    const size_t groups = (shelves + kShelvesPerGroup - 1) / kShelvesPerGroup;
    return groups + shelves + items + items + items / kDrawingEvery;
}

enum class Sql { ClientQueries, Joins };

// The queries in one read transaction, as the library runs them.
void SqlBenchmark(benchmark::State& state, Session* session, Sql kind) {
    try {
        SqlDatabase database(session->vault.databaseFile);
        SqlStatement::executed = 0;
        for (auto _ : state) {
            database.Exec("BEGIN");
            const size_t records = kind == Sql::ClientQueries ? ClientQueries(database, session->rootFolderId)
                                                              : JoinedQueries(database, session->rootFolderId);
            database.Exec("COMMIT");
            if (records != ExpectedRecords(session->items)) {
                char text[120];
                std::snprintf(text, sizeof text, "the queries placed %zu records, not %zu", records,
                              ExpectedRecords(session->items));
                state.SkipWithError(text);
                gFailed = true;
                return;
            }
        }
        state.counters["statements"] =
            benchmark::Counter(static_cast<double>(SqlStatement::executed), benchmark::Counter::kAvgIterations);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        gFailed = true;
    }
    state.SetItemsProcessed(state.iterations() * session->items);
}

// The size mark of a case registered for a vault of `items` items.
std::string SizeMark(int items) { return "/items:" + std::to_string(items); }

// Registers every case for `session`, each named with its vault's size.
void RegisterCases(Session* session) {
    const std::string size = SizeMark(session->items);
    auto add = [&](const char* name, auto&& run, auto... arguments) {
        benchmark::RegisterBenchmark((name + size).c_str(), run, session, arguments...)->Unit(benchmark::kMillisecond);
    };
    add("BatchGetTrees/RootFolder", RootFolderBenchmark);
    add("BatchGetTrees/ColdCache", GetTreesBenchmark, Cache::Absent);
    add("BatchGetTrees/WarmCache", GetTreesBenchmark, Cache::Present);
    add("BatchRefreshTrees/WarmCache", RefreshTreesBenchmark);
    add("VaultSql/ClientQueries", SqlBenchmark, Sql::ClientQueries);
    add("VaultSql/Joins", SqlBenchmark, Sql::Joins);
}

// The cases side by side (the fastest of their repetitions): each one's
// time per round beside the cold browse's of the same vault; and with
// vaults of several sizes, each case's growth from the smallest to the
// largest beside the client library's queries' growth, measured together.
void PrintSideBySide(const SideBySideReporter& reporter, const std::vector<int>& sizes) {
    // In the order of their names, whatever order the repetitions ran in.
    std::vector<SideBySideReporter::Case> cases = reporter.Cases();
    std::sort(cases.begin(), cases.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    std::printf("\nSide by side (per round; warm should be no slower than cold)\n");
    for (int items : sizes) {
        const std::string size = SizeMark(items);
        const SideBySideReporter::Figures* cold = reporter.Find("BatchGetTrees/ColdCache" + size);
        for (const auto& c : cases) {
            if (!c.name.ends_with(size)) continue;
            std::printf("  %-44s %10.1f ms", c.name.c_str(), c.figures.time);
            if (cold) std::printf("   %6.2fx cold", c.figures.time / cold->time);
            std::printf("\n");
        }
    }
    if (sizes.size() < 2) return;

    const int smallest = *std::min_element(sizes.begin(), sizes.end());
    const int largest = *std::max_element(sizes.begin(), sizes.end());
    const SideBySideReporter::Figures* floorFrom = reporter.Find("VaultSql/ClientQueries" + SizeMark(smallest));
    const SideBySideReporter::Figures* floorTo = reporter.Find("VaultSql/ClientQueries" + SizeMark(largest));
    std::printf("\nGrowth from %d to %d items (x%.1f the items; the floor: the client library's queries)\n", smallest,
                largest, static_cast<double>(largest) / smallest);
    for (const auto& c : cases) {
        if (!c.name.ends_with(SizeMark(smallest))) continue;
        const std::string kind = c.name.substr(0, c.name.size() - SizeMark(smallest).size());
        const SideBySideReporter::Figures* to = reporter.Find(kind + SizeMark(largest));
        if (!to) continue;
        const double growth = to->time / c.figures.time;
        std::printf("  %-32s %10.1f ms -> %10.1f ms   x%6.2f", kind.c_str(), c.figures.time, to->time, growth);
        if (floorFrom && floorTo)
            std::printf("   %5.2fx the floor's growth", growth / (floorTo->time / floorFrom->time));
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<int> sizes{10000};
    if (!TakeItemCountsArgument(argc, argv, sizes)) return 2;

    // A fresh machine: registry, vaults, views and caches live below this root.
    gFolder = MakeFreshStateRoot("browse-bench");
    if (gFolder.empty()) return 1;

    // A session for each size, all in this process, so that a growth is
    // measured in one run (--benchmark_enable_random_interleaving mixes
    // the sizes' repetitions).
    std::vector<std::unique_ptr<Session>> sessions;
    bool started = StartItemManagerServers();
    for (int items : sizes) {
        if (!started) break;
        sessions.push_back(std::make_unique<Session>());
        started = StartSession(*sessions.back(), items);
    }
    if (started) {
        for (const auto& session : sessions) RegisterCases(session.get());
        SideBySideReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        PrintSideBySide(reporter, sizes);
    } else {
        gFailed = true;
    }
    benchmark::Shutdown();
    for (const auto& session : sessions) EndSession(*session);
    sessions.clear();
    StopItemManagerServers();

    std::error_code ignored;
    fs::remove_all(gFolder, ignored);
    return gFailed ? 1 : 0;
}
