#include "com/string_resources.h"

#include "com/cstring.h"

#include <atomic>

namespace com {
namespace {

// Set once at load by the UI layer; read on the GUI thread.
std::atomic<StringResourceLookup> installed{nullptr};

}  // namespace

void SetStringResourceLookup(StringResourceLookup lookup) { installed.store(lookup); }

bool LoadResourceString(UINT id, std::u16string& text) {
    StringResourceLookup lookup = installed.load();
    return lookup && lookup(id, text);
}

}  // namespace com

BOOL CString::LoadString(UINT id) {
    std::u16string text;
    if (!com::LoadResourceString(id, text)) return FALSE;
    text_ = std::move(text);
    return TRUE;
}
