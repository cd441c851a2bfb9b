// The workflow-icon library of the vault client ("Pelliwick.dll" in the
// install folder, pelliwick/exports.h): the explorer's PNG icons (rows,
// toolbars, menus, workflow states and transitions) come from its three
// exports. Each answer is a new icon, or null when the library, the export or
// the icon is missing; nothing is reported to the user.
//
// GUI thread only.
#pragma once

#include "ui/handle_types.h"
#include "winapi/types.h"

#include <string>

// The library loaded from one path at the first use of an export, each
// export looked up once. The module is held while any export found in it is
// kept, and freed with the object: a missing export frees it again only when
// no other export holds it, and is looked up again at the next call.
class WorkflowIconLibrary {
public:
    // `path`: the library's full path; empty: no library (every icon null).
    explicit WorkflowIconLibrary(std::u16string path);
    ~WorkflowIconLibrary();
    WorkflowIconLibrary(const WorkflowIconLibrary&) = delete;
    WorkflowIconLibrary& operator=(const WorkflowIconLibrary&) = delete;

    // The PNG icon `pngName` at the library's size code (3: 16-pixel rows at
    // 96 DPI, 1: rows otherwise, 4: the large size).
    HICON mhLoadPngIconAsPerDpi(const WCHAR* pngName, int sizeCode);
    // The PNG icon of `id`.
    HICON mhLoadPngIcon(int id);
    // Ids 400 to 950 are PNG icons (mhLoadPngIcon); others the library's
    // icons by id at `width` x `height`.
    HICON mhLoadWorkflowIcon(int id, int width, int height);

    // True while the module is loaded.
    bool mbIsLoaded() const { return module_ != nullptr; }

private:
    // The export `name`, looked up (and the module loaded) when not yet found.
    void* mpoExport(const char* name, void*& found);

    std::u16string path_;
    HMODULE module_ = nullptr;  // Owned: one load while an export is kept.
    void* loadPngIconAsPerDpi_ = nullptr;
    void* loadPngIconById_ = nullptr;
    void* loadIconById_ = nullptr;
};

// The library's path: the machine's install folder ("Location", the whole
// value, with a backslash added when it lacks one) and "Pelliwick.dll"; the
// bare "Pelliwick.dll" when "Location" is missing or empty, which
// LoadLibraryW finds beside the running program or on PLATFORM_LIBRARY_PATH
// (winapi/modules.h), never in the current folder.
std::u16string WorkflowIconLibraryPath();

// The process's library, from WorkflowIconLibraryPath at the first call;
// kept to the end of the process.
WorkflowIconLibrary& ProcessWorkflowIconLibrary();

// The process's library's exports (WorkflowIconLibrary's).
HICON LoadWfPngIconAsPerDpi(const WCHAR* pngName, int sizeCode);
HICON LoadWfPngIcon(int id);
HICON LoadWorkflowIcon(int id, int width, int height);
