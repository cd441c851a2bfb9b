// The About box's pictures from the vault client's workflow-icon library.
#pragma once

#include "ui/gdiplus.h"

#include <memory>

// Picture `id` of the workflow-icon library (pelliwick/exports.h) as a
// bitmap of its own pixels, copied before the library is let go; null when
// the library, its export or the picture is missing.
std::unique_ptr<Gdiplus::Bitmap> goLoadWorkflowPicture(int id);
