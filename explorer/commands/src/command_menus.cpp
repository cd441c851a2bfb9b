#include "explorer/commands/command_menus.h"

#include "explorer/commands/command_ids.h"

#include "ui/input.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

using ui::MenuRow;

MenuRow Separator() { return MenuRow::Separator(); }
MenuRow Popup(const char16_t* name, std::vector<MenuRow> rows) { return MenuRow(0, name, MF_POPUP, std::move(rows)); }

std::vector<ui::MenuResource> MakeMenus() {
    std::vector<ui::MenuResource> menus;
    menus.push_back({kMainMenuResource,
                     {Popup(u"&File", {{kCmdFileNew, u"New &Halvaran..."}, {kCmdAppExit, u"E&xit"}}),
                      Popup(u"&Edit", {{kCmdEditCopy, u"&Copy\tCtrl+C"},
                                       {kCmdEditCut, u"Cu&t\tCtrl+X"},
                                       {kCmdEditPaste, u"&Paste\tCtrl+V"},
                                       {kCmdEditSelectAll, u"Select All\tCtrl+A"}}),
                      Popup(u"&View", {{kCmdCardPreview, u"&Card Preview"}}),
                      Popup(u"&Tools", {{kCmdAdministration, u"&Administration"}}),
                      Popup(u"&Help", {{kCmdHelpContents, u"&Contents"},
                                       {kCmdWebHelp, u"Use Zentraviko &Web Help"},
                                       {kCmdAppAbout, u"&About Halvaran..."}})}});
    menus.push_back({kItemFolderMenu,
                     {Popup(u"ItemFolder", {{kCmdRefresh, u"Refresh"},
                                            Separator(),
                                            {kCmdGetLatestVersion, u"Get Latest Version"},
                                            {kCmdCheckOut, u"Check Out"},
                                            {kCmdCheckIn, u"Check In"},
                                            {kCmdUndoCheckOut, u"Undo Check Out"},
                                            {kCmdIncrementRevision, u"Increment Revision"},
                                            {kCmdChangeState, u"Change State"},
                                            Separator(),
                                            {kCmdCut, u"Cut"},
                                            {kCmdPaste, u"Paste"},
                                            Separator(),
                                            {kCmdDelete, u"Delete"},
                                            {kCmdRename, u"Rename"},
                                            Separator(),
                                            Popup(u"New{900", {{kCmdNewItemFolder, u"Item Folder"},
                                                               Separator(),
                                                               {kCmdNewItem, u"Item"},
                                                               {kCmdNewItemFromFile, u"Item From File"}}),
                                            Separator(),
                                            {kCmdProperties, u"Properties"}})}});
    // 134 and 164 differ in three entries only.
    auto itemMenu = [](bool withPaste) {
        std::vector<MenuRow> rows{{kCmdOpenInNewWindow, u"Open In New Window"},
                                  {kCmdViewFile, u"View File"},
                                  Separator(),
                                  {kCmdGetLatestVersion, u"Get Latest Version"},
                                  {kCmdGetVersion, u"Get Version"},
                                  {kCmdCheckOut, u"Check Out"},
                                  {kCmdCheckIn, u"Check In"},
                                  {kCmdUndoCheckOut, u"Undo Check Out"},
                                  {kCmdIncrementRevision, u"Increment Revision"},
                                  {kCmdHistory, u"History"},
                                  {kCmdChangeState, u"Change State"},
                                  Separator(),
                                  {kCmdAddFilesToItem, u"Add Files To Item"},
                                  {kCmdRemoveFromItem, u"Remove From Item"}};
        if (!withPaste) rows.push_back({kCmdUpdateFromFile, u"Update From File"});
        rows.push_back(Separator());
        rows.push_back({kCmdCut, u"Cut"});
        rows.push_back({kCmdPaste, withPaste ? u"Paste" : u"Paste Link"});
        if (!withPaste) rows.push_back({kCmdCopyLink, u"Copy Link"});
        rows.insert(rows.end(), {Separator(),
                                 {kCmdDelete, u"Delete"},
                                 {kCmdRename, u"Rename"},
                                 Separator(),
                                 {kCmdProperties, u"Properties"}});
        return rows;
    };
    menus.push_back({kItemMenu, {Popup(u"ItemAndFile", itemMenu(false))}});
    menus.push_back({kRootFolderMenu,
                     {Popup(u"AIRITEMFOLDER", {{kCmdNewItemFolder, u"New ItemFolder"},
                                               Separator(),
                                               {kCmdNewItem, u"New Item"},
                                               {kCmdNewItemFromFile, u"New Item From File"},
                                               Separator(),
                                               {kCmdPaste, u"Paste"},
                                               Separator(),
                                               {kCmdRefresh, u"Refresh"}})}});
    menus.push_back({kFileMenu,
                     {Popup(u"ItemAndFile", {{kCmdBrowseTo, u"Browse To..."},
                                             {kCmdViewFile, u"View File"},
                                             Separator(),
                                             {kCmdIncrementRevision, u"Increment Revision"},
                                             {kCmdHistory, u"History"},
                                             {kCmdChangeState, u"Change State"},
                                             Separator(),
                                             {kCmdCut, u"Cut"},
                                             {kCmdPaste, u"Paste"},
                                             {kCmdCopyLink, u"Copy Link"},
                                             Separator(),
                                             {kCmdRemoveFromItem, u"Remove From Item"},
                                             {kCmdChangeLinkType, u"Change Link Type"},
                                             Separator(),
                                             {kCmdProperties, u"Properties"}})}});
    menus.push_back({kBomMenu,
                     {Popup(u"BOM", {{kCmdCheckOut, u"Check Out"},
                                     {kCmdCheckIn, u"Check In"},
                                     {kCmdUndoCheckOut, u"Undo Check Out"},
                                     {kCmdIncrementRevision, u"Increment Revision"},
                                     {kCmdHistory, u"History"},
                                     {kCmdChangeState, u"Change State"},
                                     Separator(),
                                     {kCmdDelete, u"Delete"},
                                     {kCmdRename, u"Rename"}})}});
    menus.push_back({kMixedFolderMenu,
                     {Popup(u"ItemAndFile", {{kCmdGetLatestVersion, u"Get Latest Version"},
                                             {kCmdCheckOut, u"Check Out"},
                                             {kCmdCheckIn, u"Check In"},
                                             {kCmdUndoCheckOut, u"Undo Check Out"},
                                             {kCmdIncrementRevision, u"Increment Revision"},
                                             {kCmdChangeState, u"Change State"},
                                             Separator(),
                                             {kCmdCut, u"Cut"},
                                             {kCmdPaste, u"Paste"},
                                             Separator(),
                                             {kCmdDelete, u"Delete"}})}});
    menus.push_back({kItemMenuWithPaste, {Popup(u"ItemAndFile", itemMenu(true))}});
    return menus;
}

}  // namespace

const std::vector<ui::MenuResource>& goCommandMenus() {
    static const std::vector<ui::MenuResource> menus = MakeMenus();
    return menus;
}

const ui::AcceleratorResource& goCommandAccelerators() {
    // Ctrl+C, Ctrl+X, Ctrl+V and Ctrl+A are the Edit menu's own (its texts).
    static const ui::AcceleratorResource keys{kMainMenuResource,
                                              {{FVIRTKEY, VK_F2, kCmdRename},
                                               {FVIRTKEY, VK_DELETE, kCmdDelete},
                                               {FVIRTKEY | FSHIFT, VK_DELETE, kCmdDestroy},
                                               {FVIRTKEY, VK_F5, kCmdRefresh}}};
    return keys;
}

namespace {

// The key shown beside each entry: the accelerator table's, and the Edit
// menu's for the context menus' clipboard commands, which make the same
// payload or paste the same way.
struct CommandKey {
    UINT id;
    const char16_t* key;
};
constexpr CommandKey kCommandKeys[] = {
    {kCmdRename, u"F2"},       {kCmdDelete, u"Del"},           {kCmdRefresh, u"F5"}, {kCmdEditCopy, u"Ctrl+C"},
    {kCmdCopyLink, u"Ctrl+C"}, {kCmdEditCut, u"Ctrl+X"},       {kCmdCut, u"Ctrl+X"}, {kCmdEditPaste, u"Ctrl+V"},
    {kCmdPaste, u"Ctrl+V"},    {kCmdEditSelectAll, u"Ctrl+A"},
};

}  // namespace

void gvShowCommandKeys(HMENU menu) {
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        if (HMENU submenu = GetSubMenu(menu, position)) {
            gvShowCommandKeys(submenu);
            continue;
        }
        const UINT id = GetMenuItemID(menu, position);
        const auto known = std::find_if(std::begin(kCommandKeys), std::end(kCommandKeys),
                                        [id](const CommandKey& key) { return key.id == id; });
        if (known == std::end(kCommandKeys)) continue;
        WCHAR text[256] = {};
        const UINT item = static_cast<UINT>(position);
        if (GetMenuStringW(menu, item, text, static_cast<int>(std::size(text)), MF_BYPOSITION) <= 0) continue;
        std::u16string caption = text;
        // The text after "\t" is the key itself in a menu bar: it is kept.
        if (caption.find(u'\t') != std::u16string::npos) continue;
        caption += u'\t';
        caption += known->key;
        // The text alone: the entry keeps its state.
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STRING;
        info.dwTypeData = caption.data();
        SetMenuItemInfoW(menu, item, TRUE, &info);
    }
}

void gvRegisterCommandMenus() {
    for (const ui::MenuResource& menu : goCommandMenus()) ui::RegisterMenuResource(menu);
    ui::RegisterAcceleratorResource(goCommandAccelerators());
}
