// The callback of the preview library's BOM view (SkellanLib): the view,
// shown inside a program's window, reports back to that program through it.
// The program implements it and hands it to the view, which calls it on the
// program's GUI thread, by vtable slot (QueryInterface being slot 0): the
// declaration order is the contract.
#pragma once

#include "com/unknown.h"
#include "winapi/types.h"

namespace SkellanLib {

struct IBomViewCallback : IUnknown {
    COM_INTERFACE_ID("2CCA28E6-D540-4CB2-A0EB-4567DB04C5DB");
    // Slot 3: the user picked `pszPath`, a path in the vault view; the
    // program shows it selected. S_OK.
    virtual HRESULT STDMETHODCALLTYPE SelectPath(const WCHAR* pszPath) = 0;
    // Slot 4: the user checks in the BOM `lObjectId` of the item folder
    // `lProjectId` in the vault named `pszVaultName`. The check-in's result.
    virtual HRESULT STDMETHODCALLTYPE CheckIn(const WCHAR* pszVaultName, LONG lObjectId, LONG lProjectId) = 0;

protected:
    ~IBomViewCallback() = default;
};

}  // namespace SkellanLib
