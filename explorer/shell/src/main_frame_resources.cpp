#include "main_frame_resources.h"

#include "explorer/commands/command_menus.h"
#include "explorer/commands/command_prompts.h"

#include "explorer/support/workflow_icons.h"

#include "ui/icons.h"

namespace {

// Where a command's icon comes from: the desktop's icon theme by its
// freedesktop name for the commands every program has, with our own
// drawing beside it for a desktop without one; our own drawing alone for
// the explorer's own commands.
struct CommandIcon {
    const char16_t* pngName;
    const char16_t* themeName;  // null: our drawing only
    const char16_t* drawing;    // in the program's Qt resources
};

constexpr CommandIcon kCommandIcons[] = {
    {u"PNG_ITEM_NEW", nullptr, u":/halvaran/icons/item_new.png"},
    {u"PNG_ITEM_FROM_FILE", nullptr, u":/halvaran/icons/item_from_file.png"},
    {u"PNG_NEW_LINK_TOFILE", nullptr, u":/halvaran/icons/new_link_to_file.png"},
    {u"PNG_DELETE_LINK", nullptr, u":/halvaran/icons/delete_link.png"},
    {u"PNG_ITEM_FOLDER_NEW", u"folder-new", u":/halvaran/icons/item_folder_new.png"},
    {u"PNG_HIDE_FILES", nullptr, u":/halvaran/icons/hide_files.png"},
    {u"PNG_EXPAND_LEVELS", nullptr, u":/halvaran/icons/expand_levels.png"},
    {u"PNG_CHECK_IN", nullptr, u":/halvaran/icons/check_in.png"},
    {u"PNG_CHECK_OUT", nullptr, u":/halvaran/icons/check_out.png"},
    {u"PNG_UNDO", u"edit-undo", u":/halvaran/icons/undo.png"},
    {u"PNG_CUT", u"edit-cut", u":/halvaran/icons/cut.png"},
    {u"PNG_PASTE", u"edit-paste", u":/halvaran/icons/paste.png"},
    {u"PNG_COPY", u"edit-copy", u":/halvaran/icons/copy.png"},
    {u"PNG_DELETE", u"edit-delete", u":/halvaran/icons/delete.png"},
    {u"PNG_SEARCH", u"system-search", u":/halvaran/icons/search.png"},
    {u"PNG_CBVIEW", nullptr, u":/halvaran/icons/file_viewer.png"},
    {u"PNG_INBOX", nullptr, u":/halvaran/icons/inbox.png"},
    {u"PNG_HALVARAN", nullptr, u":/halvaran/icons/halvaran.png"},
};

}  // namespace

void gvRegisterMainFrameResources() {
    // The main menu (128) and the item views' context menus, and the
    // command bars' prompts: one home for the command resources.
    gvRegisterCommandMenus();
    gvRegisterCommandPrompts();

    for (const CommandIcon& icon : kCommandIcons) {
        if (icon.themeName)
            ui::RegisterThemeIconResource(icon.pngName, icon.themeName, icon.drawing);
        else
            ui::RegisterIconResourceFile(icon.pngName, icon.drawing);
    }
    // The window class's and the frames' icon.
    ui::RegisterIconResourceFile(kMainFrameResource, u":/halvaran/icons/halvaran.png");
}

HICON ghLoadProgramPngIcon(const WCHAR* pngName, int sizeCode) {
    if (!pngName || !*pngName) return nullptr;
    // Sizes are the layer's device-independent pixels: Qt scales them for
    // the screen.
    const int pixels = sizeCode == 4 ? 32 : 16;
    if (HANDLE own = LoadImageW(nullptr, pngName, IMAGE_ICON, pixels, pixels, 0)) return static_cast<HICON>(own);
    return LoadWfPngIconAsPerDpi(pngName, sizeCode);
}
