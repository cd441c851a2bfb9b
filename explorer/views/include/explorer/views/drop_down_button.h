// CDropDownButton: the list of a drop-down button of the main frame's
// item-command bar, filled by the active item view when the list is about to
// open. Change State (32793) lists the workflow transitions the selected
// objects can take, each as an entry 33793 + i that carries the transition's
// name and whether it is a revoke; Expand One Level (32915) lists the five
// expand depths 34915 to 34919. The view keeps the button until an entry is
// picked, and turns the pick into its command. GUI thread only.
#pragma once

#include "explorer/views/sub_menu.h"

#include "com/variant.h"
#include "winapi/types.h"

#include <map>

class CXTPCommandBar;

// Change State lists at most this many transitions: the view takes the
// picks 33793 to 34793 only.
inline constexpr LONG kMaxStatePicks = 1001;

class CDropDownButton : public CSubMenu {
public:
    CDropDownButton() = default;
    ~CDropDownButton() override;

    // The list to fill (a popup of the command bar). Not owned.
    void mvSetPopup(CXTPCommandBar* popup) { mpoPopup = popup; }

    // Fills the list for `context`'s command: Change State, Expand One
    // Level; S_OK without effect for other ids.
    HRESULT mhShow(ItmMenuContext& context) override;

    // Change State: E_POINTER without the view's document or a list; S_OK
    // and an empty list without a selected row; the item server's failure
    // (the list stays empty).
    HRESULT mhFillChangeState();
    // Expand One Level: E_POINTER without the view's document or a list.
    HRESULT mhFillExpandLevels();

    // What entry `id` picks: the transition's name (VT_BSTR) and whether it
    // is a revoke; false for an id of no entry.
    bool mbGetPick(UINT id, VARIANT& argument, bool& revoke) const;

private:
    void mvClear();

    CXTPCommandBar* mpoPopup = nullptr;   // Not owned: the frame's command bars own it.
    std::map<UINT, VARIANT> moArguments;  // Owned: cleared with the button.
    std::map<UINT, LONG> moRevokeFlags;
};
