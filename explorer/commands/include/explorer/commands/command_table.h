// The explorer's table of item commands: for each id what it means, the
// automatic steps that prepare it (CPreAutoCheckOut's mode), who handles it
// and when the dispatcher refreshes the selection after it. The dispatcher
// runs from this table; ids it does not list fall through with S_OK.
#pragma once

#include "winapi/types.h"

#include <span>

// Who handles a command. The dispatcher runs the handlers of the families
// from kNewItem on through the item-command handlers (item_command_handlers.h);
// the others are its own or no one's.
enum class CommandHandler {
    kNone,           // no action: S_OK
    kByView,         // the master view's own, before the dispatcher; S_OK there
    kByFrame,        // the main frame's (or the application's); S_OK there
    kCopyRows,       // the view's report control copies its selected rows; S_OK
    kCut,            // the view's preparation stored the cut payload; S_OK
    kOpenInNewWindow,  // one selected item row opens in a new window
    kSubmenuPick,    // the argument, a picked id, to the view's submenu pick
    kAddFilesToItem,  // the view's own add-files operation; S_OK
    // The handler families that the item-command handlers provide.
    kNewItem,
    kCheckOut,
    kCheckIn,
    kHistory,
    kPaste,  // also the drop of the payload on a folder
    kChangeState,
    kViewFile,
    kDelete,  // destroys for kCmdDestroy
    kGetVersion,
    kUndoCheckOut,
    kBrowseTo,
    kNewItemFromFile,
    kRename,
    kRemoveFromItem,  // only in the action pane
    kIncrementRevision,
    kGetLatestVersion,
    kChangeLinkType,  // only with a file row selected
    kUpdateFromFile,
    kProperties,
    kAutoCheckOut,        // the payload's parent items (50003) or the target (50004)
    kPreloadTrees,        // the payload's source items (50007) or the target (50008)
    kFetchSelectedTrees,
    kCheckClipboardContainer,  // the application's payload exported for a check
};
inline constexpr int kCommandHandlerCount = static_cast<int>(CommandHandler::kCheckClipboardContainer) + 1;
// The first family the item-command handlers provide.
inline constexpr CommandHandler kFirstHandlerFamily = CommandHandler::kNewItem;

// When the dispatcher refreshes the selection after the handler.
enum class RefreshMark {
    kNone,
    kUnlessFailed,     // the mark is set: refresh when the result is no failure
    kWhenOk,           // the mark is set only for S_OK
    kFromHandler,      // the handler sets the mark; refresh even after a failure
    kNoRefreshStep,    // the handler's result is returned at once
};

// The automatic steps before a command (CPreAutoCheckOut's mode bits).
enum AutoStepBits : UINT {
    kAutoCheckOutPayloadParents = 1,  // 50003
    kAutoCheckOutTarget = 2,          // 50004
    kAutoPreloadPayloadTrees = 4,     // 50007
    kAutoPreloadTarget = 8,           // 50008
};

struct CommandTableRow {
    UINT id;
    const char16_t* meaning;  // the command's English name
    UINT autoSteps;           // AutoStepBits; 0 for none
    CommandHandler handler;
    RefreshMark refresh;
    // The refresh includes the folder the action pane shows only when the
    // command ran in the item-folder view on exactly one vault or item
    // folder row (else always).
    bool folderRowRule;
};

// Every row, by id.
std::span<const CommandTableRow> goCommandTable();
// The row of `id`; null for an id the table does not list.
const CommandTableRow* gpoFindCommandRow(UINT id);
// The automatic steps of `id` (0 for none).
UINT guAutoStepsOf(UINT id);
