#include "tool_launcher.h"

#include "bellquist/item_names.h"
#include "com/bstr.h"
#include "com/ccom_ptr.h"
#include "com/runnable.h"
#include "com/runtime.h"
#include "common/error_catalogue.h"
#include "tesspur/tesspur.h"
#include "ui/message_box.h"
#include "ui/window_value.h"
#include "winapi/handles.h"
#include "winapi/process.h"
#include "winapi/wide_format.h"

#include <utility>

namespace {

constexpr HRESULT kViewerCancelled = static_cast<HRESULT>(0x80040226);

class PlatformProcessLauncher : public ProcessLauncher {
public:
    std::optional<DWORD> Launch(const std::vector<std::u16string>& arguments,
                                const std::u16string& workingFolder) override {
        PROCESS_INFORMATION started{};
        if (!winapi::StartProcess(arguments, workingFolder.empty() ? nullptr : workingFolder.c_str(), &started))
            return GetLastError();
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
        return std::nullopt;
    }
};

std::u16string VaultName(const RefPtr<CVaultNode>& vault) { return vault ? vault->moName : std::u16string(); }

}  // namespace

ProcessLauncher& DefaultProcessLauncher() {
    static PlatformProcessLauncher launcher;
    return launcher;
}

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

void CToolLauncher::mvToggleCardPreview(bool& frameFlag, IPreviewFrame& preview) {
    frameFlag = !frameFlag;
    preview.mvShowCardPreview(frameFlag);
    preview.mvApplyLayout();
}

void CToolLauncher::ShowLaunchError(const WCHAR* name, DWORD) {
    const std::u16string text =
        winapi::FormatTexts(TSS_internal(45, u"TS", u"Halvaran", u"Failed to launch %s"), {name});
    MessageBoxW(nullptr, text.c_str(), u"Halvaran", MB_OK);
}

void CToolLauncher::mvViewFile(const ViewedFile& file, HWND window) {
    if (file.objectType == 2 || file.objectType == 3) return;
    constexpr CLSID classId = com::MakeGuid(kFileViewerClassId);
    CComPtr<IUnknown> object;
    HRESULT hr = CoCreateInstance(classId, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object));
    CComPtr<IFileViewer> viewer;
    if (SUCCEEDED(hr)) hr = OleRun(object);
    if (SUCCEEDED(hr)) hr = object->QueryInterface(com::uuidof<IFileViewer>(), reinterpret_cast<void**>(&viewer));
    if (SUCCEEDED(hr)) {
        const LONG notItemFile = BellquistLib::HasItemExtension(file.path) ? 0 : 1;
        _bstr_t path(file.path.c_str());
        hr = viewer->ViewFile(ui::WindowValue(window), file.fileId, file.projectId, path, notItemFile);
    }
    if (FAILED(hr) && hr != kViewerCancelled) {
        const std::u16string text = ErrorText(hr);
        MessageBoxW(window, text.c_str(), u"Halvaran", MB_OK);
    }
}
