// What the card preview's renderer (skellan_render) answers on its standard
// output, shared by the renderer and the library that reads it: a fixed
// header - the rendered thing's own size (a picture's pixels, a page's
// points) and the picture's size - then the picture's pixels, 32-bit
// premultiplied ARGB, row after row.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace skellan {

// The renderer's exit codes beside 0 (the picture written). A render that
// ends any other way - killed, out of time or memory, crashed - made no
// preview.
inline constexpr int kRenderExitUsage = 2;       // a wrong command line
inline constexpr int kRenderExitUnreadable = 3;  // the file does not decode

struct RenderedPicture {
    QSize contentSize;  // the picture's own size, or the page's in points
    QImage image;       // fitted inside the box it was asked for
};

QByteArray EncodeRenderedPicture(QSize contentSize, const QImage& image);

// The most bytes an answer for a box of `box` pixels takes.
qsizetype MaxRenderedBytes(QSize box);

// The answer in `bytes`, rendered for a box of `box` pixels; nothing when
// it is cut short, longer than its header says, or larger than the box.
std::optional<RenderedPicture> DecodeRenderedPicture(const QByteArray& bytes, QSize box);

}  // namespace skellan
