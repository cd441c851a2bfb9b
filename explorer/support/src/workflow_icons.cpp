#include "explorer/support/workflow_icons.h"

#include "common/settings_light.h"
#include "pelliwick/exports.h"

#include "winapi/modules.h"

#include <utility>

namespace {

// The flags every caller hands the library's loads by id (its own meaning).
constexpr int kLibraryIconFlags = 32768;
constexpr int kLibraryIconKind = 1;
// The ids the library keeps as PNG icons.
constexpr int kFirstPngIconId = 400;
constexpr int kLastPngIconId = 950;

}  // namespace

WorkflowIconLibrary::WorkflowIconLibrary(std::u16string path) : path_(std::move(path)) {}

WorkflowIconLibrary::~WorkflowIconLibrary() {
    if (module_) FreeLibrary(module_);
}

void* WorkflowIconLibrary::mpoExport(const char* name, void*& found) {
    if (found) return found;
    if (path_.empty()) return nullptr;
    const bool loadedHere = module_ == nullptr;
    if (loadedHere) {
        module_ = LoadLibraryW(path_.c_str());
        if (!module_) return nullptr;
    }
    found = reinterpret_cast<void*>(GetProcAddress(module_, name));
    // A module that no export holds goes again; one whose other exports are
    // kept stays, or their pointers would dangle.
    if (!found && loadedHere) {
        FreeLibrary(module_);
        module_ = nullptr;
    }
    return found;
}

HICON WorkflowIconLibrary::mhLoadPngIconAsPerDpi(const WCHAR* pngName, int sizeCode) {
    auto load = reinterpret_cast<pelliwick::LoadPngIconAsPerDpiFunction>(
        mpoExport(pelliwick::kLoadPngIconAsPerDpiExport, loadPngIconAsPerDpi_));
    return load ? load(pngName, sizeCode) : nullptr;
}

HICON WorkflowIconLibrary::mhLoadPngIcon(int id) {
    auto load = reinterpret_cast<pelliwick::LoadPngIconByIdFunction>(
        mpoExport(pelliwick::kLoadPngIconByIdExport, loadPngIconById_));
    return load ? load(id, kLibraryIconFlags, 0, 0) : nullptr;
}

HICON WorkflowIconLibrary::mhLoadWorkflowIcon(int id, int width, int height) {
    if (id >= kFirstPngIconId && id <= kLastPngIconId) return mhLoadPngIcon(id);
    auto load =
        reinterpret_cast<pelliwick::LoadIconByIdFunction>(mpoExport(pelliwick::kLoadIconByIdExport, loadIconById_));
    return load ? load(id, kLibraryIconKind, kLibraryIconFlags, width, height) : nullptr;
}

std::u16string WorkflowIconLibraryPath() {
    // Without an install folder the bare name is loaded: the module layer
    // looks for it beside the program and on PLATFORM_LIBRARY_PATH only,
    // never in the current folder, and hands the loader a full path.
    const std::u16string folder = SettingsLight().goGetLocation(kInstallLocation);
    return folder + pelliwick::kLibraryName;
}

WorkflowIconLibrary& ProcessWorkflowIconLibrary() {
    // Never destroyed: icons made by the library may outlive any owner here.
    static WorkflowIconLibrary* const library = new WorkflowIconLibrary(WorkflowIconLibraryPath());
    return *library;
}

HICON LoadWfPngIconAsPerDpi(const WCHAR* pngName, int sizeCode) {
    return ProcessWorkflowIconLibrary().mhLoadPngIconAsPerDpi(pngName, sizeCode);
}

HICON LoadWfPngIcon(int id) { return ProcessWorkflowIconLibrary().mhLoadPngIcon(id); }

HICON LoadWorkflowIcon(int id, int width, int height) {
    return ProcessWorkflowIconLibrary().mhLoadWorkflowIcon(id, width, height);
}
