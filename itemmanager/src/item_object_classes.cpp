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
    // A kept factory is used through the slot's own reference (no reference
    // taken and given back for every object a fetch makes).
    CComPtr<IClassFactory> fetched;
    IClassFactory* factory = slot ? static_cast<IClassFactory*>(slot->mpoFactory) : nullptr;
    if (!factory) {
        HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&fetched));
        if (FAILED(hr)) return hr;
        if (slot) {
            slot->moClsid = clsid;
            slot->mpoFactory = fetched;
        }
        factory = fetched;
    }
    HRESULT hr = factory->CreateInstance(nullptr, iid, object);
    if (FAILED(hr)) *object = nullptr;
    return hr;
}
