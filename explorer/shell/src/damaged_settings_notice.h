// The user told, once, of settings found damaged at the start: a registry
// hive that could not be read was set aside beside itself and a fresh one
// started (winapi/damaged_hives.h), so what it held is gone from the program.
#pragma once

#include "ui/window_types.h"

#include <string>

namespace winapi {
struct DamagedHive;
}

// The message for one damaged hive: which settings were lost, where the old
// file was kept, and what the user must do again. The machine's hive held
// every registered vault and server.
std::u16string goDamagedSettingsText(const winapi::DamagedHive& damaged);

// Shows a message box over `owner` for each damaged hive met since the last
// call (each one once: the platform hands each out once): an error for the
// machine's settings, a warning for the user's own.
void gvTellOfDamagedSettings(HWND owner);
