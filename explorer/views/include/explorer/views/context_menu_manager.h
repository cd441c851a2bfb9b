// ContextMenuManager: the popup menu of a right click in an item view, made
// on the stack of the click. It chooses the menu by what is selected, loads
// and translates it, enables its commands by the user's rights on the
// selection, completes it with what the item server computes (the versions
// of Get Version, the transitions of Change State, the caption of Change
// Link Type) and with the vault client's own commands, shows it at the
// cursor and returns the chosen command as an ItmMenuContext.
//
// The versions and transitions get ids of their own, from a range no static
// command uses, and are found again through the manager's entry table: the
// popup answers only an id. The manager owns the entries' contexts and the
// versions' icons for the menu's life. GUI thread only.
#pragma once

#include "explorer/views/sub_menu.h"

#include "explorer/commands/itm_menu_context.h"

#include "ui/handle_types.h"
#include "ui/window_types.h"
#include "winapi/types.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class UserPermissions;

// The menus of the item views (command_menus.h), by what was clicked:
// `rowHit` a row under the cursor, `loggedIn` the view's vault has its item
// manager, `countClass` and `objectType` the selection's kind
// (CMasterViewHelper::mvGetSelectionKind). kNoContextMenu when none
// applies; kUnusableSelection when the selection gives nothing usable.
inline constexpr UINT kNoContextMenu = 0;
inline constexpr UINT kUnusableSelection = 0xFFFFFFFF;
UINT guContextMenuFor(bool actionPane, bool rowHit, bool loggedIn, LONG countClass, LONG objectType);

// The menu kind the vault client's commands are asked for in `menuId`
// (OxnVaultLib::kMenuKind* bits); 0 for a menu that takes none.
ULONG gulVaultCommandsMenuKind(UINT menuId);

// Removes every separator that directly follows another one, the last
// first; submenus are left as they are.
void gvRemoveDoubledSeparators(HMENU menu);

// Where the vault client's commands go in `menu`: right after the item
// Change State, or after the submenu whose first entry runs Change State
// (its entry data an ItmMenuContext of 32793); the end when there is none.
UINT guPositionAfterChangeState(HMENU menu);

// The result of mhShow when no menu applies or nothing was chosen.
inline constexpr HRESULT kNoMenuChoice = static_cast<HRESULT>(0xFFFFFFFE);

// The ids of the entries the manager adds (versions, transitions): a range
// no menu, command bar or component uses.
inline constexpr UINT kFirstMenuEntryId = 40000;
inline constexpr UINT kLastMenuEntryId = 48999;

class ContextMenuManager : public CSubMenu {
public:
    explicit ContextMenuManager(CMasterView* view = nullptr);
    ~ContextMenuManager() override;

    // The menu for the view's selection at the cursor: S_OK with the chosen
    // command in `context` (Delete with Shift held becomes Destroy; an entry
    // the manager added gives its context's id, argument and revoke flag; a
    // component's id (49153 and up) gives 49152 with the id as VT_I4
    // argument); kNoMenuChoice when no menu applies or nothing was chosen;
    // E_UNEXPECTED when the selection gives nothing usable or the menu
    // cannot be loaded; E_POINTER without a view or document. A failure of
    // the vault client's commands ends the click with its HRESULT.
    HRESULT mhShow(ItmMenuContext& context) override;
    // The same for a click at the screen point `cursor`, on a row or not.
    HRESULT mhShowAt(POINT cursor, bool rowHit, ItmMenuContext& context);

    // Fills the parts of `menu` that the selection decides: its commands
    // enabled by the user's rights (none when the item server's query
    // fails), Change Link Type's caption (and greyed unless one File is
    // selected), and the versions and transitions as submenus of Get
    // Version and Change State. Nothing without a document or current
    // vault.
    void mvFillDynamicItems(HMENU menu);
    // Enables or greys the commands of `menu` and its submenus that have a
    // rights rule (Remove From Item asked as 32801); other ids stay.
    static void mvEnableByRights(HMENU menu, const UserPermissions& permissions);

    // The entry `id` added to the menu: its context and caption; null when
    // the manager added none of that id.
    struct Entry {
        std::unique_ptr<ItmMenuContext> context;
        std::u16string caption;
    };
    const Entry* mpoFindEntry(UINT id) const;
    std::size_t mnEntryCount() const noexcept { return moEntries.size(); }

    // Turns the chosen `id` into the command of `context`.
    HRESULT mhTakeChoice(UINT id, ItmMenuContext& context) const;

private:
    // A new entry with the next free id; 0 when the range is used up.
    UINT muAddEntry(LONG commandId, std::u16string caption, ItmMenuContext*& context);
    void mvAddVersions(HMENU menu, SAFEARRAY* versions);
    void mvAddTransitions(HMENU menu, SAFEARRAY* transitions, bool oneNode);
    void mvReleaseIcons();

    std::map<UINT, Entry> moEntries;
    UINT muNextEntryId = kFirstMenuEntryId;
    std::vector<HICON> moIcons;  // Owned: the versions' icons, destroyed with the manager.
};
