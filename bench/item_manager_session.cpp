#include "item_manager_session.h"

#include "registered_server.h"

#include "bellquist/ids.h"
#include "bellquist/records.h"
#include "vaultadmin/vault_creation.h"
#include "vennacle/sp_mgr.h"
#include "winapi/path_mapping.h"

#include <cstdint>
#include <cstdio>

using namespace BellquistLib;

bool ReportFailure(const char* what, HRESULT hr) {
    std::fprintf(stderr, "%s failed: 0x%08x\n", what, static_cast<unsigned>(hr));
    return false;
}

bool StartItemManagerServers() {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return ReportFailure("CoInitializeEx");
    for (const char16_t* server : {u"VaultServer.dll", u"Dunmorrow.dll", u"TavroskClient.dll", u"Bellquist.dll"})
        if (!RegisterServerLibrary(server)) return ReportFailure("registering a server");
    return true;
}

void StopItemManagerServers() {
    CoFreeUnusedLibraries();
    CoUninitialize();
}

bool LogInItemManager(const ItemManagerLogin& login, CComPtr<IItmManager2>& manager, LONG& rootItemFolderId) {
    HRESULT hr = CoCreateInstance(CLSID_ItmManager, nullptr, CLSCTX_INPROC_SERVER, IItmManager2::kIid,
                                  reinterpret_cast<void**>(&manager));
    if (FAILED(hr)) return ReportFailure("creating the item manager", hr);
    InitData data{};
    data.meClientType = ClientType_Local_Client;
    data.moDomainName = SysAllocString(u"WORK");
    data.moComputerName = SysAllocString(u"BENCH");
    data.moViewPath = SysAllocString(winapi::FromPosixPath(login.viewFolder.string()).c_str());
    data.moViewGUID = login.viewId;
    data.moVaultGUID = login.vaultId;
    hr = manager->Init(data);
    BSTR vault = SysAllocString(login.vaultName), user = SysAllocString(vaultadmin::kAdminUserName);
    BSTR password = SysAllocString(vaultadmin::kDefaultAdminPassword), none = SysAllocString(u"");
    LoginDataOut out{};
    if (SUCCEEDED(hr)) hr = manager->Login2(vault, user, password, none, none, 0, &out);
    for (BSTR text : {vault, user, password, none, data.moDomainName, data.moComputerName, data.moViewPath})
        SysFreeString(text);
    if (FAILED(hr)) return ReportFailure("Init and Login2", hr);
    if (auto* spMgr = reinterpret_cast<SpMgr*>(static_cast<uintptr_t>(out.mpoSpMgr))) spMgr->Release();
    SysFreeString(out.moUsername);
    rootItemFolderId = out.mlRootItemFolderID;
    return true;
}
