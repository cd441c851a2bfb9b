// The main frame's item commands: the table its item-command bar is built
// from (each command's text and icon), the order of that bar, and which of
// the commands a selection shows.
#pragma once

#include "explorer/commands/command_ids.h"

#include "oxnvault/ids.h"

#include "ui/handle_types.h"
#include "winapi/types.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

// One command of the table as the string manager and the icons give it:
// the text is goLocalisedText(number, section, defaultText), the icon the
// PNG `pngName` kept by the application's icons manager under `iconKey`.
struct FrameCommandText {
    UINT id;
    int number;
    const WCHAR* section;  // null: the texts of no section
    const WCHAR* defaultText;
    const WCHAR* pngName;
    DWORD iconKey;
};

// The fixed commands, in the order the table is filled.
extern const std::array<FrameCommandText, 19> kFrameCommandTexts;

// The item-command bar's fixed commands in bar order (the dynamic ones
// follow them).
extern const std::array<UINT, 19> kItemBarOrder;

// A command of the frame's table: one control of the item-command bar.
struct FrameCommandEntry {
    UINT id = 0;
    HICON icon = nullptr;  // Not owned: the application's icons manager keeps it.
    std::u16string tooltip;
    std::u16string description;
    DWORD flags = 0;
    DWORD style = 2;  // icon only
};

// A command the item server adds to the bar for a selection.
struct DynamicCommand {
    UINT id = 0;
    std::u16string text;
    std::u16string pngName;  // may be empty: no icon
    DWORD iconKey = 0;       // where the icons manager keeps the icon
    DWORD flags = 0;         // kDynamicFor* bits
};

// The bits of a dynamic command's flags that say for which selection it
// shows (the selection kinds are those of mvUpdateCommandBars).
inline constexpr DWORD kDynamicForItem = OxnVaultLib::kCommandForItem;
inline constexpr DWORD kDynamicForFolder = OxnVaultLib::kCommandForFolder;
inline constexpr DWORD kDynamicAlways = OxnVaultLib::kCommandAlways;

// The kind of the selected or shown object.
inline constexpr int kSelectionOther = 0;
inline constexpr int kSelectionItem = 1;
inline constexpr int kSelectionFolder = 2;  // a vault or an item folder
inline constexpr int kSelectionFile = 4;
inline constexpr int kSelectionBom = 16;

// What the user may do with the current selection: the permission of each
// command id, and the user's system rights.
class CommandPermissions {
public:
    virtual ~CommandPermissions() = default;
    virtual bool HasPermission(UINT id) const = 0;
    virtual bool mbHasSystemRight(ULONG right) const = 0;
};

// The commands shown for a selection: each fixed command whose permission
// the user holds (Remove From Item through the right of 32801), then each
// dynamic command whose flags suit the selection `kind`.
std::set<UINT> goVisibleCommandIds(const CommandPermissions& permissions, const std::vector<UINT>& extraIds,
                                   const std::map<UINT, DWORD>& extraFlags, int kind);

// Whether a dynamic command with `flags` shows for a selection of `kind`.
bool gbDynamicCommandShows(DWORD flags, int kind);

// "ZENTRAVIKO Morvantile VYL" and "Zentraviko Morvantile Vyl" as the
// product's short name "ZENTRAVIKO VYL", as every menu caption shows it.
std::u16string goBrandedCaption(std::u16string caption);
