#include "frame_commands.h"

const std::array<FrameCommandText, 19> kFrameCommandTexts = {{
    {kCmdNewItem, 7, nullptr, u"New Item", u"PNG_ITEM_NEW", 461},
    {kCmdNewItemFromFile, 8, nullptr, u"New Item From File", u"PNG_ITEM_FROM_FILE", 903},
    {kCmdAddFilesToItem, 14, nullptr, u"Add Files To Item", u"PNG_NEW_LINK_TOFILE", 224},
    {kCmdRemoveFromItem, 15, nullptr, u"Remove From Item", u"PNG_DELETE_LINK", 208},
    {kCmdNewItemFolder, 6, nullptr, u"New Item Folder", u"PNG_ITEM_FOLDER_NEW", 902},
    {kCmdHideFiles, 16, nullptr, u"Hide Files", u"PNG_HIDE_FILES", 209},
    {kCmdExpandOneLevel, 37, nullptr, u"Expand Levels", u"PNG_EXPAND_LEVELS", 247},
    {kCmdCheckIn, 4, u"Castavy", u"Check In", u"PNG_CHECK_IN", 409},
    {kCmdCheckOut, 3, u"Castavy", u"Check Out", u"PNG_CHECK_OUT", 410},
    {kCmdUndoCheckOut, 8, u"Castavy", u"Undo Check Out", u"PNG_UNDO", 446},
    {kCmdChangeState, 91, u"Castavy", u"Change State", u"PNG_WORKFLOW", 419},
    {kCmdIncrementRevision, 523, u"NameSpace", u"Increment Revision", u"PNG_CHECK_MARK", 158},
    {kCmdCut, 218, u"NameSpace", u"Cut", u"PNG_CUT", 455},
    {kCmdPaste, 220, u"NameSpace", u"Paste", u"PNG_PASTE", 205},
    {kCmdCopyLink, 219, u"NameSpace", u"Copy", u"PNG_COPY", 454},
    {kCmdDelete, 222, u"NameSpace", u"Delete", u"PNG_DELETE", 456},
    {kCmdSearch, 58, u"Search", u"Tavrosk Search", u"PNG_SEARCH", 416},
    {kCmdViewFile, 1, u"FileViewer", u"Tavrosk File Viewer", u"PNG_CBVIEW", 458},
    {kCmdInbox, 0, u"Inbox", u"Tavrosk Inbox", u"PNG_INBOX", 878},
}};

const std::array<UINT, 19> kItemBarOrder = {
    kCmdNewItemFolder,  kCmdNewItem,      kCmdNewItemFromFile, kCmdAddFilesToItem,
    kCmdRemoveFromItem, kCmdHideFiles,    kCmdExpandOneLevel,    kCmdCut,
    kCmdCopyLink,       kCmdPaste,        kCmdDelete,          kCmdCheckOut,
    kCmdCheckIn,        kCmdUndoCheckOut, kCmdChangeState,     kCmdIncrementRevision,
    kCmdSearch,         kCmdViewFile,     kCmdInbox,
};

namespace {

// The fixed commands in the order their permissions are asked; 32801 stands
// for Remove From Item.
constexpr UINT kPermissionOrder[] = {
    kCmdCopyLink,
    kCmdNewItem,
    kCmdNewItemFolder,
    kCmdNewItemFromFile,
    kCmdAddFilesToItem,
    kCmdRemoveFileLink,
    kCmdHideFiles,
    kCmdExpandOneLevel,
    kCmdCheckIn,
    kCmdCheckOut,
    kCmdUndoCheckOut,
    kCmdChangeState,
    kCmdIncrementRevision,
    kCmdCut,
    kCmdPaste,
    kCmdDelete,
    kCmdSearch,
    kCmdViewFile,
    kCmdInbox,
};

}  // namespace

bool gbDynamicCommandShows(DWORD flags, int kind) {
    if (flags & kDynamicAlways) return true;
    if ((flags & kDynamicForItem) && kind == kSelectionItem) return true;
    if ((flags & kDynamicForFolder) && kind == kSelectionFolder) return true;
    if (!(flags & (kDynamicForItem | kDynamicForFolder)) && kind == kSelectionFile) return true;
    return !(flags & kDynamicForFolder) && kind == kSelectionOther;
}

std::set<UINT> goVisibleCommandIds(const CommandPermissions& permissions, const std::vector<UINT>& extraIds,
                                   const std::map<UINT, DWORD>& extraFlags, int kind) {
    std::set<UINT> visible;
    for (UINT id : kPermissionOrder) {
        if (!permissions.HasPermission(id)) continue;
        visible.insert(id == kCmdRemoveFileLink ? kCmdRemoveFromItem : id);
    }
    for (UINT id : extraIds) {
        auto flags = extraFlags.find(id);
        if (gbDynamicCommandShows(flags == extraFlags.end() ? 0 : flags->second, kind)) visible.insert(id);
    }
    return visible;
}

std::u16string goBrandedCaption(std::u16string caption) {
    static constexpr std::u16string_view kShortName = u"ZENTRAVIKO VYL";
    for (std::u16string_view longName :
         {std::u16string_view(u"ZENTRAVIKO Morvantile VYL"), std::u16string_view(u"Zentraviko Morvantile Vyl")}) {
        for (std::size_t at = caption.find(longName); at != std::u16string::npos;
             at = caption.find(longName, at + kShortName.size()))
            caption.replace(at, longName.size(), kShortName);
    }
    return caption;
}
