// The class objects of the item object classes created by id (folders,
// files, BOMs), each looked up once and kept by its holder: a fetch creates
// an object per returned record, and a lookup in the class registrations
// per object cost more than the object itself. A holder lives for one
// fetch, so a registration changed between two fetches is seen by the next.
#pragma once

#include "com/ccom_ptr.h"
#include "com/class_factory.h"
#include "winapi/types.h"

#include <array>

class CItmObjectClasses {
public:
    CItmObjectClasses() = default;
    CItmObjectClasses(const CItmObjectClasses&) = delete;
    CItmObjectClasses& operator=(const CItmObjectClasses&) = delete;

    // CoCreateInstance(clsid, nullptr, context, iid, object) through the
    // class object kept for `clsid`, looked up with `context` at its first
    // use. A failed lookup is not kept: the next creation looks again.
    HRESULT mhCreateInstance(REFCLSID clsid, DWORD context, REFIID iid, void** object);

private:
    struct Kept {
        CLSID moClsid{};
        CComPtr<IClassFactory> mpoFactory;
    };
    std::array<Kept, 4> moKept;  // the few classes of one fetch; further ones are not kept
};
