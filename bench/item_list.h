// An item array for the item manager's calls, made of the benchmark's own
// objects, and the count of one it returns.
#pragma once

#include "bellquist/item_interfaces.h"
#include "com/safearray.h"

// A SAFEARRAY of VARIANT (lower bound 0) whose elements are VT_DISPATCH,
// each holding its object with a reference of its own; for the caller to
// destroy. `Objects` is a range of IItmObject* or of smart pointers to them.
template <class Objects>
SAFEARRAY* ItemList(const Objects& objects) {
    SAFEARRAY* list = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(objects.size()));
    VARIANT* values = nullptr;
    SafeArrayAccessData(list, reinterpret_cast<void**>(&values));
    size_t i = 0;
    for (BellquistLib::IItmObject* object : objects) {
        object->AddRef();
        values[i].vt = VT_DISPATCH;
        values[i].pdispVal = object;
        ++i;
    }
    SafeArrayUnaccessData(list);
    return list;
}

// The elements of a one-dimensional array; 0 for none.
inline ULONG ItemCount(SAFEARRAY* array) { return array ? array->rgsabound[0].cElements : 0; }
