#include "vault_events.h"

#include "system_error_text.h"

#include "com/bstr_t.h"
#include "com/com_ptr.h"
#include "com/hresults.h"
#include "com/runtime.h"
#include "viewserver/ids.h"
#include "viewserver/interfaces.h"

#include <algorithm>

namespace vaultadmin {

std::string PostItemsChanged(const std::u16string& vaultName, const std::vector<int32_t>& folderIds) {
    std::vector<int32_t> folders = folderIds;
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    if (folders.empty()) return {};
    // The caller's thread may be initialised already (a test); each
    // successful initialisation is undone once.
    const HRESULT initialised = CoInitialize(nullptr);
    if (FAILED(initialised)) return "the component runtime did not start: " + HresultText(initialised);
    std::string failure;
    {
        com::ComPtr<TavroskViewLib::INotificationServer> server;
        const HRESULT made =
            CoCreateInstance(TavroskViewLib::CLSID_NotificationServer, nullptr, CLSCTX_INPROC_SERVER,
                             TavroskViewLib::INotificationServer::kIid, reinterpret_cast<void**>(&server));
        if (FAILED(made) && made != REGDB_E_CLASSNOTREG)
            failure = "the notification server could not be made: " + HresultText(made);
        const _bstr_t name(vaultName.c_str());
        for (int32_t folder : folders) {
            if (!server) break;
            if (const HRESULT hr = server->PostViewEvent(name, folder, 0, TavroskViewLib::kViewEventItemsChanged);
                FAILED(hr) && failure.empty())
                failure = "the event of folder " + std::to_string(folder) + " was not posted: " + HresultText(hr);
        }
    }
    CoUninitialize();
    return failure;
}

}  // namespace vaultadmin
