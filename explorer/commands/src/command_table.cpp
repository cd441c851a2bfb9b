#include "explorer/commands/command_table.h"

#include "explorer/commands/command_ids.h"

#include <algorithm>

namespace {

using H = CommandHandler;
using R = RefreshMark;

constexpr UINT kPasteSteps =
    kAutoPreloadPayloadTrees | kAutoCheckOutPayloadParents | kAutoPreloadTarget | kAutoCheckOutTarget;  // 15
constexpr UINT kCutSteps = kAutoPreloadPayloadTrees | kAutoCheckOutPayloadParents;                  // 5
constexpr UINT kLinkSteps = kAutoCheckOutPayloadParents;                                             // 1

// Sorted by id.
constexpr CommandTableRow kRows[] = {
    {kCmdInternalPaste, u"paste (internal code)", 0, H::kPaste, R::kNone, false},
    {kCmdCheckClipboardContainer, u"check the payload (internal code)", 0, H::kCheckClipboardContainer, R::kNone,
     false},
    {kCmdCheckClipboardContainer2, u"check the payload (internal code)", 0, H::kCheckClipboardContainer, R::kNone,
     false},
    {kCmdInternalNothing, u"internal code", 0, H::kNone, R::kNone, false},
    {kCmdNewItemFolder, u"New Item Folder", 0, H::kByView, R::kNone, false},
    {kCmdNewItem, u"New Item", 0, H::kNewItem, R::kNone, false},
    {kCmdCheckOut, u"Check Out", 0, H::kCheckOut, R::kUnlessFailed, true},
    {kCmdCheckIn, u"Check In", 0, H::kCheckIn, R::kNone, false},
    {kCmdHistory, u"History", 0, H::kHistory, R::kNone, false},
    {kCmdUndoCheckOutPrompt, u"Undo check out (prompt only)", 0, H::kNone, R::kNone, false},
    {kCmdCutPrompt, u"Cut (prompt only)", 0, H::kNone, R::kNone, false},
    {kCmdCopyLink, u"Copy Link", 0, H::kCopyRows, R::kNone, false},
    {kCmdPaste, u"Paste / Paste Link", kPasteSteps, H::kPaste, R::kNone, false},
    {kCmdRemovePrompt, u"Remove (prompt only)", 0, H::kNone, R::kNone, false},
    {kCmdChangeState, u"Change State", 0, H::kChangeState, R::kFromHandler, true},
    {kCmdIncrementRevisionPrompt, u"Increment Revision (prompt only)", 0, H::kNone, R::kNone, false},
    {kCmdNewItemPrompt, u"New Item (prompt only)", 0, H::kNone, R::kNone, false},
    {kCmdAddFile, u"Add File", 0, H::kByView, R::kNone, false},
    {kCmdRemoveFileLink, u"Remove File/Link (a right only)", 0, H::kNone, R::kNone, false},
    {kCmdHideFiles, u"Hide Files", 0, H::kByFrame, R::kNone, false},
    {kCmdAdministrationToolPrompt, u"Administrations Tool (prompt only)", 0, H::kNone, R::kNone, false},
    {kCmdCardEditorPrompt, u"Card Editor (prompt only)", 0, H::kNone, R::kNone, false},
    {kCmdSearch, u"Search", 0, H::kByFrame, R::kNone, false},
    {kCmdViewFile, u"View File", 0, H::kViewFile, R::kNone, false},
    {kCmdInbox, u"Inbox", 0, H::kByFrame, R::kNone, false},
    {kCmdCut, u"Cut", kCutSteps, H::kCut, R::kNone, false},
    {kCmdDeleteFromBar, u"Delete (command bar)", 0, H::kDelete, R::kWhenOk, true},
    {kCmdOpenInNewWindow, u"Open In New Window", 0, H::kOpenInNewWindow, R::kNone, false},
    {kCmdGetVersion, u"Get Version", 0, H::kGetVersion, R::kNone, false},
    {kCmdUndoCheckOut, u"Undo Check Out", 0, H::kUndoCheckOut, R::kUnlessFailed, true},
    {kCmdExpandOneLevel, u"Expand One Level", 0, H::kByView, R::kNone, false},
    {kCmdHelpContents, u"Help Contents", 0, H::kByFrame, R::kNone, false},
    {kCmdAdministration, u"Administration", 0, H::kByFrame, R::kNone, false},
    {kCmdBrowseTo, u"Browse To...", 0, H::kBrowseTo, R::kNone, false},
    {kCmdNewItemFromFile, u"New Item From File", 0, H::kNewItemFromFile, R::kNoRefreshStep, false},
    {kCmdRename, u"Rename", 0, H::kRename, R::kNone, false},
    {kCmdRefresh, u"Refresh", 0, H::kNone, R::kUnlessFailed, false},
    {kCmdDelete, u"Delete", 0, H::kDelete, R::kWhenOk, false},
    {kCmdAddFilesToItem, u"Add Files To Item", 0, H::kAddFilesToItem, R::kNone, false},
    {kCmdRemoveFromItem, u"Remove From Item", kCutSteps, H::kRemoveFromItem, R::kUnlessFailed, false},
    {kCmdIncrementRevision, u"Increment Revision", 0, H::kIncrementRevision, R::kUnlessFailed, true},
    {kCmdGetLatestVersion, u"Get Latest Version", 0, H::kGetLatestVersion, R::kNone, false},
    {kCmdChangeLinkType, u"Change Link Type", kLinkSteps, H::kChangeLinkType, R::kNone, false},
    {kCmdUpdateFromFile, u"Update From File", 0, H::kUpdateFromFile, R::kUnlessFailed, true},
    {kCmdDestroy, u"Delete with Shift held (destroy)", 0, H::kDelete, R::kWhenOk, false},
    {kCmdProperties, u"Properties", 0, H::kProperties, R::kNone, false},
    {kCmdWebHelp, u"Use Zentraviko Web Help", 0, H::kByFrame, R::kNone, false},
    {kCmdCardPreview, u"Card Preview", 0, H::kByFrame, R::kNone, false},
    {kCmdCustomize, u"customise the command bars", 0, H::kByFrame, R::kNone, false},
    {kCmdSubmenuPick, u"pick in a dynamic submenu", 0, H::kSubmenuPick, R::kNone, false},
    {kCmdDropOnFolder, u"drop of the payload on a folder", kPasteSteps, H::kPaste, R::kNone, false},
    {kCmdPrepareDropOnItem, u"preparation of a drop on an item", kCutSteps, H::kNone, R::kNone, false},
    {kCmdCheckOutPayloadParents, u"check out the payload's parent items", 0, H::kAutoCheckOut, R::kNone, false},
    {kCmdCheckOutTarget, u"check out the target item", 0, H::kAutoCheckOut, R::kNone, false},
    {kCmdAfterCheckOutPayloadParents, u"after the payload's parents' check-out", 0, H::kNone, R::kNone, false},
    {kCmdAfterCheckOutTarget, u"after the target's check-out", 0, H::kNone, R::kNone, false},
    {kCmdPreloadPayloadTrees, u"bring the payload's source items up to date", 0, H::kPreloadTrees, R::kNone, false},
    {kCmdPreloadTarget, u"bring the target up to date", 0, H::kPreloadTrees, R::kNone, false},
    {kCmdFetchSelectedTrees, u"fetch the selected trees", 0, H::kFetchSelectedTrees, R::kNone, false},
    {kCmdSubmenuPick2, u"pick in a dynamic submenu", 0, H::kSubmenuPick, R::kNone, false},
    {kCmdSubmenuPick3, u"pick in a dynamic submenu", 0, H::kSubmenuPick, R::kNone, false},
    {kCmdFileNew, u"New Halvaran", 0, H::kByFrame, R::kNone, false},
    {kCmdEditCopy, u"Copy", 0, H::kCopyRows, R::kNone, false},
    {kCmdEditCut, u"Cut", kCutSteps, H::kCut, R::kNone, false},
    {kCmdEditPaste, u"Paste", kPasteSteps, H::kPaste, R::kNone, false},
    {kCmdEditSelectAll, u"Select All", 0, H::kByView, R::kNone, false},
    {kCmdAppAbout, u"About", 0, H::kByFrame, R::kNone, false},
    {kCmdAppExit, u"Exit", 0, H::kByFrame, R::kNone, false},
};

constexpr bool SortedById() {
    for (std::size_t i = 1; i < std::size(kRows); ++i)
        if (kRows[i - 1].id >= kRows[i].id) return false;
    return true;
}
static_assert(SortedById(), "the command table is looked up by binary search");

}  // namespace

std::span<const CommandTableRow> goCommandTable() { return kRows; }

const CommandTableRow* gpoFindCommandRow(UINT id) {
    const auto* row = std::lower_bound(std::begin(kRows), std::end(kRows), id,
                                       [](const CommandTableRow& left, UINT right) { return left.id < right; });
    return row != std::end(kRows) && row->id == id ? row : nullptr;
}

UINT guAutoStepsOf(UINT id) {
    const CommandTableRow* row = gpoFindCommandRow(id);
    return row ? row->autoSteps : 0;
}
