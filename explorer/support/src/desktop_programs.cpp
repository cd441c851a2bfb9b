#include "explorer/support/desktop_programs.h"

#include "explorer/support/process_launcher.h"

#include "tesspur/tesspur.h"
#include "ui/message_box.h"
#include "winapi/path_mapping.h"
#include "winapi/text.h"
#include "winapi/wide_format.h"

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr char16_t kOpener[] = u"xdg-open";

// The POSIX path without the trailing separators a folder's path may end in
// (the root stays "/").
std::string WithoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool KeptInAddress(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

}  // namespace

std::u16string goFileAddress(const std::string& posixPath) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (const unsigned char c : posixPath) {
        if (KeptInAddress(c)) {
            address += static_cast<char>(c);
        } else {
            address += '%';
            address += kHex[c >> 4];
            address += kHex[c & 0x0F];
        }
    }
    return winapi::ToUtf16(address);
}

void gvShowInFileManager(const std::u16string& path) {
    if (path.empty()) return;
    const std::string local = WithoutTrailingSeparator(winapi::ToPosixPath(path));
    ProcessLauncher& launcher = CurrentProcessLauncher();
    // The address holds no quote (goFileAddress), so it stands in the call's
    // array text as it is.
    const std::vector<std::u16string> showItems{u"gdbus",
                                                u"call",
                                                u"--session",
                                                u"--timeout",
                                                u"5",
                                                u"--dest",
                                                u"org.freedesktop.FileManager1",
                                                u"--object-path",
                                                u"/org/freedesktop/FileManager1",
                                                u"--method",
                                                u"org.freedesktop.FileManager1.ShowItems",
                                                u"['" + goFileAddress(local) + u"']",
                                                u"''"};
    DWORD exitCode = 1;
    if (!launcher.RunToEnd(showItems, exitCode) && exitCode == 0) return;
    // No file manager answers on the session bus: its folder, opened the
    // desktop's way. A failure here has nobody left to ask.
    static_cast<void>(launcher.Launch({kOpener, winapi::ToUtf16(FolderOf(local))}, u""));
}

void gvOpenWithDefaultApplication(const std::u16string& path, HWND window) {
    if (path.empty()) return;
    const std::optional<DWORD> failure =
        CurrentProcessLauncher().Launch({kOpener, winapi::ToUtf16(winapi::ToPosixPath(path))}, u"");
    if (!failure) return;
    const std::u16string text =
        winapi::FormatTexts(TSS_internal(45, u"TS", u"Halvaran", u"Failed to launch %s"), {kOpener});
    MessageBoxW(window, text.c_str(), u"Halvaran", MB_OK);
}
