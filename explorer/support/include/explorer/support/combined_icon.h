// CIcon: the holder of one icon made of two images of an image list, a base
// image with an overlay drawn over it, keeping the images' alpha. The icon
// is destroyed with the holder unless it is taken out (mhDetach).
#pragma once

#include "ui/handle_types.h"

class CIcon {
public:
    // The base image `base` of `list` with image `overlay` over it at (0, 0);
    // no icon when the list or either index is not valid.
    CIcon(HIMAGELIST list, int base, int overlay);
    virtual ~CIcon();
    CIcon(const CIcon&) = delete;
    CIcon& operator=(const CIcon&) = delete;

    HICON Handle() const noexcept { return icon_; }
    // The icon, now the caller's to destroy; the holder is empty afterwards.
    HICON mhDetach() noexcept;

private:
    HICON icon_ = nullptr;  // Owned.
};
