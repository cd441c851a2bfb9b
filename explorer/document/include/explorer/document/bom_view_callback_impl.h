// BomViewCallbackImpl: the explorer's answer to the preview library's BOM
// view (SkellanLib::IBomViewCallback). The view that hosts the BOM view
// makes it and hands it over; it talks back to that view: a picked path is
// posted to the view to select, a check-in goes to the view's document.
//
// The preview library may hold the callback longer than the view lives:
// the view clears the owner in its destruction (mvClearOwner), and the
// callback then answers without it.
#pragma once

#include "skellan/api/bom_view_callback.h"

#include <atomic>

class CView;

class BomViewCallbackImpl final : public SkellanLib::IBomViewCallback {
public:
    // Made without a reference: its holders add theirs. `owner` is not
    // owned (null: no owner).
    explicit BomViewCallbackImpl(CView* owner) : mpoOwner(owner) {}

    void mvClearOwner() { mpoOwner = nullptr; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    // Deletes the object when the count reaches 0.
    ULONG STDMETHODCALLTYPE Release() override;

    // Posts a SelectPathRequest {path, mode 1} to the owner's window, when
    // there is one and its window still exists. Always S_OK, also when
    // nothing could be posted (the record is then freed).
    HRESULT STDMETHODCALLTYPE SelectPath(const WCHAR* pszPath) override;
    // The owner's document's BOM check-in (CHalvaranDoc::mhCheckInBom);
    // E_FAIL without an owner or a CHalvaranDoc.
    HRESULT STDMETHODCALLTYPE CheckIn(const WCHAR* pszVaultName, LONG lObjectId, LONG lProjectId) override;

private:
    ~BomViewCallbackImpl() = default;

    CView* mpoOwner;  // Not owned.
    std::atomic<ULONG> mlRefCount{0};
};
