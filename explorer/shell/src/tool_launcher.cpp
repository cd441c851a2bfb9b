#include "tool_launcher.h"

#include "explorer/support/desktop_programs.h"

#include "tesspur/tesspur.h"
#include "ui/message_box.h"
#include "winapi/wide_format.h"

#include <utility>

namespace {

std::u16string VaultName(const RefPtr<CVaultNode>& vault) { return vault ? vault->moName : std::u16string(); }

}  // namespace

CToolLauncher::CToolLauncher(RefPtr<CVaultNode> vault, std::u16string programFolder, ProcessLauncher& launcher)
    : moVault(std::move(vault)), moProgramFolder(std::move(programFolder)), moLauncher(launcher) {}

void CToolLauncher::mvLaunch(const WCHAR* name, std::vector<std::u16string> arguments) {
    arguments.insert(arguments.begin(), moProgramFolder + name);
    // A machine without the program fails here, with ERROR_FILE_NOT_FOUND.
    if (const std::optional<DWORD> failure = moLauncher.Launch(arguments, moProgramFolder))
        ShowLaunchError(name, *failure);
}

void CToolLauncher::mvLaunchAdministration() {
    std::vector<std::u16string> arguments{moProgramFolder, u"/AutoLogin"};
    if (const std::u16string vault = VaultName(moVault); !vault.empty()) arguments.push_back(vault);
    mvLaunch(u"Mirelund.exe", std::move(arguments));
}

void CToolLauncher::LaunchSearchTool() {
    std::vector<std::u16string> arguments;
    if (const std::u16string vault = VaultName(moVault); !vault.empty()) arguments.push_back(u"/V:" + vault);
    mvLaunch(u"Ostrevane.exe", std::move(arguments));
}

void CToolLauncher::mvLaunchInbox() { mvLaunch(u"Wendrimar.exe", {}); }

void CToolLauncher::mvToggleCardPreview(bool& frameFlag, SkellanLib::IPreviewFrame& preview) {
    frameFlag = !frameFlag;
    preview.ShowCardPreview(frameFlag ? TRUE : FALSE);
    preview.ApplyLayout();
}

void CToolLauncher::ShowLaunchError(const WCHAR* name, DWORD) {
    const std::u16string text =
        winapi::FormatTexts(TSS_internal(45, u"TS", u"Halvaran", u"Failed to launch %s"), {name});
    MessageBoxW(nullptr, text.c_str(), u"Halvaran", MB_OK);
}

void CToolLauncher::mvViewFile(const ViewedFile& file, HWND window) {
    if (file.objectType == 2 || file.objectType == 3) return;
    gvOpenWithDefaultApplication(file.path, window);
}
