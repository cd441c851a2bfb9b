#include "about_header.h"

#include "about_pictures.h"

#include "castavy/dpi_helper.h"
#include "common/settings_light.h"
#include "pelliwick/exports.h"
#include "ui/system_metrics.h"

#include <cstring>
#include <utility>

namespace QzC {

namespace {

constexpr WCHAR kDefaultProductName[] = u"ZENTRAVIKO VYL";
constexpr WCHAR kLegalNotice[] = u"Copyright \u00a9 Zentraviko. All rights reserved.";

// The texts' place in the header.
constexpr int kTextLeft = 16;
constexpr int kTextTop = 10;
constexpr int kTextRightMargin = 26;

// The glow behind each text: orange, fading outwards.
constexpr BYTE kGlowRed = 200, kGlowGreen = 130, kGlowBlue = 1;

// Arial at `pixels`, normal weight, as the screen's DC makes it.
std::unique_ptr<Gdiplus::Font> ArialFont(int pixels) {
    LOGFONTW description{};
    description.lfHeight = pixels;
    description.lfWeight = FW_NORMAL;
    description.lfQuality = CLEARTYPE_QUALITY;
    std::memcpy(description.lfFaceName, u"Arial", sizeof(u"Arial"));
    HDC screen = GetDC(nullptr);
    auto font = std::make_unique<Gdiplus::Font>(screen, &description);
    if (screen) ReleaseDC(nullptr, screen);
    return font;
}

// Draws `text` with its glow at the box's top left and moves the box down
// by the text's height.
void DrawGlowingText(Gdiplus::Graphics& graphics, const std::u16string& text, const Gdiplus::Font& font,
                     const Gdiplus::StringFormat& format, Gdiplus::RectF& box) {
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    Gdiplus::RectF measured;
    graphics.MeasureString(text.c_str(), -1, &font, box, &format, &measured);
    for (int i = 1; i <= 2; ++i) {
        const Gdiplus::SolidBrush glow(
            Gdiplus::Color(static_cast<BYTE>(130 - 40 * i), kGlowRed, kGlowGreen, kGlowBlue));
        const Gdiplus::REAL offset = static_cast<Gdiplus::REAL>(i);
        // At the place, right, down, and down-left of it.
        const Gdiplus::PointF shifts[] = {{0, 0}, {offset, 0}, {0, offset}, {-offset, offset}};
        for (const Gdiplus::PointF& shift : shifts) {
            const Gdiplus::RectF at(box.X + shift.X, box.Y + shift.Y, box.Width, box.Height);
            graphics.DrawString(text.c_str(), -1, &font, at, &format, &glow);
        }
    }
    const Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    graphics.DrawString(text.c_str(), -1, &font, box, &format, &white);
    box.Y += measured.Height;
}

}  // namespace

int glHeaderPictureId(int smallIconWidth) {
    if (smallIconWidth >= 40) return pelliwick::kPictureAboutHeader250;
    if (smallIconWidth >= 32) return pelliwick::kPictureAboutHeader200;
    if (smallIconWidth >= 24) return pelliwick::kPictureAboutHeader150;
    if (smallIconWidth >= 20) return pelliwick::kPictureAboutHeader125;
    return pelliwick::kPictureAboutHeader;
}

std::u16string goProductName() {
    SettingsLight settings;
    std::u16string name;
    if (Registry* key = settings.mpoGetMachineKey()) key->mbGetString(u"", name);
    return name.empty() ? std::u16string(kDefaultProductName) : name;
}

AboutHeader::AboutHeader(int width, std::u16string caption)
    : AboutHeader(width, std::move(caption), goLoadWorkflowPicture(glHeaderPictureId(GetSystemMetrics(SM_CXSMICON))),
                  goProductName()) {}

AboutHeader::AboutHeader(int width, std::u16string caption, std::unique_ptr<Gdiplus::Bitmap> picture,
                         std::u16string productName)
    : picture_(std::move(picture)),
      width_(width),
      productName_(std::move(productName)),
      caption_(std::move(caption)),
      legalNotice_(kLegalNotice) {
    if (picture_) {
        pictureWidth_ = static_cast<int>(picture_->GetWidth());
        pictureHeight_ = static_cast<int>(picture_->GetHeight());
    }
    height_ = pictureHeight_;
    if (width_ < 1) return;
    // Rendered at the picture's height first; when the texts need another
    // height (always without a picture), rendered again at theirs, so that
    // neither the texts nor the picture are cut or squeezed.
    for (int pass = 0; pass < 2; ++pass) {
        rendered_ = std::make_unique<Gdiplus::Bitmap>(width_, std::max(height_, 1), PixelFormat32bppARGB);
        Gdiplus::Graphics graphics(rendered_.get());
        const int needed = mlRender(graphics);
        if (needed == height_) break;
        height_ = needed;
    }
}

int AboutHeader::mlRender(Gdiplus::Graphics& graphics) {
    if (picture_) {
        if (pictureWidth_ < width_) {
            // Right-aligned; the strip left of it continues the picture's
            // top-left colour.
            Gdiplus::Color corner(255, 0, 0, 0);
            if (picture_->GetPixel(0, 0, &corner) != Gdiplus::Ok) corner = Gdiplus::Color(255, 0, 0, 0);
            const Gdiplus::SolidBrush strip(corner);
            graphics.FillRectangle(&strip, left_, top_, width_ - pictureWidth_, std::max(height_, pictureHeight_));
            graphics.DrawImage(picture_.get(), left_ + width_ - pictureWidth_, top_, pictureWidth_, pictureHeight_);
        } else {
            graphics.DrawImage(picture_.get(), left_, top_, pictureWidth_, pictureHeight_);
        }
    }
    Gdiplus::StringFormat format;
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    const std::unique_ptr<Gdiplus::Font> large = ArialFont(CDPIHelper::scaleY(26));
    const Gdiplus::Font small(u"Segoe UI", static_cast<Gdiplus::REAL>(CDPIHelper::scaleY(18)),
                              Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::RectF box(static_cast<Gdiplus::REAL>(left_ + kTextLeft), static_cast<Gdiplus::REAL>(top_ + kTextTop),
                       static_cast<Gdiplus::REAL>(width_ - kTextRightMargin), static_cast<Gdiplus::REAL>(height_));
    if (!productName_.empty()) DrawGlowingText(graphics, productName_, *large, format, box);
    if (!caption_.empty()) DrawGlowingText(graphics, caption_, *large, format, box);
    if (!legalNotice_.empty()) DrawGlowingText(graphics, legalNotice_, small, format, box);
    return static_cast<int>(box.Y + 0.5f) - top_ + CDPIHelper::scaleY(3) + 10;
}

void AboutHeader::Draw(Gdiplus::Graphics* graphics, int, int, int, int) {
    if (!graphics || height_ < 1) return;
    if (rendered_)
        graphics->DrawImage(rendered_.get(), left_, top_, width_, height_);
    else
        mlRender(*graphics);
}

void AboutHeader::GetBounds(RECT* bounds) {
    if (bounds) *bounds = RECT{left_, top_, left_ + width_, top_ + height_};
}

}  // namespace QzC
