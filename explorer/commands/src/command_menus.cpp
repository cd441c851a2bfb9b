#include "explorer/commands/command_menus.h"

#include "explorer/commands/command_ids.h"

namespace {

using ui::MenuRow;

MenuRow Separator() { return MenuRow::Separator(); }
MenuRow Popup(const char16_t* name, std::vector<MenuRow> rows) { return MenuRow(0, name, MF_POPUP, std::move(rows)); }

std::vector<ui::MenuResource> MakeMenus() {
    std::vector<ui::MenuResource> menus;
    menus.push_back({kMainMenuResource,
                     {Popup(u"&File", {{kCmdFileNew, u"New &Halvaran..."}, {kCmdAppExit, u"E&xit"}}),
                      Popup(u"&Edit",
                            {{kCmdEditCopy, u"&Copy\tCtrl+C"},
                             {kCmdEditCut, u"Cu&t\tCtrl+X"},
                             {kCmdEditPaste, u"&Paste\tCtrl+V"},
                             {kCmdEditSelectAll, u"Select All\tCtrl+A"}}),
                      Popup(u"&View", {{kCmdCardPreview, u"&Card Preview"}}),
                      Popup(u"&Tools", {{kCmdAdministration, u"&Administration"}}),
                      Popup(u"&Help",
                            {{kCmdHelpContents, u"&Contents"},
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
        rows.insert(rows.end(), {Separator(), {kCmdDelete, u"Delete"}, {kCmdRename, u"Rename"}, Separator(),
                                 {kCmdProperties, u"Properties"}});
        return rows;
    };
    menus.push_back({kItemMenu, {Popup(u"ItemAndFile", itemMenu(false))}});
    menus.push_back({kRootFolderMenu, {Popup(u"AIRITEMFOLDER", {{kCmdNewItemFolder, u"New ItemFolder"},
                                                                Separator(),
                                                                {kCmdNewItem, u"New Item"},
                                                                {kCmdNewItemFromFile, u"New Item From File"},
                                                                Separator(),
                                                                {kCmdPaste, u"Paste"},
                                                                Separator(),
                                                                {kCmdRefresh, u"Refresh"}})}});
    menus.push_back({kFileMenu, {Popup(u"ItemAndFile", {{kCmdBrowseTo, u"Browse To..."},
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
    menus.push_back({kBomMenu, {Popup(u"BOM", {{kCmdCheckOut, u"Check Out"},
                                               {kCmdCheckIn, u"Check In"},
                                               {kCmdUndoCheckOut, u"Undo Check Out"},
                                               {kCmdIncrementRevision, u"Increment Revision"},
                                               {kCmdHistory, u"History"},
                                               {kCmdChangeState, u"Change State"},
                                               Separator(),
                                               {kCmdDelete, u"Delete"},
                                               {kCmdRename, u"Rename"}})}});
    menus.push_back({kMixedFolderMenu, {Popup(u"ItemAndFile", {{kCmdGetLatestVersion, u"Get Latest Version"},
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

void gvRegisterCommandMenus() {
    for (const ui::MenuResource& menu : goCommandMenus()) ui::RegisterMenuResource(menu);
}
