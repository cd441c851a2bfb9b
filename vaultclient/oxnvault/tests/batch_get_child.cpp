// A batch get in a process of its own, for the tests of what a killed get
// leaves in the view folder and what the next get clears.
//
//   batch_get_child <database> <view folder> <user> <password> <mode> <file>:<folder>:<version>...
//
// Logs in as the user in the view (the GUID the tests use), gets the
// versions given and exits 0 when the get succeeded. Mode "get" runs the
// get; mode "die" kills the process (SIGKILL) when the first copy is to be
// placed, so that the copies it wrote are left as a killed get leaves them.
// Mode "check-out" checks the files out; "check-out@<step>" does and kills
// the process at the named step (winapi::PassStep) or, for "rename", when
// the first copy is to be placed.
#include "com/ccom_ptr.h"
#include "com/variant.h"
#include "oxnvault/ids.h"
#include "oxnvault/interfaces.h"
#include "oxnvault/vault_object.h"
#include "winapi/guid_text.h"
#include "winapi/save_file.h"
#include "winapi/step_hook.h"
#include "winapi/text.h"

#include <signal.h>

#include <cstdio>
#include <string>

namespace {

using namespace OxnVaultLib;

constexpr GUID kViewGuid = com::MakeGuid("6A1B7C00-1111-4222-8333-944455556666");

std::string gKillAt;  // the named step at which the process dies

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr,
                     "usage: batch_get_child <database> <view> <user> <password> <mode> "
                     "<file>:<folder>:<version>...\n");
        return 2;
    }
    const std::string mode = argv[5];
    oxnvault::VaultObjectLogin login;
    login.databaseFile = argv[1];
    login.viewPath = winapi::ToUtf16(argv[2]);
    login.userName = winapi::ToUtf16(argv[3]);
    login.password = winapi::ToUtf16(argv[4]);
    login.viewGuid = kViewGuid;
    login.computer = u"WS-7";
    CComPtr<IOxnVault11> vault;
    if (oxnvault::OpenVaultObject(login, &vault) != S_OK) return 3;
    CComPtr<IDispatch> utility;
    if (vault->CreateUtility(kUtilityBatchGet, &utility) != S_OK) return 4;
    CComQIPtr<IOxnBatchGet> get(utility.GetInterfacePtr());
    if (!get) return 4;
    for (int i = 6; i < argc; ++i) {
        int file = 0, folder = 0, number = 0;
        if (std::sscanf(argv[i], "%d:%d:%d", &file, &folder, &number) != 3) return 2;
        VARIANT version;
        VariantInit(&version);
        version.vt = VT_I4;
        version.lVal = number;
        if (get->AddFileVersion(vault, file, folder, version) != S_OK) return 5;
    }
    const bool checkOut = mode.starts_with("check-out");
    if (get->BuildTree(0, checkOut ? kTreeCheckOut : kTreeGetLatest) != S_OK) return 6;
    if (const size_t at = mode.find('@'); checkOut && at != std::string::npos) {
        gKillAt = mode.substr(at + 1);
        winapi::SetStepHook([](std::string_view step) {
            if (step == gKillAt) ::raise(SIGKILL);
        });
        if (gKillAt == "rename")
            winapi::SetSaveFaultHook([](winapi::SaveStep step) {
                if (step == winapi::SaveStep::kRename) ::raise(SIGKILL);
                return 0;
            });
    }
    if (mode == "die")
        winapi::SetSaveFaultHook([](winapi::SaveStep step) {
            if (step == winapi::SaveStep::kRename) ::raise(SIGKILL);
            return 0;
        });
    return get->Run(0, nullptr) == S_OK ? 0 : 7;
}
