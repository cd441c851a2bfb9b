// An item generation killed half-way: started as the explorer starts one
// (the item operation made by class id over the registered tree and dialog
// components, its tree over the demo vault's gearbox assembly, whose rows
// reserve their item numbers, the dialog's proposal taken), then generated;
// at the step named by
// ITEMGEN_STOP_AT it writes "stopped at <step>" and kills itself, so that
// no clean-up of any kind runs.
//
//   killed_generation_child <view id> <view root path> <destination folder id>
//
// The machine (registry, registered servers and vault) is the parent's.
#include "castavy/dialog_script.h"
#include "castavy/ids.h"
#include "com/ccom_ptr.h"
#include "com/runnable.h"
#include "com/runtime.h"
#include "common/record_array.h"
#include "coravent/ids.h"
#include "coravent/interfaces.h"
#include "coravent/type_library.h"
#include "ui/message_box.h"
#include "ui_testing/scripted_prompter.h"
#include "ui_testing/ui_test.h"
#include "vaultadmin/demo_seeding.h"
#include "vaultadmin/vault_opening.h"
#include "vaultdb/database.h"
#include "vaultdb/statement.h"
#include "vennacle/sp_mgr.h"
#include "winapi/guid_text.h"
#include "winapi/step_hook.h"
#include "winapi/text.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace CoraventLib;

std::string gStopAt;

void StopAtTheChosenStep(std::string_view step) {
    if (step != gStopAt) return;
    std::printf("stopped at %s\n", gStopAt.c_str());
    std::fflush(stdout);
    std::raise(SIGKILL);
}

int Fail(const char* what, HRESULT hr) {
    std::fprintf(stderr, "killed_generation_child: %s failed (0x%08X)\n", what, static_cast<unsigned>(hr));
    return 1;
}

// The first column of the first row of `sql` (0 without a row).
LONG Number(vaultdb::Database& database, const std::string& sql, const std::u16string& text) {
    std::unique_ptr<vaultdb::Statement> row;
    if (FAILED(database.Prepare(sql, row))) return 0;
    row->BindText(1, text);
    return row->Step() == S_OK ? row->ColumnInt32(0) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Fail("the arguments", E_INVALIDARG);
    if (const char* stopAt = std::getenv("ITEMGEN_STOP_AT")) {
        gStopAt = stopAt;
        winapi::SetStepHook(StopAtTheChosenStep);
    }
    GUID viewId{};
    if (!winapi::ParseGuid(winapi::ToUtf16(argv[1]), &viewId)) return Fail("the view id", E_INVALIDARG);
    const std::u16string rootPath = winapi::ToUtf16(argv[2]);
    const LONG destination = std::atoi(argv[3]);

    if (HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); FAILED(hr)) return Fail("CoInitializeEx", hr);
    CoraventLib::RegisterRecords();
    std::unique_ptr<vaultdb::Database> database = vaultadmin::OpenRegisteredVault(u"Demo");
    if (!database) return Fail("opening the vault", E_FAIL);
    const LONG designer = Number(*database, "SELECT id FROM users WHERE name = ?", u"Designer");
    const LONG gearbox = Number(*database, "SELECT id FROM documents WHERE name = ?", vaultadmin::kDemoGearboxAssembly);
    const LONG gearboxFolder =
        Number(*database, "SELECT folder_id FROM documents WHERE name = ?", vaultadmin::kDemoGearboxAssembly);
    auto* connection = new SpMgr();
    if (HRESULT hr = connection->mhAttach(database, u"Demo"); FAILED(hr)) return Fail("attaching the vault", hr);

    CComPtr<IUnknown> made;
    if (HRESULT hr = CoCreateInstance(CLSID_ItemOperation, nullptr, 23, IID_IUnknown, reinterpret_cast<void**>(&made));
        FAILED(hr))
        return Fail("creating the item operation", hr);
    if (HRESULT hr = OleRun(made); FAILED(hr)) return Fail("OleRun", hr);
    CComQIPtr<IItemOperation> operation(made);
    if (!operation) return Fail("IItemOperation", E_NOINTERFACE);
    InitData data{};
    data.mpoSpMgr = reinterpret_cast<uintptr_t>(connection);
    std::memcpy(&data.moViewID, &viewId, sizeof(GUID));
    data.mlUserID = designer;
    data.meTreeCreationType = TreeCreationType_ItemGeneration;
    data.moRootPath = SysAllocString(rootPath.c_str());
    data.moComputerName = SysAllocString(u"PC-7");
    if (HRESULT hr = operation->Init(data); FAILED(hr)) return Fail("Init", hr);

    RecordArray<ItemData> items;
    items.mvCreate(1, LIBID_CoraventLib, 1, 0);
    items.mpoBegin()->mlDocumentID = gearbox;
    items.mpoBegin()->mlProjectID = gearboxFolder;
    items.mpoBegin()->lTreeCreationType = TreeCreationType_ItemGeneration;
    if (HRESULT hr = operation->AddSelection(items.mpoGetArray()); FAILED(hr)) return Fail("AddSelection", hr);
    VARIANT_BOOL notEmpty = VARIANT_FALSE;
    if (HRESULT hr = operation->InitTreeDlg(0, &notEmpty); FAILED(hr)) return Fail("InitTreeDlg", hr);
    // The user takes the proposal as the dialog shows it and presses OK.
    ui_testing::EnsureApplication();
    {
        ui_testing::ScriptedPrompter prompter;
        prompter.DriveDialog(castavy::kDialogName, [](ui::PromptedDialog& dialog) { dialog.PressButton(IDOK); });
        LONG folder = 0;
        VARIANT_BOOL accepted = VARIANT_FALSE;
        if (HRESULT hr = operation->ShowDlg(0, 0, &folder, &accepted); FAILED(hr) || accepted != VARIANT_TRUE)
            return Fail("the dialog", hr);
    }
    SAFEARRAY* records = nullptr;
    VARIANT_BOOL open = VARIANT_FALSE;
    const HRESULT generated = operation->DoGenerateItems(destination, &records, &open);
    std::fprintf(stderr, "killed_generation_child: generated without being stopped (0x%08X)\n",
                 static_cast<unsigned>(generated));
    return 2;
}
