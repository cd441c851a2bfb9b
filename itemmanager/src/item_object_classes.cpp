#include "item_object_classes.h"

#include "com/runtime.h"

HRESULT CItmObjectClasses::mhCreateInstance(REFCLSID clsid, DWORD context, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    Kept* slot = nullptr;
    for (Kept& kept : moKept) {
        if (!kept.mpoFactory) {
            if (!slot) slot = &kept;
        } else if (kept.moClsid == clsid) {
            slot = &kept;
            break;
        }
    }
    CComPtr<IClassFactory> factory;
    if (slot && slot->mpoFactory) {
        factory = slot->mpoFactory;
    } else {
        HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
        if (FAILED(hr)) return hr;
        if (slot) {
            slot->moClsid = clsid;
            slot->mpoFactory = factory;
        }
    }
    HRESULT hr = factory->CreateInstance(nullptr, iid, object);
    if (FAILED(hr)) *object = nullptr;
    return hr;
}
