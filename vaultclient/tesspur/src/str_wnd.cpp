#include "tesspur/str_wnd.h"

#include "tesspur/tesspur.h"

#include "common/settings_light.h"
#include "ui/dialog.h"
#include "ui/window_functions.h"
#include "winapi/handles.h"
#include "winapi/process.h"
#include "winapi/shell_paths.h"

#include <string>

namespace {

struct Translation {
    const WCHAR* section;
};

// The window's text given its translation of `id`, when it has one.
void TranslateText(HWND window, int id, const WCHAR* section) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return;
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
    const std::u16string translated = TSS_internal(id, kDialogTextCategory, section, text.c_str());
    if (translated != text) SetWindowTextW(window, translated.c_str());
}

BOOL TranslateControl(HWND control, LPARAM lParam) {
    const int id = GetDlgCtrlID(control);
    if (id != 0) TranslateText(control, id, reinterpret_cast<Translation*>(lParam)->section);
    return TRUE;
}

}  // namespace

bool StrWnd::mbInitStrWnd(HWND window, const WCHAR* section, bool /*reserved*/) {
    if (!IsWindow(window)) return false;
    TranslateText(window, 0, section);
    Translation translation{section};
    EnumChildWindows(window, &TranslateControl, reinterpret_cast<LPARAM>(&translation));
    return true;
}

bool StrWnd::mzbShowHelp(HWND /*owner*/, const WCHAR* topic, const WCHAR* section, int /*flags*/) {
    SettingsLight settings;
    std::u16string viewer = settings.goGetLocation(kHelpViewer);
    std::u16string helpFile = settings.goGetLocation(kHelpFile);
    if (viewer.empty() || helpFile.empty() || !PathFileExistsW(helpFile.c_str())) return false;
    std::u16string line = u"\"" + viewer + u"\" \"" + helpFile + u"::/" + (section ? section : u"") + u"/" +
                          (topic ? topic : u"") + u".htm\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(viewer.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
