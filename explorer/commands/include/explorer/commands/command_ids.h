// The explorer's command ids: the 16-bit ids its menus, tool bars and
// context menus send, which the command dispatcher runs and the rights check
// enables. The framework's standard ids the explorer reuses are named too.
#pragma once

#include "winapi/types.h"

// The item commands.
inline constexpr UINT kCmdNewItemFolder = 32775;
inline constexpr UINT kCmdNewItem = 32776;
inline constexpr UINT kCmdCheckOut = 32777;
inline constexpr UINT kCmdCheckIn = 32778;
inline constexpr UINT kCmdHistory = 32779;
inline constexpr UINT kCmdUndoCheckOutPrompt = 32780;  // a prompt text only: no rule, no handler
inline constexpr UINT kCmdCutPrompt = 32788;              // prompt texts of the command bars only
inline constexpr UINT kCmdCopyLink = 32789;
inline constexpr UINT kCmdPaste = 32790;  // Paste, and Paste Link on an item
inline constexpr UINT kCmdRemovePrompt = 32792;
inline constexpr UINT kCmdChangeState = 32793;
inline constexpr UINT kCmdIncrementRevisionPrompt = 32794;
inline constexpr UINT kCmdNewItemPrompt = 32796;
inline constexpr UINT kCmdAddFile = 32798;
inline constexpr UINT kCmdRemoveFileLink = 32801;  // a right only: Remove From Item is enabled by it
inline constexpr UINT kCmdHideFiles = 32802;
inline constexpr UINT kCmdAdministrationToolPrompt = 32803;
inline constexpr UINT kCmdCardEditorPrompt = 32804;
inline constexpr UINT kCmdSearch = 32805;
inline constexpr UINT kCmdViewFile = 32808;
inline constexpr UINT kCmdInbox = 32809;
inline constexpr UINT kCmdCut = 32813;
inline constexpr UINT kCmdDeleteFromBar = 32814;
inline constexpr UINT kCmdOpenInNewWindow = 32879;
inline constexpr UINT kCmdGetVersion = 32885;
inline constexpr UINT kCmdUndoCheckOut = 32900;
inline constexpr UINT kCmdExpandOneLevel = 32915;
inline constexpr UINT kCmdHelpContents = 32917;
inline constexpr UINT kCmdAdministration = 32918;
inline constexpr UINT kCmdBrowseTo = 32921;
inline constexpr UINT kCmdNewItemFromFile = 32922;
inline constexpr UINT kCmdRename = 32927;
inline constexpr UINT kCmdRefresh = 32928;
inline constexpr UINT kCmdDelete = 32929;
inline constexpr UINT kCmdAddFilesToItem = 32931;
inline constexpr UINT kCmdRemoveFromItem = 32932;
inline constexpr UINT kCmdIncrementRevision = 32933;
inline constexpr UINT kCmdGetLatestVersion = 32934;
inline constexpr UINT kCmdChangeLinkType = 32940;
inline constexpr UINT kCmdUpdateFromFile = 32941;
inline constexpr UINT kCmdDestroy = 32942;  // Delete with Shift held
inline constexpr UINT kCmdProperties = 32943;
inline constexpr UINT kCmdWebHelp = 32945;
inline constexpr UINT kCmdCardPreview = 32946;
inline constexpr UINT kCmdCustomize = 35001;  // the command bars' customise dialog

// The first and last id of the rights rules (ids outside are refused).
inline constexpr UINT kFirstRuledCommand = kCmdNewItemFolder;
inline constexpr UINT kLastRuledCommand = kCmdProperties;

// The framework's standard ids.
inline constexpr UINT kCmdFileNew = 57613;
inline constexpr UINT kCmdEditCopy = 57634;
inline constexpr UINT kCmdEditCut = 57635;
inline constexpr UINT kCmdEditPaste = 57637;
inline constexpr UINT kCmdEditSelectAll = 57642;
inline constexpr UINT kCmdAppAbout = 57664;
inline constexpr UINT kCmdAppExit = 57665;

// Id ranges of picks in drop-downs and submenus.
inline constexpr UINT kFirstStatePickId = 33793;  // Change State transitions (and Revoke)
inline constexpr UINT kLastStatePickId = 34793;
inline constexpr UINT kFirstExpandLevelId = 34915;  // Expand One Level's levels
inline constexpr UINT kLastExpandLevelId = 34920;
inline constexpr UINT kFirstComponentCommandId = 49153;  // the vault client's command components
inline constexpr UINT kLastComponentCommandId = 57343;
// The bits of a component id that name its component (one per key: 0,
// 0x800, 0x1000); each key's ids start one above its pick id.
inline constexpr UINT kComponentKeyMask = 0x1800;

// Internal ids: never in a menu, set by the views and the automatic
// commands into the menu context.
inline constexpr UINT kCmdSubmenuPick = 49152;  // the picked id in the argument
inline constexpr UINT kCmdSubmenuPick2 = 51200;  // the same for the components of keys 0x800 and 0x1000
inline constexpr UINT kCmdSubmenuPick3 = 53248;
inline constexpr UINT kCmdDropOnFolder = 50000;
inline constexpr UINT kCmdPrepareDropOnItem = 50001;
inline constexpr UINT kCmdCheckOutPayloadParents = 50003;  // silently, before a paste, drop or link change
inline constexpr UINT kCmdCheckOutTarget = 50004;
inline constexpr UINT kCmdAfterCheckOutPayloadParents = 50005;  // after the command; no action
inline constexpr UINT kCmdAfterCheckOutTarget = 50006;
inline constexpr UINT kCmdPreloadPayloadTrees = 50007;  // the trees the change needs
inline constexpr UINT kCmdPreloadTarget = 50008;
inline constexpr UINT kCmdFetchSelectedTrees = 50010;

// The dispatcher's internal codes.
inline constexpr UINT kCmdInternalPaste = 8;  // a paste, as 32790
inline constexpr UINT kCmdCheckClipboardContainer = 26;  // the payload exported for a check
inline constexpr UINT kCmdCheckClipboardContainer2 = 27;
inline constexpr UINT kCmdInternalNothing = 38;
