// Pelliwick, the vault client's workflow-icon library: a plain shared
// library ("Pelliwick.dll") that a program loads by its full path from the
// vault client's install folder and asks for icons through three C exports.
// Each answers a new icon (ui/icons.h) that the caller destroys, or null
// when the library has no such icon or size.
#pragma once

#include "ui/handle_types.h"
#include "winapi/types.h"

namespace pelliwick {

// The library's file name and its exports.
inline constexpr WCHAR kLibraryName[] = u"Pelliwick.dll";
inline constexpr char kLoadPngIconAsPerDpiExport[] = "ghLoadWFPngImageIconAsPerDPI";
inline constexpr char kLoadPngIconByIdExport[] = "ghLoadWfPNGImageIconImpl";
inline constexpr char kLoadIconByIdExport[] = "ghLoadWfIconImpl";
inline constexpr char kLoadPictureExport[] = "ghLoadWfPictureImpl";

// The size codes of the icon by name: 3 for 16-pixel row and menu icons (a
// 96-DPI screen), 1 for rows on a denser screen and 4 for the large size, both
// 32 pixels.
inline constexpr int kSizeCodeSmall = 3;
inline constexpr int kSizeCodeDense = 1;
inline constexpr int kSizeCodeLarge = 4;

// The PNG icon `pngName` ("PNG_WORKFLOW") at the pixel size of `sizeCode`.
using LoadPngIconAsPerDpiFunction = HICON (*)(const WCHAR* pngName, int sizeCode);
// The PNG icon of `id` (400 to 950) at width x height (0: 16 pixels).
// `flags` is 32768 from every caller and changes nothing.
using LoadPngIconByIdFunction = HICON (*)(int id, int flags, int width, int height);
// The icon of `id` (an id outside the PNG range, e.g. 359: a revoked
// transition) at width x height (0: 16 pixels). `kind` (1) and `flags`
// (32768) are what every caller passes and change nothing.
using LoadIconByIdFunction = HICON (*)(int id, int kind, int flags, int width, int height);

// The pictures of the library by id, each at its own size (the image of
// the new icon): the About box's header pictures, one per screen scale
// (342 at 100 %, 958 at 125 %, 959 at 150 %, 960 at 200 %, 961 at 250 %),
// and its bottom picture 346.
inline constexpr int kPictureAboutHeader = 342;
inline constexpr int kPictureAboutHeader125 = 958;
inline constexpr int kPictureAboutHeader150 = 959;
inline constexpr int kPictureAboutHeader200 = 960;
inline constexpr int kPictureAboutHeader250 = 961;
inline constexpr int kPictureAboutBottom = 346;
using LoadPictureFunction = HICON (*)(int id);

}  // namespace pelliwick
