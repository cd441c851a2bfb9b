// CToolLauncher: the commands that start the vault client's other programs
// for the vault of the frame's selection (administration, search, inbox),
// show a file with the desktop's default application, and switch the card
// preview. Made on the stack by each command.
#pragma once

#include "explorer/data/vault_node.h"

#include "explorer/support/process_launcher.h"

#include "skellan/api/preview_frame.h"

#include "common/ref_ptr.h"
#include "ui/window_types.h"
#include "winapi/types.h"

#include <string>
#include <vector>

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
                  ProcessLauncher& launcher = CurrentProcessLauncher());
    virtual ~CToolLauncher() = default;

    // The administration tool "Mirelund.exe": [folder, "/AutoLogin", vault]
    // (no vault name: [folder, "/AutoLogin"]), in the program folder.
    void mvLaunchAdministration();
    // The search program "Ostrevane.exe": ["/V:" + vault], or none.
    void LaunchSearchTool();
    // The inbox program "Wendrimar.exe", without arguments.
    void mvLaunchInbox();
    // Flips `frameFlag`, then tells the items-and-preview frame's preview to
    // show or hide the card preview accordingly and to apply the change.
    static void mvToggleCardPreview(bool& frameFlag, SkellanLib::IPreviewFrame& preview);
    // Opens the file with the desktop's default application (vault and
    // item-folder levels are no files: nothing); a program that cannot start
    // is told.
    static void mvViewFile(const ViewedFile& file, HWND window);

    // "Failed to launch <name>" for every failure, code 0 included.
    static void ShowLaunchError(const WCHAR* name, DWORD code);

private:
    void mvLaunch(const WCHAR* name, std::vector<std::u16string> arguments);

    RefPtr<CVaultNode> moVault;
    std::u16string moProgramFolder;
    ProcessLauncher& moLauncher;
};
