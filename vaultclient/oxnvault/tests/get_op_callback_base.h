// A get-operation callback for tests, held on the stack: its reference
// count is kept but never frees it, and every call answers "go on" until a
// test's callback overrides what it records or answers.
#pragma once

#include "oxnvault/interfaces.h"

namespace oxnvault_testing {

class GetOpCallbackBase : public OxnVaultLib::IOxnGetOpCallback {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != OxnVaultLib::IOxnGetOpCallback::kIid) return E_NOINTERFACE;
        *out = static_cast<OxnVaultLib::IOxnGetOpCallback*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }
    HRESULT STDMETHODCALLTYPE BeginPhase(LONG, LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Step(LONG, BSTR, LONG, VARIANT_BOOL* goOn) override {
        *goOn = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EndPhase(LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE CheckReady() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetOption(LONG, LONG, SHORT* option) override {
        *option = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE FileMessage(LONG, BSTR, HRESULT, BSTR, VARIANT_BOOL* goOn) override {
        *goOn = VARIANT_TRUE;
        return S_OK;
    }

private:
    ULONG references_ = 1;
};

}  // namespace oxnvault_testing
