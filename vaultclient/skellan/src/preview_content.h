// What the card preview shows for a file, and at what size: the choice of
// renderer from the file itself (its contents first, then its name), and
// the fitting of a page or picture into the preview's area. Without widgets.
#pragma once

#include <QSize>
#include <QString>

namespace skellan {

enum class PreviewKind {
    Image,        // a picture Qt's image readers decode
    Pdf,          // a PDF document (rendered when the PDF module is built in)
    MissingFile,  // nothing (or no regular file) at the path
    UnknownType,  // a file of a type the preview does not render
    Unreadable,   // a picture or PDF that does not decode
    NoPreview,    // a picture or PDF whose render ran out of time or memory, or crashed
};

// The renderer for the file at `posixPath`. A file whose contents are a
// PDF is a PDF whatever its name; an image is one that an image reader
// recognises by its contents. A PDF with `pdfRenderable` false is
// UnknownType.
PreviewKind ChoosePreviewKind(const QString& posixPath, bool pdfRenderable);

// True when this build renders PDF documents (its renderer has the PDF
// module).
bool PdfRenderingAvailable();

// The largest size with `content`'s proportions inside `box`; never larger
// than `content` unless `mayEnlarge` (a page is drawn at any size, a
// picture only up to its own). Empty when either is empty.
QSize FitInside(QSize content, QSize box, bool mayEnlarge);

// The text shown in place of a file that is not rendered: its name and why
// (for a picture or PDF: that its preview is being made).
QString PlaceholderText(PreviewKind kind, const QString& fileName);

}  // namespace skellan
