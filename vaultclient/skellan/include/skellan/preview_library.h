// The preview library's exports (libSkellan.so): the card preview object a
// program's frame hosts (skellan/api/preview_frame.h).
#pragma once

#include "skellan/api/preview_frame.h"

// A new preview object in `*out` (null when none can be made). `reserved`
// is null.
extern "C" void gvCreateIPreviewFrame(void* reserved, SkellanLib::IPreviewFrame** out);
// Destroys the preview's window (when it still exists) and the object.
// FALSE for a null object.
extern "C" BOOL gvDestroyIPreviewFrame(SkellanLib::IPreviewFrame* preview);
