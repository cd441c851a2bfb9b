#include "explorer/support/shell_settings.h"

#include "common/registry.h"

#include "winapi/registry.h"

namespace {

bool hideExtensions = false;

}  // namespace

bool gbShellHidesExtensions() { return hideExtensions; }

void gvSetShellHidesExtensions(bool hide) { hideExtensions = hide; }

void gvReadShellSettings() {
    Registry key;
    DWORD value = 0;
    hideExtensions = key.mbOpen(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
                                KEY_READ, 0) &&
                     key.mbGetDWORD(u"HideFileExt", value) && value != 0;
}
