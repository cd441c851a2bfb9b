// A server library of the build registered on the benchmark's machine, as
// its installer would: loaded from the bin folder, its DllRegisterServer
// called, unloaded again.
#pragma once

#include "com/runtime.h"
#include "winapi/modules.h"

// False when the library cannot be loaded, has no DllRegisterServer or its
// registration fails.
inline bool RegisterServerLibrary(const char16_t* library) {
    HMODULE module = LoadLibraryW(library);
    if (!module) return false;
    auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
    const bool registered = registerServer && registerServer() == S_OK;
    FreeLibrary(module);
    return registered;
}
