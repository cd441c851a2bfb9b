// A stand-in for the workflow-icon library, built as a real shared library
// named as the library (libPelliwick.so) in a folder of its own. Its exports
// record each call, and answer a new 1 x 1 icon. Built once with all three
// exports and once (FAKE_WITHOUT_ICON_BY_ID) without "ghLoadWfIconImpl".
#include "ui/gdiplus.h"
#include "ui/handle_types.h"
#include "winapi/text.h"
#include "winapi/types.h"

#include <string>

namespace {

std::string& Calls() {
    static std::string calls;
    return calls;
}

HICON Record(const std::string& call) {
    Calls() += call + ";";
    Gdiplus::Bitmap bitmap(1, 1);
    HICON icon = nullptr;
    bitmap.GetHICON(&icon);
    return icon;
}

}  // namespace

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

// The calls since the last read, "name(arguments);" each, and forgotten.
FAKE_EXPORT const char* FakeTakeCalls() {
    static std::string taken;
    taken.swap(Calls());
    Calls().clear();
    return taken.c_str();
}

FAKE_EXPORT HICON ghLoadWFPngImageIconAsPerDPI(const WCHAR* name, int sizeCode) {
    return Record("byName(" + winapi::ToUtf8(name ? name : u"") + "," + std::to_string(sizeCode) + ")");
}

FAKE_EXPORT HICON ghLoadWfPNGImageIconImpl(int id, int flags, int width, int height) {
    return Record("png(" + std::to_string(id) + "," + std::to_string(flags) + "," + std::to_string(width) + "," +
                  std::to_string(height) + ")");
}

#ifndef FAKE_WITHOUT_ICON_BY_ID
FAKE_EXPORT HICON ghLoadWfIconImpl(int id, int kind, int flags, int width, int height) {
    return Record("icon(" + std::to_string(id) + "," + std::to_string(kind) + "," + std::to_string(flags) + "," +
                  std::to_string(width) + "," + std::to_string(height) + ")");
}
#endif
