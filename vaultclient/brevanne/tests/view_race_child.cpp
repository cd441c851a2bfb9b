// One vault user's work in a view folder, in a process of its own, for the
// test of two users of one view folder at once.
//
//   view_race_child <database> <view folder> <user> <password> <mode> <item>:<folder> <file>...
//
// Logs in through the vault object as the user in the view (the GUID the
// test uses). Mode "edit:<rounds>": each round checks the item out (the
// vault's batch get), writes "<round> <file>" into each file's local copy
// (the view-relative paths given) and checks the item in (the unlock plan
// and run the unlock command works). Mode "get:<stop file>": gets the latest
// version of the item (the batch get, no callback) again and again until
// the stop file exists. Exits 0 when every call answered S_OK.
#include "unlock_plan.h"
#include "unlock_run.h"

#include "brevanne/api/interfaces.h"
#include "com/ccom_ptr.h"
#include "com/record_info.h"
#include "com/safearray.h"
#include "oxnvault/ids.h"
#include "oxnvault/interfaces.h"
#include "oxnvault/selection.h"
#include "oxnvault/type_library.h"
#include "oxnvault/vault_object.h"
#include "vennacle/sp_mgr.h"
#include "vennacle/sp_query.h"
#include "winapi/guid_text.h"
#include "winapi/text.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace OxnVaultLib;

constexpr GUID kViewGuid = com::MakeGuid("6A1B7C00-1111-4222-8333-944455556666");

// A batch get of the item with `flags` and no callback: the run's result.
HRESULT GetItem(IOxnVault11& vault, LONG item, LONG folder, LONG flags) {
    CComPtr<IDispatch> utility;
    if (HRESULT hr = vault.CreateUtility(kUtilityBatchGet, &utility); FAILED(hr)) return hr;
    CComQIPtr<IOxnBatchGet> get(utility.GetInterfacePtr());
    if (!get) return E_NOINTERFACE;
    IRecordInfo* info = nullptr;
    if (HRESULT hr = GetRecordInfoFromGuids(LIBID_OxnVaultLib, 5, 23, 9, OxnSelection::kRecordGuid, &info); FAILED(hr))
        return hr;
    SAFEARRAY* selection = SafeArrayCreateVectorEx(VT_RECORD, 0, 1, info);
    info->Release();
    if (!selection) return E_OUTOFMEMORY;
    OxnSelection* record = nullptr;
    SafeArrayAccessData(selection, reinterpret_cast<void**>(&record));
    *record = OxnSelection{item, folder};
    SafeArrayUnaccessData(selection);
    HRESULT hr = get->AddSelection(&vault, selection);
    SafeArrayDestroy(selection);
    if (hr != S_OK) return hr;
    if ((hr = get->BuildTree(0, flags)) != S_OK) return hr;
    return get->Run(0, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr,
                     "usage: view_race_child <database> <view> <user> <password> <mode> <item>:<folder> "
                     "<file>...\n");
        return 2;
    }
    const std::filesystem::path view = argv[2];
    const std::string mode = argv[5];
    LONG item = 0, folder = 0;
    if (std::sscanf(argv[6], "%d:%d", &item, &folder) != 2) return 2;
    oxnvault::VaultObjectLogin login;
    login.databaseFile = argv[1];
    login.viewPath = winapi::ToUtf16(view.string());
    login.userName = winapi::ToUtf16(argv[3]);
    login.password = winapi::ToUtf16(argv[4]);
    login.viewGuid = kViewGuid;
    login.computer = u"WS-7";
    OxnVaultLib::RegisterRecords();
    CComPtr<IOxnVault11> vault;
    if (oxnvault::OpenVaultObject(login, &vault) != S_OK) return 3;

    if (mode.starts_with("get:")) {
        const std::filesystem::path stop = mode.substr(4);
        while (!std::filesystem::exists(stop))
            if (const HRESULT hr = GetItem(*vault, item, folder, kTreeGetLatest); hr != S_OK) {
                std::fprintf(stderr, "get: 0x%08x\n", static_cast<unsigned>(hr));
                return 4;
            }
        return 0;
    }
    if (!mode.starts_with("edit:")) return 2;
    const int rounds = std::stoi(mode.substr(5));

    // The check-in works on the session's own connection, as the unlock
    // command started with the vault object does.
    CComQIPtr<BrevanneLib::IUnlockOpDb> provider(vault.GetInterfacePtr());
    SpMgr* given = nullptr;
    if (!provider || provider->GetConnection(&given) != S_OK || !given) return 3;
    SpMgrPtr connection(given);
    vaultdb::Database& database = *connection->mpoGetDatabase();
    brevanne::UnlockWorker worker;
    {
        const std::u16string name = winapi::ToUtf16(argv[3]);
        vennacle::SpQuery user(database, "SELECT id FROM users WHERE name = ?");
        user.Bind(std::u16string_view(name));
        if (!user.Next()) return 3;
        worker.userId = user.Int(0);
    }
    worker.viewGuidText = winapi::GuidToString(kViewGuid);
    worker.viewPath = login.viewPath;
    const std::u16string comment = u"edited";

    for (int round = 1; round <= rounds; ++round) {
        if (const HRESULT hr = GetItem(*vault, item, folder, kTreeCheckOut); hr != S_OK) {
            std::fprintf(stderr, "check-out %d: 0x%08x\n", round, static_cast<unsigned>(hr));
            return 5;
        }
        for (int i = 7; i < argc; ++i) std::ofstream(view / argv[i], std::ios::trunc) << round << " " << argv[i];
        const std::vector<brevanne::PlannedGroup> plan = brevanne::ReadUnlockPlan(database, worker, {{item, folder}});
        brevanne::UnlockRun run(database, worker, false, comment, nullptr);
        if (const HRESULT hr = run.Run(plan); hr != S_OK) {
            std::fprintf(stderr, "check-in %d: 0x%08x\n", round, static_cast<unsigned>(hr));
            return 6;
        }
    }
    return 0;
}
