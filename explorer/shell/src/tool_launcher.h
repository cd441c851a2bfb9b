// CToolLauncher: the commands that start the vault client's other programs
// for the vault of the frame's selection (administration, search, inbox),
// show a file in the vault client's file viewer, and switch the card
// preview. Made on the stack by each command.
#pragma once

#include "explorer/data/vault_node.h"

#include "common/ref_ptr.h"
#include "com/unknown.h"
#include "ui/window_types.h"
#include "winapi/types.h"

#include <optional>
#include <string>
#include <vector>

// Starts programs. The default starts them with the platform's process
// start (an argument vector: no shell, no quoting) and closes both handles.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts `arguments[0]` (a full path) with `arguments` in
    // `workingFolder` (empty: this process's); the failure's code (0
    // included) or none when the program started.
    virtual std::optional<DWORD> Launch(const std::vector<std::u16string>& arguments,
                                        const std::u16string& workingFolder) = 0;
};
ProcessLauncher& DefaultProcessLauncher();

// The items-and-preview frame's preview, as the card-preview switch uses it.
class IPreviewFrame {
public:
    virtual ~IPreviewFrame() = default;
    virtual void mvShowCardPreview(bool show) = 0;
    // Lays the frame out again after a change.
    virtual void mvApplyLayout() = 0;
};

// The vault client's file viewer: shows a vault file's local copy.
struct IFileViewer : IUnknown {
    COM_INTERFACE_ID("F91AE120-7E44-11D4-911A-00C04F56B3AF");
    // Slot 3: not used by the explorer.
    virtual HRESULT STDMETHODCALLTYPE Initialize() = 0;
    // Slot 4: shows the file `path` (the object `fileId` in folder
    // `projectId`) in a window owned by `parent`. `notItemFile` is 1 for any
    // file but an item file. E_OXN_CANCELLED-like 0x80040226 when the user
    // cancelled.
    virtual HRESULT STDMETHODCALLTYPE ViewFile(LONG parent, LONG fileId, LONG projectId, BSTR path,
                                               LONG notItemFile) = 0;
};
// The file viewer's class.
inline constexpr char kFileViewerClassId[] = "F91AE121-7E44-11D4-911A-00C04F56B3AF";

// A file to view, as the command's node gives it.
struct ViewedFile {
    LONG objectType = 0;  // the node's object type; 2 and 3 (vault, root folder levels) are no files
    LONG fileId = 0;
    LONG projectId = 0;  // the file's parent folder
    std::u16string path;
};

class CToolLauncher {
public:
    // `vault`: the vault of the frame's selection (may be empty);
    // `programFolder`: the client's install folder, ending in "\".
    CToolLauncher(RefPtr<CVaultNode> vault, std::u16string programFolder,
                  ProcessLauncher& launcher = DefaultProcessLauncher());
    virtual ~CToolLauncher() = default;

    // The administration tool "Mirelund.exe": [folder, "/AutoLogin", vault]
    // (no vault name: [folder, "/AutoLogin"]), in the program folder.
    void mvLaunchAdministration();
    // The search program "Ostrevane.exe": ["/V:" + vault], or none.
    void LaunchSearchTool();
    // The inbox program "Wendrimar.exe", without arguments.
    void mvLaunchInbox();
    // Flips `frameFlag`, then shows or hides the card preview and applies it.
    static void mvToggleCardPreview(bool& frameFlag, IPreviewFrame& preview);
    // Shows the file in the vault client's file viewer; a failure other than
    // a cancel is shown with the error catalogue's text.
    static void mvViewFile(const ViewedFile& file, HWND window);

    // "Failed to launch <name>" for every failure, code 0 included.
    static void ShowLaunchError(const WCHAR* name, DWORD code);

private:
    void mvLaunch(const WCHAR* name, std::vector<std::u16string> arguments);

    RefPtr<CVaultNode> moVault;
    std::u16string moProgramFolder;
    ProcessLauncher& moLauncher;
};
