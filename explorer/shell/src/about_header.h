// QzC::AboutHeader: the About box's drawn header - the product's picture
// as a banner, with the product name, the program's name and a legal line
// in white over an orange glow. It renders once into a bitmap of its own
// and draws that bitmap; its height is what its texts need.
#pragma once

#include "ui_object.h"

#include <memory>
#include <string>

namespace QzC {

class AboutHeader : public UIObject {
public:
    // The header `width` pixels wide with `caption` (the program's display
    // name): the picture for the screen's small-icon size from the
    // workflow-icon library, the product name from the machine's product
    // key ("ZENTRAVIKO VYL" when it has none).
    AboutHeader(int width, std::u16string caption);
    // The same with the given picture (null: none) and product name.
    AboutHeader(int width, std::u16string caption, std::unique_ptr<Gdiplus::Bitmap> picture,
                std::u16string productName);

    // Renders the header (picture, then the texts) with `graphics` and
    // returns the height the texts need: the last one's bottom, a scaled
    // 3 pixels and 10 more.
    int mlRender(Gdiplus::Graphics& graphics);

    // Draws the rendered header at its place in its size (rendering
    // directly when there is no rendered bitmap).
    void Draw(Gdiplus::Graphics* graphics, int a, int b, int c, int d) override;
    void GetBounds(RECT* bounds) override;

    int mlWidth() const { return width_; }
    int mlHeight() const { return height_; }
    const std::u16string& moProductName() const { return productName_; }
    const std::u16string& moCaption() const { return caption_; }
    const std::u16string& moLegalNotice() const { return legalNotice_; }
    bool mbHasPicture() const { return picture_ != nullptr; }
    // The rendered header, or null.
    Gdiplus::Bitmap* mpoRendered() const { return rendered_.get(); }

private:
    std::unique_ptr<Gdiplus::Bitmap> rendered_;
    std::unique_ptr<Gdiplus::Bitmap> picture_;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::u16string productName_;
    std::u16string caption_;
    std::u16string legalNotice_;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
};

// The workflow-icon library's header picture for a screen whose small
// icons are `smallIconWidth` pixels wide.
int glHeaderPictureId(int smallIconWidth);

// The product name of the machine: its product key's default value, else
// "ZENTRAVIKO VYL".
std::u16string goProductName();

}  // namespace QzC
