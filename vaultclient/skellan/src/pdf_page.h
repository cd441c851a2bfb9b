// The first page of a PDF document, rendered at a size (Qt's PDF module);
// the renderer program's (skellan_render.cpp), never the program's window's.
#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>

namespace skellan {

class PdfPage {
public:
    // Null when the document cannot be opened or has no page (or this
    // build has no PDF module).
    static std::unique_ptr<PdfPage> Open(const QString& posixPath);
    virtual ~PdfPage() = default;

    // The page's size in points.
    virtual QSizeF PointSize() const = 0;
    // The page at `size` pixels, on white; null on failure.
    virtual QImage Render(QSize size) = 0;
};

}  // namespace skellan
