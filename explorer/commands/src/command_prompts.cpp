#include "explorer/commands/command_prompts.h"

#include "explorer/commands/command_ids.h"

namespace {

constexpr ui::StringTableRow kPrompts[] = {
    {kCmdNewItemFolder, u"New Item Folder"},
    {kCmdNewItem, u"New Item"},
    {kCmdCheckOut, u"Check out"},
    {kCmdCheckIn, u"Check in"},
    {kCmdHistory, u"Notification"},
    {kCmdUndoCheckOutPrompt, u"Undo check out"},
    {kCmdCutPrompt, u"Cut"},
    {kCmdCopyLink, u"Copy"},
    {kCmdPaste, u"Paste"},
    {kCmdRemovePrompt, u"Remove"},
    {kCmdChangeState, u"Change State"},
    {kCmdIncrementRevisionPrompt, u"Increment Revision"},
    {kCmdNewItemPrompt, u"New Item"},
    {kCmdAddFile, u"Add File"},
    {kCmdRemoveFileLink, u"Remove File/Link"},
    {kCmdHideFiles, u"Hide Files"},
    {kCmdAdministrationToolPrompt, u"Administrations Tool"},
    {kCmdCardEditorPrompt, u"Card Editor"},
    {kCmdSearch, u"Search"},
    {kCmdViewFile, u"File viewer"},
    {kCmdInbox, u"Inbox"},
    {kCmdFileNew, u"Create a new frame\nNew Frame"},
};

}  // namespace

std::span<const ui::StringTableRow> goCommandPrompts() { return kPrompts; }

void gvRegisterCommandPrompts() {
    for (const ui::StringTableRow& row : kPrompts) ui::RegisterString(row.id, row.text);
}
