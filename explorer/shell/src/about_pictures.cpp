#include "about_pictures.h"

#include "explorer/support/workflow_icons.h"
#include "pelliwick/exports.h"

#include "ui/icons.h"
#include "winapi/modules.h"

std::unique_ptr<Gdiplus::Bitmap> goLoadWorkflowPicture(int id) {
    const std::u16string path = WorkflowIconLibraryPath();
    if (path.empty()) return nullptr;
    HMODULE library = LoadLibraryW(path.c_str());
    if (!library) return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> picture;
    if (auto load =
            reinterpret_cast<pelliwick::LoadPictureFunction>(GetProcAddress(library, pelliwick::kLoadPictureExport))) {
        if (HICON icon = load(id)) {
            // A copy of the pixels: nothing of it stays in the library.
            picture = std::make_unique<Gdiplus::Bitmap>(icon);
            DestroyIcon(icon);
            if (picture->GetLastStatus() != Gdiplus::Ok) picture.reset();
        }
    }
    FreeLibrary(library);
    return picture;
}
