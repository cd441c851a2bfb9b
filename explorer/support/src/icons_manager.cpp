#include "explorer/support/icons_manager.h"

#include "explorer/support/workflow_icons.h"

#include "ui/icons.h"

#include <utility>

IconsManager::IconsManager() : IconsManager(&LoadWfPngIconAsPerDpi) {}

IconsManager::IconsManager(IconLoader loader) : loader_(std::move(loader)) {}

IconsManager::~IconsManager() {
    for (const auto& [id, icon] : icons_)
        if (icon) DestroyIcon(icon);
}

HICON IconsManager::GetIcon(DWORD id, const WCHAR* pngName, int sizeCode) {
    HICON& stored = icons_[id];  // a new id is entered with null
    if (stored || !pngName || !*pngName) return stored;
    // A null entered by an earlier request without a name is replaced: the
    // icon is owned here either way, and loaded only once.
    stored = loader_(pngName, sizeCode);
    return stored;
}
