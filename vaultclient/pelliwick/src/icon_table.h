// The library's icons: which drawing answers a PNG name or an icon id, and
// the icon made from it at a pixel size.
#pragma once

#include "ui/handle_types.h"
#include "winapi/types.h"

#include <string_view>

namespace pelliwick {

// The drawing (a base name of the resource folder ":/pelliwick", drawn at 16
// and 32 pixels) of the PNG resource `pngName`, or empty. The workflow
// states' icons are the status lamps: "PNG_DEFAULT_STATUS" (a state with no
// icon of its own), "PNG_EDIT" (work in progress), "PNG_YELLOW_LIGHT" (under
// review), "PNG_GREEN_LIGHT" (approved), "PNG_RED_LIGHT" (obsolete), beside
// "PNG_CHECK_MARK", "PNG_STOP" and "PNG_WORKFLOW". The explorer's type icons:
// the vault ("PNG_TAVROSK", "PNG_FOLDER_VAULT"), item folders, items and an
// item not up to date ("PNG_ITEM_FOLDER", "PNG_ITEM", "PNG_ITEM_REFRESH"),
// other folders, closed, open and offline, the unknown file, cut lists and
// BOMs, the computer, and the overlays "PNG_OVERLAY_SHARED", "PNG_LINK" and
// "PNG_IGNORE_PREV_STATE_PARAM".
std::string_view DrawingOfPngName(std::u16string_view pngName);
// The drawing of a PNG icon id (400 to 950: 419 the workflow), or empty.
std::string_view DrawingOfPngId(int id);
// The drawing of an icon id outside the PNG range (359: a revoked
// transition), or empty.
std::string_view DrawingOfIconId(int id);

// The pixel size of a size code (kSizeCode...), 0 for an unknown code.
int PixelSizeOfCode(int sizeCode);

// A new icon of `drawing` at `pixels` square (drawn from the nearest of its
// two sizes); null for an empty drawing or a size below 1.
HICON MakeIcon(std::string_view drawing, int pixels);

}  // namespace pelliwick
