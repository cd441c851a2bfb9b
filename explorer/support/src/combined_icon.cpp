#include "explorer/support/combined_icon.h"

#include "ui/icons.h"
#include "ui/image_list.h"

CIcon::CIcon(HIMAGELIST list, int base, int overlay) {
    // The layer's image lists always hold 32-bit images with alpha, and its
    // merge draws the overlay over the base keeping both alphas, which is
    // what the combination needs on any depth.
    HIMAGELIST merged = ImageList_Merge(list, base, list, overlay, 0, 0);
    if (!merged) return;
    icon_ = ImageList_GetIcon(merged, 0, ILD_TRANSPARENT);
    ImageList_Destroy(merged);
}

CIcon::~CIcon() {
    if (icon_) DestroyIcon(icon_);
}

HICON CIcon::mhDetach() noexcept {
    HICON icon = icon_;
    icon_ = nullptr;
    return icon;
}
