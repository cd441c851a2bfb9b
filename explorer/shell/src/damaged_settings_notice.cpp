#include "damaged_settings_notice.h"

#include "ui/message_box.h"
#include "winapi/damaged_hives.h"
#include "winapi/text.h"

#include <vector>

std::u16string goDamagedSettingsText(const winapi::DamagedHive& damaged) {
    const std::u16string path = winapi::ToUtf16(damaged.path);
    const std::u16string aside = winapi::ToUtf16(damaged.aside);
    if (damaged.machine) {
        if (aside.empty())
            return u"The settings of this computer could not be read: the file\n" + path +
                   u"\nis damaged. The vaults and servers registered on this computer are missing until an "
                   u"administrator repairs or replaces it.";
        return u"The settings of this computer could not be read: the file was damaged. It was kept as\n" + aside +
               u"\nand new settings were started. The vaults and servers registered on this computer are lost: "
               u"they must be registered again.";
    }
    if (aside.empty())
        return u"Your settings could not be read: the file\n" + path +
               u"\nis damaged. The program runs with its defaults until the file is repaired or removed.";
    return u"Your settings could not be read: the file was damaged. It was kept as\n" + aside +
           u"\nand new settings were started. The vaults you registered for yourself must be registered again; "
           u"window places, columns and other choices are back to their defaults.";
}

void gvTellOfDamagedSettings(HWND owner) {
    for (const winapi::DamagedHive& damaged : winapi::TakeDamagedHives()) {
        MessageBoxW(owner, goDamagedSettingsText(damaged).c_str(), u"Halvaran",
                    MB_OK | (damaged.machine ? MB_ICONERROR : MB_ICONWARNING));
    }
}
