// The library's pictures: which drawing answers a picture id, and the
// picture made from it.
#pragma once

#include "ui/handle_types.h"

#include <string_view>

namespace pelliwick {

// The drawing (a base name of the resource folder ":/pelliwick") of
// picture `id`, or empty.
std::string_view DrawingOfPicture(int id);

// A new icon holding the drawing's picture at its own size; null for an
// empty drawing.
HICON MakePicture(std::string_view drawing);

}  // namespace pelliwick
