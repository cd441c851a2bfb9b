#include "explorer/support/refresh_on_expand.h"

#include "common/registry.h"

#include "winapi/registry.h"

namespace {

constexpr const WCHAR* kExplorerSettingsKey = u"Software\\Zentraviko\\Applications\\Halquist Morvantile\\Halvaran";

}  // namespace

bool gbReadRefreshOnExpand() {
    Registry settings;
    if (!settings.mbOpen(HKEY_CURRENT_USER, kExplorerSettingsKey, KEY_READ | KEY_WRITE, 1)) return false;
    DWORD value = 0;
    return settings.mbGetDWORD(u"RefreshOnExpand", value) && value == 1;
}
