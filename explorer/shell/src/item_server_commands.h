// The item server's dynamic commands: extra commands it offers for a
// selection, which the main frame adds to its item-command bar. The menu
// information of the selection answers this interface when the item server
// has such commands; without it there are none.
#pragma once

#include "com/bstr.h"
#include "com/unknown.h"
#include "winapi/types.h"

struct IItemServerCommands : IUnknown {
    COM_INTERFACE_ID("5EC3E28A-A4C8-4981-A151-11E3680AE81F");
    // Slot 3: how many commands there are.
    virtual HRESULT STDMETHODCALLTYPE GetCommandCount(LONG* count) = 0;
    // Slot 4: command `index` (0-based): its id, its text (the caller frees
    // it), the name of its PNG icon (may be null; the caller frees it) with
    // the key the icons manager keeps it under, and its flags (which
    // selections show it: kDynamicForItem, kDynamicForFolder, kDynamicAlways).
    virtual HRESULT STDMETHODCALLTYPE GetCommand(LONG index, LONG* id, BSTR* text, BSTR* pngName, LONG* iconKey,
                                                 ULONG* flags) = 0;
};
