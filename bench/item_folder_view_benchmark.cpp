// Opening rows of the item-folder view, beside the item manager's own fetch
// of the same rows: a folder of `--items` items (10,000 by default) listed
// into the explorer's cache and shown as rows of the real view in a window
// (offscreen), also as the user's choice of the row followed by its open;
// and an assembly whose 100 linked items are fetched one level and shown
// under its row. Each round starts from a cache and a tree that have never
// seen the rows (the first open of a row). See README.md.
#include "explorer/views/item_folder_view.h"
#include "explorer/views/placeholder_record.h"

#include "explorer/document/report_record.h"

#include "explorer/document/halvaran_doc.h"

#include "explorer/data/cache.h"
#include "explorer/data/tree_node.h"
#include "explorer/data/vault_manager.h"
#include "explorer/data/vault_node.h"

#include "bellquist/enums.h"
#include "bellquist/item_interfaces.h"
#include "bellquist/manager_interfaces.h"
#include "com/ccom_ptr.h"
#include "com/safearray.h"
#include "ui/application.h"
#include "ui/framework/create_context.h"
#include "ui/framework/frame_wnd.h"
#include "ui/message_queue.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/toolkit/report/report_columns.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_record.h"
#include "ui/toolkit/report/report_record_item.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/window_functions.h"
#include "ui/window_styles.h"
#include "vaultadmin/admin_error.h"
#include "vaultadmin/vault_creation.h"
#include "vaultadmin/vault_opening.h"
#include "vaultdb/schema.h"
#include "vaultdb/transaction.h"
#include "winapi/path_mapping.h"
#include "winapi/text.h"

// The admin library's own writers of folders and documents (its src/).
#include "document_rows.h"
#include "vault_folders.h"
#include "vault_sql.h"

#include "fresh_state_root.h"
#include "generated_vault.h"
#include "held_heap.h"
#include "item_count_argument.h"
#include "item_list.h"
#include "item_manager_session.h"
#include "side_by_side_report.h"
#include "vault_node_round.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace BellquistLib;

namespace {

namespace fs = std::filesystem;

constexpr char16_t kVault[] = u"Bench";
constexpr int kAssemblyLinks = 100;

int gItems = 10000;
fs::path gFolder;      // the machine's state root, made for this run
bool gFailed = false;  // a case reported an error: the run fails

std::u16string Numbered(const char* prefix, int number, const char* suffix) {
    char text[48];
    std::snprintf(text, sizeof text, "%s%05d%s", prefix, number, suffix);
    return winapi::ToUtf16(text);
}

// "\<items>\Big\" with `gItems` items ITM-NNNNN, each linked dynamically to
// its part file, and "\<items>\Assemblies\ASM-00001" listing the first 100
// of them as its BOM, in one transaction.
void FillVault(vaultdb::Database& database) {
    vaultdb::Transaction transaction(database);
    if (FAILED(transaction.Begin())) throw vaultadmin::AdminError("cannot begin the vault's transaction");
    vaultadmin::VaultSql sql(database);
    const int32_t admin =
        *sql.QueryInt("SELECT id FROM users WHERE name_key = ?", {vaultdb::FoldKey(vaultadmin::kAdminUserName)});
    const int32_t parts = vaultadmin::EnsureVaultFolder(sql, u"\\Projects\\Parts\\", admin);
    const int32_t big = vaultadmin::EnsureVaultFolder(sql, u"\\<items>\\Big\\", admin);
    const int32_t assemblies = vaultadmin::EnsureVaultFolder(sql, u"\\<items>\\Assemblies\\", admin);
    auto addItem = [&](int32_t folder, const std::u16string& number) {
        const double now = vaultadmin::NowUtcDate();
        const std::u16string name = number + u".<item>";
        const int32_t item = sql.Insert(
            "INSERT INTO documents (folder_id, name, name_key, doc_type, latest_version, created_by, created_utc) "
            "VALUES (?, ?, ?, 4, 1, ?, ?) RETURNING id",
            {int64_t(folder), name, vaultdb::FoldKey(name), int64_t(admin), now});
        sql.Run("INSERT INTO items (document_id, item_number, item_name) VALUES (?, ?, ?)",
                {int64_t(item), number, std::u16string(u"Part")});
        sql.Run(
            "INSERT INTO document_versions (document_id, version, modified_utc, comment, user_id) "
            "VALUES (?, 1, ?, 'Item version', ?)",
            {int64_t(item), now, int64_t(admin)});
        return item;
    };
    std::vector<int32_t> listed;
    for (int number = 1; number <= gItems; ++number) {
        const int32_t item = addItem(big, Numbered("ITM-", number, ""));
        const int32_t file = vaultadmin::InsertFileDocument(sql, parts, Numbered("P-", number, ".zvkprt"), admin);
        sql.Run(
            "INSERT INTO document_versions (document_id, version, modified_utc, comment, user_id) "
            "VALUES (?, 1, ?, 'Initial version', ?)",
            {int64_t(file), vaultadmin::NowUtcDate(), int64_t(admin)});
        sql.Run("UPDATE documents SET latest_version = 1 WHERE id = ?", {int64_t(file)});
        sql.Run(
            "INSERT INTO links (parent_id, child_type, child_id, link_type, attached_version) VALUES (?, 6, ?, ?, 1)",
            {int64_t(item), int64_t(file), int64_t(vaultdb::kLinkDynamic)});
        if (static_cast<int>(listed.size()) < kAssemblyLinks) listed.push_back(item);
    }
    const int32_t assembly = addItem(assemblies, u"ASM-00001");
    for (int32_t item : listed)
        sql.Run(
            "INSERT INTO links (parent_id, child_type, child_id, link_type, attached_version) VALUES (?, 4, ?, ?, 1)",
            {int64_t(assembly), int64_t(item), int64_t(vaultdb::kLinkBom)});
    if (FAILED(transaction.Commit())) throw vaultadmin::AdminError("cannot commit the vault");
}

// The frame and the item-folder view in it, with the control's window.
struct ViewWindow {
    CFrameWnd* frame = nullptr;  // deletes itself with its window
    CItemFolderView* view = nullptr;
    CXTPReportControl* control = nullptr;
};

struct Session {
    vaultadmin::CreatedVault vault;
    CComPtr<IItmManager2> manager;
    LONG rootFolderId = 0;
    // The machine's vault list and the frame's document over it, which the
    // view loads its rows through.
    RefPtr<CVaultManager> vaults;
    std::unique_ptr<CHalvaranDoc> document;
    RefPtr<CVaultNode> node;
    ViewWindow window;
    // Made anew for each round (untimed): the node's cache with the root
    // listed, and the tree's row of the folder or assembly to open.
    CCache* cache = nullptr;       // Not owned: the node's.
    CReportRecord* row = nullptr;  // Not owned: the view's.
};
Session* gSession = nullptr;

bool MakeView(Session& session) {
    session.vaults = new CVaultManager;
    session.vaults->LoadVaults();
    session.node = session.vaults->FindVaultNode(session.vault.viewId);
    if (!session.node) return ReportFailure("the vault in the vault list");
    session.document = std::make_unique<CHalvaranDoc>();
    session.document->m_bAutoDelete = FALSE;
    session.document->moVaultManager = session.vaults;
    session.document->mvSetCurrentVault(session.vault.viewId);
    ViewWindow& window = session.window;
    window.frame = new CFrameWnd;
    if (!window.frame->Create(nullptr, u"bench", WS_OVERLAPPEDWINDOW, RECT{0, 0, 400, 800}))
        return ReportFailure("the frame");
    CCreateContext context;
    context.m_pCurrentDoc = session.document.get();
    window.view = new CItemFolderView;
    if (!window.view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 800}, window.frame,
                             AFX_IDW_PANE_FIRST, &context))
        return ReportFailure("the view");
    window.view->SendMessage(WM_INITIALUPDATE);
    window.frame->ShowWindow(SW_SHOW);
    window.control = window.view->mpoGetReportControl();
    return window.control || ReportFailure("the view's control");
}

RefPtr<CCacheObj> Child(CCache& cache, const RefPtr<CCacheObj>& parent, LONG type, const std::u16string& name) {
    std::vector<RefPtr<CCacheObj>> children;
    cache.mvGetChildren(*parent->moInner, children);
    for (RefPtr<CCacheObj>& child : children)
        if (child->moInner->meType == type && child->moInner->moName == name) return child;
    return nullptr;
}

// The node attached anew (a reset puts its cache back to the root alone),
// the root listed; the tree shows the vault's row and under it the row of
// `folder` (and, with `assembly`, the assembly's row under it), not opened.
bool PrepareRound(Session& session, const char16_t* folder, const char16_t* assembly) {
    session.row = nullptr;
    session.window.control->ResetContent();
    session.cache = nullptr;
    RefPtr<CCacheObj> root = AttachAndListRoot(*session.node, session.manager, session.rootFolderId);
    if (!root) return false;
    session.cache = session.node->mpoGetCache();

    CItemFolderView& view = *session.window.view;
    CReportRecord* vaultRow = view.mpoAddNodeRecord(nullptr, RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>(root))));
    RefPtr<CCacheObj> folderObject = Child(*session.cache, root, ItmObjectType_ItemFolder, folder);
    if (!vaultRow || !folderObject) return ReportFailure("the folder's row");
    vaultRow->GetChilds()->RemoveAll();
    session.row = view.mpoAddNodeRecord(vaultRow, RefPtr<CTreeNode>(new CTreeNode(std::move(folderObject))));
    vaultRow->SetExpanded(TRUE);
    if (assembly) {
        // The assembly's folder opened (untimed), the assembly's row under it.
        if (FAILED(view.mhLoadChildRows(session.row))) return ReportFailure("the assemblies' folder");
        session.row = nullptr;
        CXTPReportRecords* children = vaultRow->GetChilds()->GetAt(0)->GetChilds();
        for (int index = 0; index < children->GetCount(); ++index) {
            auto* child = DYNAMIC_DOWNCAST(CReportRecord, children->GetAt(index));
            if (child && child->moNode &&
                child->moNode->moCacheObj->moInner->moName == std::u16string(assembly) + u".<item>")
                session.row = child;
        }
        if (!session.row) return ReportFailure("the assembly's row");
    }
    session.window.control->Populate();
    ui::PumpWaitingMessages();
    return gbHasPlaceholderChild(session.row) || ReportFailure("the row's placeholder");
}

void SkipWithError(benchmark::State& state, const char* what, HRESULT hr) {
    char text[120];
    std::snprintf(text, sizeof text, "%s failed: 0x%08x", what, static_cast<unsigned>(hr));
    state.SkipWithError(text);
    gFailed = true;
}

// The rows under the opened row, checked against what was fetched.
int ShownChildren(Session& session) {
    CXTPReportRow* row = session.window.control->GetRows()->Find(session.row);
    return row && row->IsExpanded() ? row->GetChilds()->GetCount() : -1;
}

// The view's whole open of the folder's row (mhLoadChildRows, as the user's
// open runs it): the document's listing through the item manager, the cache
// taking it, a row for each item and one population of the control (the
// window told once).
void OpenFolderBenchmark(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const bool prepared = PrepareRound(*gSession, u"Big", nullptr);
        state.ResumeTiming();
        if (!prepared) {
            SkipWithError(state, "preparing the round", E_FAIL);
            break;
        }
        const HRESULT hr = gSession->window.view->mhLoadChildRows(gSession->row);
        ui::PumpWaitingMessages();
        if (FAILED(hr) || ShownChildren(*gSession) != gItems) {
            SkipWithError(state, "opening the folder", FAILED(hr) ? hr : E_FAIL);
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(gItems));
}

// What the open of the folder's row leaves held, its rows shown: the heap
// held after the open less the heap held before it (HeldHeapBytes), per
// item, beside the rows' own text - each row's caption in UTF-16, the least
// a row can hold. The time is the open's, as in OpenFolderBenchmark.
void FolderMemoryBenchmark(benchmark::State& state) {
    size_t held = 0;
    size_t text = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool prepared = PrepareRound(*gSession, u"Big", nullptr);
        const size_t before = HeldHeapBytes();
        state.ResumeTiming();
        if (!prepared) {
            SkipWithError(state, "preparing the round", E_FAIL);
            break;
        }
        const HRESULT hr = gSession->window.view->mhLoadChildRows(gSession->row);
        ui::PumpWaitingMessages();
        state.PauseTiming();
        const size_t after = HeldHeapBytes();
        held = after > before ? after - before : 0;
        if (FAILED(hr) || ShownChildren(*gSession) != gItems) {
            SkipWithError(state, "opening the folder", FAILED(hr) ? hr : E_FAIL);
            break;
        }
        CXTPReportRows* rows = gSession->window.control->GetRows()->Find(gSession->row)->GetChilds();
        CXTPReportColumn* column = gSession->window.control->GetColumns()->GetAt(0);
        text = 0;
        for (int index = 0; index < rows->GetCount(); ++index) {
            CXTPReportRecord* record = rows->GetAt(index)->GetRecord();
            for (int item = 0; item < record->GetItemCount(); ++item)
                text += static_cast<size_t>(record->GetItem(item)->GetCaption(column).GetLength()) * sizeof(char16_t);
        }
        state.ResumeTiming();
    }
    state.counters["held_bytes_per_item"] = static_cast<double>(held) / gItems;
    state.counters["text_bytes_per_item"] = static_cast<double>(text) / gItems;
}

// The user's choice of the folder's row, then its open, as the user's click
// and open reach the view (NM_CLICK, then the row's expand): the click has
// the folder's items loaded for the action pane, the open shows them as rows
// under the row. The folder is listed once for both. Its peer, with
// `listAgain`, has the open list the folder once more, as the view did
// before it took what the click loaded: the folder's listed mark is taken
// back between the two (untimed).
void SelectAndOpenFolder(benchmark::State& state, bool listAgain) {
    for (auto _ : state) {
        state.PauseTiming();
        const bool prepared = PrepareRound(*gSession, u"Big", nullptr);
        state.ResumeTiming();
        if (!prepared) {
            SkipWithError(state, "preparing the round", E_FAIL);
            break;
        }
        CXTPReportControl& control = *gSession->window.control;
        gSession->window.view->mvSelectRow(control.GetRows()->Find(gSession->row));
        ui::PumpWaitingMessages();
        if (listAgain) {
            state.PauseTiming();
            gSession->row->moNode->moCacheObj->moInner->mbEnumerated = 0;
            state.ResumeTiming();
        }
        CXTPReportRow* row = control.GetRows()->Find(gSession->row);
        if (row) row->SetExpanded(TRUE);
        ui::PumpWaitingMessages();
        if (!row || ShownChildren(*gSession) != gItems) {
            SkipWithError(state, "choosing and opening the folder", E_FAIL);
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(gItems));
}

void SelectAndOpenFolderBenchmark(benchmark::State& state) { SelectAndOpenFolder(state, false); }
void SelectAndOpenListingAgainBenchmark(benchmark::State& state) { SelectAndOpenFolder(state, true); }

// The view's open of the assembly's row: its tree fetched one level through
// the document, taken into the cache under it, a row for each linked item,
// one population.
void OpenAssemblyBenchmark(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const bool prepared = PrepareRound(*gSession, u"Assemblies", u"ASM-00001");
        state.ResumeTiming();
        if (!prepared) {
            SkipWithError(state, "preparing the round", E_FAIL);
            break;
        }
        const HRESULT hr = gSession->window.view->mhLoadChildRows(gSession->row);
        ui::PumpWaitingMessages();
        if (FAILED(hr) || ShownChildren(*gSession) != kAssemblyLinks) {
            SkipWithError(state, "opening the assembly", FAILED(hr) ? hr : E_FAIL);
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kAssemblyLinks);
}

// The peers: the item manager's own fetch of the same rows, alone.
void FetchFolderBenchmark(benchmark::State& state) {
    if (!PrepareRound(*gSession, u"Big", nullptr)) {
        SkipWithError(state, "preparing", E_FAIL);
        return;
    }
    IItmObject* listed = gSession->row->moNode->moCacheObj->moInner->mpoItem;
    for (auto _ : state) {
        SAFEARRAY* items = nullptr;
        const HRESULT hr = gSession->manager->EnumItemFolder(&listed, &items);
        const ULONG count = ItemCount(items);
        SafeArrayDestroy(items);
        if (FAILED(hr) || count != static_cast<ULONG>(gItems)) {
            SkipWithError(state, "EnumItemFolder", FAILED(hr) ? hr : E_FAIL);
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(gItems));
}

void FetchAssemblyBenchmark(benchmark::State& state) {
    if (!PrepareRound(*gSession, u"Assemblies", u"ASM-00001")) {
        SkipWithError(state, "preparing", E_FAIL);
        return;
    }
    SAFEARRAY* input = ItemList(std::vector<IItmObject*>{gSession->row->moNode->moCacheObj->moInner->mpoItem});
    for (auto _ : state) {
        SAFEARRAY* trees = nullptr;
        const HRESULT hr = gSession->manager->BatchGetTrees(input, Bgtf_Recursive, 0, &trees, nullptr);
        const ULONG count = ItemCount(trees);
        SafeArrayDestroy(trees);
        // The assembly and the items it lists.
        if (FAILED(hr) || count < static_cast<ULONG>(kAssemblyLinks)) {
            SkipWithError(state, "BatchGetTrees", FAILED(hr) ? hr : E_FAIL);
            break;
        }
    }
    SafeArrayDestroy(input);
    state.SetItemsProcessed(state.iterations() * kAssemblyLinks);
}

void PrintSideBySide(const SideBySideReporter& reporter) {
    struct Pair {
        const char* what;
        const char* view;
        const char* fetch;
    };
    const Pair pairs[] = {{"folder", "Open/folder/view", "Open/folder/item-manager"},
                          {"choose and open", "SelectAndOpen/folder/view", "Open/folder/item-manager"},
                          {"assembly", "Open/assembly/view", "Open/assembly/item-manager"}};
    std::printf("\nSide by side (per open; the view's figure includes the item manager's fetch)\n");
    for (const Pair& pair : pairs) {
        const double* view = nullptr;
        const double* fetch = nullptr;
        for (const auto& c : reporter.Cases()) {
            if (c.name.starts_with(pair.view)) view = &c.figures.time;
            if (c.name.starts_with(pair.fetch)) fetch = &c.figures.time;
        }
        if (!view || !fetch) continue;
        std::printf("  %-15s view %9.1f ms   item manager %9.1f ms   the view adds %9.1f ms\n", pair.what, *view,
                    *fetch, *view - *fetch);
    }
    for (const auto& c : reporter.Cases()) {
        if (!c.name.starts_with("Memory/folder/view")) continue;
        const double held = c.figures.counters.at("held_bytes_per_item");
        const double text = c.figures.counters.at("text_bytes_per_item");
        std::printf(
            "\nHeld after the folder's open, per item: %.0f bytes (%.1f MiB for %d items); the rows' own "
            "text %.0f bytes: %.0fx\n",
            held, held * gItems / (1024.0 * 1024.0), gItems, text, text > 0 ? held / text : 0.0);
    }
    const double* once = nullptr;
    const double* again = nullptr;
    for (const auto& c : reporter.Cases()) {
        if (c.name.starts_with("SelectAndOpen/folder/view")) once = &c.figures.time;
        if (c.name.starts_with("SelectAndOpen/folder/listing-again")) again = &c.figures.time;
    }
    if (once && again)
        std::printf("  choose and open: listed once %9.1f ms, listed again by the open %9.1f ms (%.2fx)\n", *once,
                    *again, *again / *once);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!TakeItemCountArgument(argc, argv, gItems)) return 2;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int appArgc = 1;
    static char appName[] = "item_folder_view_benchmark";
    static char* appArgv[] = {appName, nullptr};
    ui::Application application(appArgc, appArgv);

    // A fresh machine: registry, vault and view live below this root.
    gFolder = MakeFreshStateRoot("item-folder-view-bench");
    if (gFolder.empty()) return 1;

    Session session;
    gSession = &session;
    bool started = StartItemManagerServers() && CreateGeneratedVault(gFolder, kVault, 0, {}, session.vault);
    if (started) {
        try {
            FillVault(*vaultadmin::OpenRegisteredVault(kVault));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "filling the vault: %s\n", error.what());
            started = false;
        }
    }
    started = started &&
              LogInItemManager({kVault, session.vault.vaultId, session.vault.viewId, gFolder / "view"}, session.manager,
                               session.rootFolderId) &&
              MakeView(session);
    if (started) {
        const std::string size = "/items:" + std::to_string(gItems);
        const std::string links = "/links:" + std::to_string(kAssemblyLinks);
        benchmark::RegisterBenchmark(("Open/folder/view" + size).c_str(), OpenFolderBenchmark)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Open/folder/item-manager" + size).c_str(), FetchFolderBenchmark)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Memory/folder/view" + size).c_str(), FolderMemoryBenchmark)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark(("SelectAndOpen/folder/view" + size).c_str(), SelectAndOpenFolderBenchmark)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("SelectAndOpen/folder/listing-again" + size).c_str(),
                                     SelectAndOpenListingAgainBenchmark)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Open/assembly/view" + links).c_str(), OpenAssemblyBenchmark)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Open/assembly/item-manager" + links).c_str(), FetchAssemblyBenchmark)
            ->Unit(benchmark::kMillisecond);
        SideBySideReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        PrintSideBySide(reporter);
    } else {
        gFailed = true;
    }
    benchmark::Shutdown();
    session.row = nullptr;
    if (session.window.control) session.window.control->ResetContent();
    if (session.window.frame) session.window.frame->DestroyWindow();
    session.cache = nullptr;
    if (session.document) session.document->moVaultManager = nullptr;
    session.document.reset();
    session.node = nullptr;
    session.vaults = nullptr;
    if (session.manager) session.manager->LogOut();
    session.manager = nullptr;
    StopItemManagerServers();

    std::error_code ignored;
    fs::remove_all(gFolder, ignored);
    return gFailed ? 1 : 0;
}
