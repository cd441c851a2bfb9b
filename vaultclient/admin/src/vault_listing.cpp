#include "vault_listing.h"

#include "vaultadmin/admin_error.h"
#include "vaultadmin/vault_registration.h"
#include "system_error_text.h"

#include "common/desktop_ini.h"
#include "common/settings_light.h"
#include "winapi/damaged_hives.h"
#include "winapi/errors.h"
#include "winapi/registry.h"
#include "winapi/state_root.h"

namespace vaultadmin {

namespace {

// SettingsLight takes a vault list it cannot read for an empty one; the
// administrator must hear that the hive is damaged instead.
void CheckVaultListReadable(RegistryScope scope) {
    HKEY key = nullptr;
    const std::u16string path = VaultListPath(scope);
    const LSTATUS status = RegOpenKeyExW(scope == RegistryScope::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                                         path.c_str(), 0, KEY_READ, &key);
    if (status == ERROR_SUCCESS) {
        RegCloseKey(key);
        return;
    }
    if (status == ERROR_FILE_NOT_FOUND) return;  // no vault registered yet
    const std::filesystem::path hive =
        scope == RegistryScope::Machine ? winapi::MachineHivePath() : winapi::UserHivePath();
    throw AdminError("cannot read the " + std::string(scope == RegistryScope::Machine ? "machine's" : "user's") +
                     " vault list: the registry hive " + hive.string() +
                     (status == ERROR_REGISTRY_CORRUPT ? " is damaged" : " cannot be read") + " (" +
                     SystemErrorText(status) + ")");
}

// A damaged hive was set aside by the reads above and a fresh one started:
// the list read now would be empty, not the machine's.
void CheckNoHiveSetAside() {
    for (const winapi::DamagedHive& damaged : winapi::TakeDamagedHives()) {
        const std::string whose = damaged.machine ? "machine's" : "user's";
        if (damaged.aside.empty())
            throw AdminError("cannot read the " + whose + " vault list: the registry hive " + damaged.path +
                             " is damaged");
        throw AdminError("the " + whose + " registry hive " + damaged.path + " was damaged: it was set aside as " +
                         damaged.aside +
                         " and a new one started; the vaults registered there must be registered again");
    }
}

}  // namespace

std::vector<ListedVault> ListVaults() {
    for (RegistryScope scope : {RegistryScope::Machine, RegistryScope::User}) CheckVaultListReadable(scope);
    CheckNoHiveSetAside();
    SettingsLight settings;
    Lst<CString> names;
    settings.mbGetVaultNames(names);
    std::vector<ListedVault> vaults;
    for (POSITION position = names.GetHeadPosition(); position;) {
        ListedVault vault;
        vault.name = names.GetNext(position).GetString();
        const std::u16string root = settings.goGetViewRoot(vault.name.c_str());
        GetDesktopIniGuid(root.c_str(), kDesktopIniViewId, vault.viewId);
        GetDesktopIniGuid(root.c_str(), kDesktopIniVaultId, vault.vaultId);
        settings.mbGetVaultConnectionSettings(vault.name.c_str(), vault.connection);
        vaults.push_back(std::move(vault));
    }
    return vaults;
}

}  // namespace vaultadmin
