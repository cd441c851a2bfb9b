// What a master view asks of its main frame for the vault client's own
// commands: the frame keeps one command object per key (0 for the context
// menus, 0x800 for the menu bar's View menu, 0x1000 for the item-command
// bar) and shows the commands of the last two in its bars. The main frame
// implements it.
#pragma once

#include "com/unknown.h"
#include "ui/handle_types.h"
#include "winapi/types.h"

struct SAFEARRAY;

// The keys of the command objects: the bits kComponentKeyMask of their ids.
inline constexpr DWORD kContextMenuCommandsKey = 0;
inline constexpr DWORD kViewMenuCommandsKey = 0x800;
inline constexpr DWORD kCommandBarCommandsKey = 0x1000;

class DynamicCommandsFrameLink {
public:
    // The command object kept under the key of `id` (id & 0x1800); null
    // when none is kept. Not add-ref'd.
    virtual IUnknown* mpoGetCommandComponent(DWORD id) const = 0;
    // Keeps `component` (a reference of its own) under the key of `id`, in
    // place of the earlier one.
    virtual void mvSetCommandComponent(DWORD id, IUnknown* component) = 0;
    // Shows the items of `menu` in the menu bar's View menu after its own
    // first item: checked where bit i of `checkedBits` is set, with the
    // workflow icons of `iconIds` (SAFEARRAY(VT_I4), may be null; the
    // caller's). E_OXN_NULL_VALUE without a menu, a menu bar or a View menu.
    virtual HRESULT mhConvertMenuToControls(HMENU menu, ULONG checkedBits, SAFEARRAY* iconIds) = 0;
    // Takes the commands of `commands` (answering IItemServerCommands) as
    // the item-command bar's extra commands, replacing the earlier ones.
    virtual HRESULT mhAddItemServerCommands(IUnknown* commands) = 0;

protected:
    ~DynamicCommandsFrameLink() = default;
};
