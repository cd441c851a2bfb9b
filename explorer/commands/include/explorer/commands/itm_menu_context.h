// ItmMenuContext: one item command on its way from its source (menu bar,
// tool bar, context menu, drop-down, dynamic submenu, drop, in-place rename)
// to the command dispatcher: the command id with the values the source
// adds. It lives on the stack of the code that runs the command, or on the
// heap as the item data of a menu entry built at run time, owned by the menu.
#pragma once

#include "com/bstr_t.h"
#include "com/variant.h"
#include "ui/framework/object.h"
#include "winapi/types.h"

class ItmMenuContext : public CObject {
    DECLARE_DYNAMIC(ItmMenuContext)
public:
    // The context of command `id`, otherwise reset.
    explicit ItmMenuContext(LONG id = 0);
    ~ItmMenuContext() override;
    ItmMenuContext(const ItmMenuContext&) = delete;
    ItmMenuContext& operator=(const ItmMenuContext&) = delete;

    // Id 0, argument empty (VT_EMPTY), view kind 0, both texts the empty
    // string (never null), not a revoke. An allocation failure of the texts
    // raises E_OUTOFMEMORY as a COM error.
    void Reset();

    // 1 when the command comes from the item-folder view, 2 from the action
    // pane; set by the view's clipboard preparation.
    LONG mlViewKind = 0;
    LONG mlCommandId = 0;
    // The command's value: VT_UI8 the version of Get Version, VT_BSTR the
    // transition of Change State, VT_I4 the picked id of a dynamic command;
    // VT_EMPTY otherwise. Owned: cleared by Reset and the destructor.
    VARIANT moArgument;
    _bstr_t moNewName;     // the new name of a rename
    _bstr_t moSecondText;  // empty unless a command sets it
    bool mbRevoke = false;  // the picked state transition is a revoke
};
