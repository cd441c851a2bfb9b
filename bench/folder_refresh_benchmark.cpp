// The refresh of an item folder shown in the item-folder view after items
// were added to it from outside (the admin tool), beside a fresh open of a
// folder holding as many items: for each count of `--items` (1,000 and
// 10,000 by default) the vault event's refresh of the folder (its cached
// items and the folder itself through the batch list refresher, the view's
// receiver adding a row for each new item) and the view's open of a folder
// of that many items. See README.md.
#include "explorer/views/item_folder_view.h"
#include "explorer/views/placeholder_record.h"

#include "explorer/document/halvaran_doc.h"
#include "explorer/document/report_record.h"

#include "explorer/data/batch_refresh.h"
#include "explorer/data/cache.h"
#include "explorer/data/refresh.h"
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
#include "ui/toolkit/report/report_control.h"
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
#include "winapi/text.h"

// The admin library's own writers of folders and documents (its src/).
#include "vault_folders.h"
#include "vault_sql.h"

#include "fresh_state_root.h"
#include "generated_vault.h"
#include "item_count_argument.h"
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

std::vector<int> gCounts{1000, 10000};
fs::path gFolder;      // the machine's state root, made for this run
bool gFailed = false;  // a case reported an error: the run fails
int gFolders = 0;      // folders made so far: each round's own is new

std::u16string Numbered(const std::string& prefix, int number) {
    char text[24];
    std::snprintf(text, sizeof text, "%05d", number);
    return winapi::ToUtf16(prefix + text);
}

// Adds `count` items "<prefix>NNNNN" (names are unique in the vault) to the item folder `folderPath` (made
// when missing) in one transaction, as an import does; returns the folder's
// id.
int32_t AddItems(const std::u16string& folderPath, const std::string& prefix, int count) {
    std::unique_ptr<vaultdb::Database> database = vaultadmin::OpenRegisteredVault(kVault);
    vaultdb::Transaction transaction(*database);
    if (FAILED(transaction.Begin())) throw vaultadmin::AdminError("cannot begin the vault's transaction");
    vaultadmin::VaultSql sql(*database);
    const int32_t admin =
        *sql.QueryInt("SELECT id FROM users WHERE name_key = ?", {vaultdb::FoldKey(vaultadmin::kAdminUserName)});
    const int32_t folder = vaultadmin::EnsureVaultFolder(sql, folderPath, admin);
    for (int number = 1; number <= count; ++number) {
        const double now = vaultadmin::NowUtcDate();
        const std::u16string name = Numbered(prefix, number) + u".<item>";
        const int32_t item = sql.Insert(
            "INSERT INTO documents (folder_id, name, name_key, doc_type, latest_version, created_by, created_utc) "
            "VALUES (?, ?, ?, 4, 1, ?, ?) RETURNING id",
            {int64_t(folder), name, vaultdb::FoldKey(name), int64_t(admin), now});
        sql.Run("INSERT INTO items (document_id, item_number, item_name) VALUES (?, ?, ?)",
                {int64_t(item), Numbered(prefix, number), std::u16string(u"Part")});
        sql.Run(
            "INSERT INTO document_versions (document_id, version, modified_utc, comment, user_id) "
            "VALUES (?, 1, ?, 'Item version', ?)",
            {int64_t(item), now, int64_t(admin)});
    }
    if (FAILED(transaction.Commit())) throw vaultadmin::AdminError("cannot commit the vault");
    return folder;
}

// The cached items of one folder, as the program's vault event picks them.
class ItemsInFolder : public CCache::GetItemsComparatorI {
public:
    explicit ItemsInFolder(LONG folderId) : folderId_(folderId) {}
    LONG mlMatches(const RefPtr<CCacheObj>& occurrence) override {
        return occurrence && occurrence->moInner && occurrence->moInner->meType == ItmObjectType_Item &&
                       occurrence->mlGetParentProjectID() == folderId_
                   ? 1
                   : 0;
    }

private:
    LONG folderId_;
};

std::u16string FreshFolderName(int count) { return u"Fresh " + winapi::ToUtf16(std::to_string(count)); }

struct Session {
    vaultadmin::CreatedVault vault;
    CComPtr<IItmManager2> manager;
    LONG rootFolderId = 0;
    RefPtr<CVaultManager> vaults;
    std::unique_ptr<CHalvaranDoc> document;
    RefPtr<CVaultNode> node;
    CFrameWnd* frame = nullptr;  // deletes itself with its window
    CItemFolderView* view = nullptr;
    CXTPReportControl* control = nullptr;
    // Made anew for each round (untimed).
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
    session.frame = new CFrameWnd;
    if (!session.frame->Create(nullptr, u"bench", WS_OVERLAPPEDWINDOW, RECT{0, 0, 400, 800}))
        return ReportFailure("the frame");
    CCreateContext context;
    context.m_pCurrentDoc = session.document.get();
    session.view = new CItemFolderView;
    if (!session.view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 800}, session.frame,
                              AFX_IDW_PANE_FIRST, &context))
        return ReportFailure("the view");
    session.view->SendMessage(WM_INITIALUPDATE);
    session.frame->ShowWindow(SW_SHOW);
    session.control = session.view->mpoGetReportControl();
    return session.control || ReportFailure("the view's control");
}

// The node attached anew, the root listed; the tree shows the vault's row
// and under it the row of `folder`, not opened.
bool PrepareRound(Session& session, const std::u16string& folder) {
    session.row = nullptr;
    session.control->ResetContent();
    session.cache = nullptr;
    RefPtr<CCacheObj> root = AttachAndListRoot(*session.node, session.manager, session.rootFolderId);
    if (!root) return false;
    session.cache = session.node->mpoGetCache();

    std::vector<RefPtr<CCacheObj>> children;
    session.cache->mvGetChildren(*root->moInner, children);
    RefPtr<CCacheObj> folderObject;
    for (RefPtr<CCacheObj>& child : children)
        if (child->moInner->meType == ItmObjectType_ItemFolder && child->moInner->moName == folder)
            folderObject = child;
    CItemFolderView& view = *session.view;
    CReportRecord* vaultRow = view.mpoAddNodeRecord(nullptr, RefPtr<CTreeNode>(new CTreeNode(std::move(root))));
    if (!vaultRow || !folderObject) return ReportFailure("the folder's row");
    vaultRow->GetChilds()->RemoveAll();
    session.row = view.mpoAddNodeRecord(vaultRow, RefPtr<CTreeNode>(new CTreeNode(std::move(folderObject))));
    vaultRow->SetExpanded(TRUE);
    session.control->Populate();
    ui::PumpWaitingMessages();
    return gbHasPlaceholderChild(session.row) || ReportFailure("the row's placeholder");
}

void SkipWithError(benchmark::State& state, const char* what) {
    state.SkipWithError(what);
    gFailed = true;
}

// The rows under the opened row; -1 when it is not open.
int ShownChildren(Session& session) {
    CXTPReportRow* row = session.control->GetRows()->Find(session.row);
    return row && row->IsExpanded() ? row->GetChilds()->GetCount() : -1;
}

// The view's open of a folder of `count` items (mhLoadChildRows, as the
// user's open runs it): the peer of the refresh.
void OpenFolderBenchmark(benchmark::State& state, int count) {
    for (auto _ : state) {
        state.PauseTiming();
        const bool prepared = PrepareRound(*gSession, FreshFolderName(count));
        state.ResumeTiming();
        if (!prepared) {
            SkipWithError(state, "preparing the round");
            break;
        }
        const HRESULT hr = gSession->view->mhLoadChildRows(gSession->row);
        ui::PumpWaitingMessages();
        if (FAILED(hr) || ShownChildren(*gSession) != count) {
            SkipWithError(state, "opening the folder");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

// Before each round (untimed) a new folder with one item is opened and
// selected in the view, then `count` items are added to it in the vault. The
// round is what the program's vault event for the folder runs: its cached
// items and the folder refreshed through the batch list refresher, the
// view's receiver adding the new rows and populating once.
void RefreshAfterAdditionsBenchmark(benchmark::State& state, int count) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string name = "Added " + std::to_string(++gFolders);
        LONG folderId = 0;
        bool prepared = false;
        try {
            const std::string tag = std::to_string(gFolders) + "-";
            folderId = AddItems(u"\\<items>\\" + winapi::ToUtf16(name) + u"\\", "FIRST-" + tag, 1);
            prepared = PrepareRound(*gSession, winapi::ToUtf16(name)) &&
                       SUCCEEDED(gSession->view->mhLoadChildRows(gSession->row)) && ShownChildren(*gSession) == 1;
            if (prepared) {
                gSession->control->SetFocusedRow(gSession->control->GetRows()->Find(gSession->row), FALSE);
                ui::PumpWaitingMessages();
                AddItems(u"\\<items>\\" + winapi::ToUtf16(name) + u"\\", "NEW-" + tag, count);
            }
        } catch (const std::exception& error) {
            std::fprintf(stderr, "adding the items: %s\n", error.what());
            prepared = false;
        }
        state.ResumeTiming();
        if (!prepared) {
            SkipWithError(state, "preparing the round");
            break;
        }
        CCache& cache = *gSession->cache;
        ItemsInFolder sameProject(folderId);
        std::vector<RefPtr<CCacheObj>> objects;
        cache.GetItems(sameProject, objects);
        RefPtr<CCacheObj> folder;
        if (cache.mbFindObject({ItmObjectType_ItemFolder, folderId, -1}, folder)) objects.push_back(folder);
        RefreshNs::RefreshItemI* receiver = nullptr;
        const int shown = gSession->view->Refresh(0, &cache, &receiver);
        const HRESULT hr = RefreshNs::RunBatchListRefresh(&cache, objects, shown == 1 ? receiver : nullptr);
        if (shown == 1) receiver->mvFinish();
        ui::PumpWaitingMessages();
        if (shown != 1 || FAILED(hr) || ShownChildren(*gSession) != count + 1) {
            SkipWithError(state, "the refresh");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

void PrintSideBySide(const SideBySideReporter& reporter) {
    std::printf("\nSide by side (per round)\n");
    const SideBySideReporter::Figures* first = nullptr;
    int firstCount = 0;
    for (int count : gCounts) {
        const std::string size = "/items:" + std::to_string(count);
        const SideBySideReporter::Figures* refresh = reporter.Find("Refresh/after-additions" + size);
        const SideBySideReporter::Figures* open = reporter.Find("Open/fresh-folder" + size);
        if (!refresh || !open) continue;
        std::printf("  %6d items: refresh %9.1f ms   fresh open %9.1f ms   ratio %5.2f", count, refresh->time,
                    open->time, refresh->time / open->time);
        if (first)
            std::printf("   refresh grew %.1fx for %.1fx the items", refresh->time / first->time,
                        static_cast<double>(count) / firstCount);
        std::printf("\n");
        if (!first) {
            first = refresh;
            firstCount = count;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!TakeItemCountsArgument(argc, argv, gCounts)) return 2;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int appArgc = 1;
    static char appName[] = "folder_refresh_benchmark";
    static char* appArgv[] = {appName, nullptr};
    ui::Application application(appArgc, appArgv);

    gFolder = MakeFreshStateRoot("folder-refresh-bench");
    if (gFolder.empty()) return 1;

    Session session;
    gSession = &session;
    bool started = StartItemManagerServers() && CreateGeneratedVault(gFolder, kVault, 0, {}, session.vault);
    if (started) {
        try {
            for (int count : gCounts)
                AddItems(u"\\<items>\\" + FreshFolderName(count) + u"\\", "ITM-" + std::to_string(count) + "-", count);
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
        for (int count : gCounts) {
            const std::string size = "/items:" + std::to_string(count);
            // Interleaved: each refresh beside its peer.
            benchmark::RegisterBenchmark(("Refresh/after-additions" + size).c_str(), RefreshAfterAdditionsBenchmark,
                                         count)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Open/fresh-folder" + size).c_str(), OpenFolderBenchmark, count)
                ->Unit(benchmark::kMillisecond);
        }
        SideBySideReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        PrintSideBySide(reporter);
        if (reporter.AnyFailed()) gFailed = true;
    } else {
        gFailed = true;
    }
    benchmark::Shutdown();
    session.row = nullptr;
    if (session.control) session.control->ResetContent();
    if (session.frame) session.frame->DestroyWindow();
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
