// The explorer's batch refresh of changed items, beside the item manager's
// own refresh of the same items: a generated vault, a logged-in item manager
// and the explorer's cache of every item with its part file; then a tenth
// of the items re-read through RunBatchListRefresh (fetched, merged into the
// cache, the changes presented to a receiver that counts) and through
// BatchRefreshTrees alone (the floor). See README.md.
#include "explorer/data/batch_refresh.h"
#include "explorer/data/cache.h"
#include "explorer/data/item_path_iterator.h"
#include "explorer/data/refresh.h"
#include "explorer/data/vault_node.h"

#include "bellquist/enums.h"
#include "bellquist/item_interfaces.h"
#include "bellquist/manager_interfaces.h"
#include "com/ccom_ptr.h"
#include "com/runtime.h"
#include "com/safearray.h"
#include "vaultadmin/vault_creation.h"
#include "winapi/path_mapping.h"

#include "fresh_state_root.h"
#include "generated_vault.h"
#include "item_count_argument.h"
#include "item_list.h"
#include "item_manager_session.h"
#include "side_by_side_report.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace BellquistLib;

namespace {

namespace fs = std::filesystem;

constexpr char16_t kVault[] = u"Bench";
constexpr int kChangedEvery = 10;  // the refreshed items: every tenth

int gItems = 10000;
fs::path gFolder;      // the machine's state root, made for this run
bool gFailed = false;  // a case reported an error: the run fails

// The vault's node logged in with a new item manager, and its cache with
// every folder listed and every item's tree loaded, as the explorer leaves
// them after browsing the whole vault.
struct Session {
    vaultadmin::CreatedVault vault;
    CComPtr<IItmManager2> manager;
    RefPtr<CVaultNode> node;
    CCache* cache = nullptr;                 // Not owned: the node's.
    std::vector<RefPtr<CCacheObj>> changed;  // the cached items refreshed
};
Session* gSession = nullptr;

// The node and its cache as the vault list and the attach leave them.
bool Attach(Session& session, LONG rootFolderId) {
    const std::u16string viewPath = winapi::FromPosixPath((gFolder / "view").string());
    session.node = new CVaultNode(session.vault.viewId, session.vault.vaultId, kVault, viewPath + u"\\");
    if (FAILED(session.node->SetCache(std::make_unique<CCache>(session.node.get())))) return ReportFailure("the cache");
    session.cache = session.node->mpoGetCache();
    if (FAILED(session.node->mhBeginAttach(session.manager))) return ReportFailure("the attach");
    CComPtr<IItmObject> root;
    root.Attach(session.node->CreateItemsRootFolder(rootFolderId));
    if (!root || FAILED(session.node->mhSetRootObject(root, rootFolderId)) || FAILED(session.node->mhEndAttach()))
        return ReportFailure("the root folder");
    return true;
}

// The folder's objects listed into the cache, as the explorer expands it.
bool List(Session& session, const RefPtr<CCacheObj>& folder) {
    IItmObject* listed = folder->moInner->mpoItem;
    listed->AddRef();
    SAFEARRAY* items = nullptr;
    const HRESULT hr = session.manager->EnumItemFolder(&listed, &items);
    listed->Release();
    const bool added = SUCCEEDED(hr) && SUCCEEDED(session.cache->mhAddObjects(items));
    SafeArrayDestroy(items);
    folder->moInner->mbEnumerated = 1;
    return added || ReportFailure("listing a folder", hr);
}

// Every folder listed, then every item's tree loaded in one fetch.
bool FillCache(Session& session, LONG rootFolderId) {
    RefPtr<CCacheObj> root;
    if (!session.cache->mbFindObject(CacheObjKey{ItmObjectType_Vault, rootFolderId, -1}, root) || !List(session, root))
        return ReportFailure("the cached root");
    std::vector<RefPtr<CCacheObj>> shelves;
    session.cache->GetObjectsInFolder(rootFolderId, shelves);
    std::vector<RefPtr<CCacheObj>> items;
    for (const RefPtr<CCacheObj>& shelf : shelves) {
        if (shelf->moInner->meType != ItmObjectType_ItemFolder || !List(session, shelf)) continue;
        std::vector<RefPtr<CCacheObj>> listed;
        session.cache->GetObjectsInFolder(shelf->moInner->mlID, listed);
        for (const RefPtr<CCacheObj>& item : listed)
            if (item->moInner->meType == ItmObjectType_Item) items.push_back(item);
    }
    if (items.size() != static_cast<size_t>(gItems)) {
        std::fprintf(stderr, "the cache lists %zu items, not %d\n", items.size(), gItems);
        return false;
    }
    std::vector<IItmObject*> objects;
    for (const RefPtr<CCacheObj>& item : items) objects.push_back(item->moInner->mpoItem);
    SAFEARRAY* input = ItemList(objects);
    SAFEARRAY* trees = nullptr;
    HRESULT hr = session.manager->BatchGetTrees(input, 0, 0, &trees, nullptr);
    SafeArrayDestroy(input);
    if (SUCCEEDED(hr)) hr = session.cache->mhAddTrees(trees, true, nullptr);
    SafeArrayDestroy(trees);
    if (FAILED(hr)) return ReportFailure("loading the items' trees", hr);
    for (size_t i = 0; i < items.size(); i += kChangedEvery) {
        if (!items[i]->moInner->mbComplete) return ReportFailure("a loaded item still incomplete");
        session.changed.push_back(items[i]);
    }
    return true;
}

// A vault of `gItems` items in item folders "\<items>\Shelf NNNNN\", each
// linked dynamically to its part file.
bool StartSession(Session& session) {
    if (!StartItemManagerServers() || !CreateGeneratedVault(gFolder, kVault, gItems, {}, session.vault)) return false;
    LONG rootFolderId = 0;
    return LogInItemManager({kVault, session.vault.vaultId, session.vault.viewId, gFolder / "view"}, session.manager,
                            rootFolderId) &&
           Attach(session, rootFolderId) && FillCache(session, rootFolderId);
}

void EndSession(Session& session) {
    session.changed.clear();
    session.cache = nullptr;
    session.node = nullptr;  // and its cache
    if (session.manager) session.manager->LogOut();
    session = Session{};
    StopItemManagerServers();
}

// A receiver that counts what it is told, as a view's would take it.
class CountingReceiver final : public RefreshNs::RefreshItemI {
public:
    LONG mbBeginObject(const ItemPathIterator&) override { return 1; }
    void mvEndObject(const ItemPathIterator&, BYTE) override {}
    HRESULT mhChildAdded(const ItemPathIterator&) override { return ++changes_, S_OK; }
    HRESULT mhChildRemoved(const ItemPathIterator&) override { return ++changes_, S_OK; }
    HRESULT mhChildrenChanged(const ItemPathIterator&, LONG) override { return ++changes_, S_OK; }
    void mvVaultReset(const WCHAR*) override {}
    void mvMarkAllDirty() override { ++dirty_; }
    void mvFinish() override { delete this; }

    int changes_ = 0;
    int dirty_ = 0;
};

void SkipWithError(benchmark::State& state, const char* what, HRESULT hr) {
    char text[120];
    std::snprintf(text, sizeof text, "%s failed: 0x%08x", what, static_cast<unsigned>(hr));
    state.SkipWithError(text);
    gFailed = true;
}

// The changed items re-read through the batch refresher: fetched with their
// cached files, merged into the cache, presented to the receiver.
void BatchRefresherBenchmark(benchmark::State& state) {
    int changes = 0;
    for (auto _ : state) {
        auto* counting = new CountingReceiver;
        RefreshNs::RefreshItemPtr receiver(counting);
        const HRESULT hr = RefreshNs::RunBatchListRefresh(gSession->cache, gSession->changed, receiver.get());
        if (FAILED(hr) || counting->dirty_ != 1) {
            SkipWithError(state, "RunBatchListRefresh", hr);
            break;
        }
        changes += counting->changes_;
    }
    // Nothing changed in the vault between rounds: nothing to present.
    if (changes != 0) {
        state.SkipWithError("the receiver was told of changes the vault did not make");
        gFailed = true;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(gSession->changed.size()));
}

// The floor: the item manager's own refresh of the same items, one level.
void ItemManagerBenchmark(benchmark::State& state) {
    std::vector<IItmObject*> objects;
    for (const RefPtr<CCacheObj>& item : gSession->changed) objects.push_back(item->moInner->mpoItem);
    SAFEARRAY* input = ItemList(objects);
    for (auto _ : state) {
        SAFEARRAY* fetched = nullptr;
        SAFEARRAY* deleted = nullptr;
        const HRESULT hr = gSession->manager->BatchRefreshTrees(input, 1, &fetched, &deleted);
        // Each item and its part file.
        const bool complete = ItemCount(fetched) == 2 * gSession->changed.size();
        SafeArrayDestroy(fetched);
        SafeArrayDestroy(deleted);
        if (FAILED(hr) || !complete) {
            SkipWithError(state, "BatchRefreshTrees", FAILED(hr) ? hr : E_FAIL);
            break;
        }
    }
    SafeArrayDestroy(input);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(gSession->changed.size()));
}

void PrintSideBySide(const SideBySideReporter& reporter) {
    const double* floor = nullptr;
    const double* refresher = nullptr;
    for (const auto& c : reporter.Cases()) {
        if (c.name.starts_with("Refresh/floor")) floor = &c.figures.time;
        if (c.name.starts_with("Refresh/batch-refresher")) refresher = &c.figures.time;
    }
    if (!floor || !refresher) return;
    std::printf("\nSide by side (per round, %zu of %d cached items)\n", gSession->changed.size(), gItems);
    std::printf("  batch refresher %10.1f ms\n  floor           %10.1f ms\n  ratio           %10.2fx\n", *refresher,
                *floor, *refresher / *floor);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!TakeItemCountArgument(argc, argv, gItems)) return 2;

    // A fresh machine: registry, vault, view and cache live below this root.
    gFolder = MakeFreshStateRoot("batch-refresh-bench");
    if (gFolder.empty()) return 1;

    Session session;
    gSession = &session;
    if (StartSession(session)) {
        const std::string size =
            "/changed:" + std::to_string(session.changed.size()) + "/cached:" + std::to_string(gItems);
        benchmark::RegisterBenchmark(("Refresh/batch-refresher" + size).c_str(), BatchRefresherBenchmark)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Refresh/floor" + size).c_str(), ItemManagerBenchmark)
            ->Unit(benchmark::kMillisecond);
        SideBySideReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        PrintSideBySide(reporter);
    } else {
        gFailed = true;
    }
    benchmark::Shutdown();
    EndSession(session);

    std::error_code ignored;
    fs::remove_all(gFolder, ignored);
    return gFailed ? 1 : 0;
}
