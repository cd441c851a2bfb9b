// The item manager of a benchmark's session: the servers it loads registered
// on the run's fresh machine, the apartment entered, a new item manager
// logged in to a vault as its administrator, and the session's end.
#pragma once

#include "bellquist/manager_interfaces.h"
#include "com/ccom_ptr.h"
#include "com/runtime.h"

#include <filesystem>

// Prints "<what> failed: 0x<hr>" to stderr; false, for the caller to return.
bool ReportFailure(const char* what, HRESULT hr = E_FAIL);

// Enters the thread's apartment and registers the item manager's servers (the
// vault server, Dunmorrow, the vault client, Bellquist) from the bin folder;
// false (the reason printed) when either fails.
bool StartItemManagerServers();

// Leaves the apartment, unloading the servers nothing holds any more: after
// the session's objects are released.
void StopItemManagerServers();

// The vault an item manager logs in to, and the view it is seen through.
struct ItemManagerLogin {
    const char16_t* vaultName = nullptr;
    GUID vaultId{};
    GUID viewId{};
    std::filesystem::path viewFolder;
};

// A new item manager, made by class id, initialised as the local client of
// the view and logged in as the vault's administrator; the login's record is
// freed, its root item folder's id kept. False (the reason printed) when a
// step fails.
bool LogInItemManager(const ItemManagerLogin& login, CComPtr<BellquistLib::IItmManager2>& manager,
                      LONG& rootItemFolderId);
