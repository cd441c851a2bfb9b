// libPelliwick.so, the shared library that "Pelliwick.dll" finds: its three
// exports.
#include "icon_table.h"
#include "pelliwick/exports.h"

#include <exception>
#include <string_view>
#include <type_traits>

namespace {

constexpr int kDefaultPixels = 16;

int PixelsOf(int width, int height) {
    if (width == 0 && height == 0) return kDefaultPixels;
    return width > height ? width : height;
}

}  // namespace

// Nothing may leave a C export: a failure gives no icon.
extern "C" __attribute__((visibility("default"))) HICON ghLoadWFPngImageIconAsPerDPI(const WCHAR* pngName,
                                                                                     int sizeCode) {
    if (!pngName) return nullptr;
    try {
        return pelliwick::MakeIcon(pelliwick::DrawingOfPngName(pngName), pelliwick::PixelSizeOfCode(sizeCode));
    } catch (const std::exception&) {
        return nullptr;
    }
}

extern "C" __attribute__((visibility("default"))) HICON ghLoadWfPNGImageIconImpl(int id, int, int width, int height) {
    try {
        return pelliwick::MakeIcon(pelliwick::DrawingOfPngId(id), PixelsOf(width, height));
    } catch (const std::exception&) {
        return nullptr;
    }
}

extern "C" __attribute__((visibility("default"))) HICON ghLoadWfIconImpl(int id, int, int, int width, int height) {
    try {
        return pelliwick::MakeIcon(pelliwick::DrawingOfIconId(id), PixelsOf(width, height));
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The exports' types are the ones callers cast their lookups to.
static_assert(std::is_same_v<decltype(&ghLoadWFPngImageIconAsPerDPI), pelliwick::LoadPngIconAsPerDpiFunction>);
static_assert(std::is_same_v<decltype(&ghLoadWfPNGImageIconImpl), pelliwick::LoadPngIconByIdFunction>);
static_assert(std::is_same_v<decltype(&ghLoadWfIconImpl), pelliwick::LoadIconByIdFunction>);
