#include "preview_content.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>

namespace skellan {

PreviewKind ChoosePreviewKind(const QString& posixPath, bool pdfRenderable) {
    const QFileInfo info(posixPath);
    if (posixPath.isEmpty() || !info.isFile()) return PreviewKind::MissingFile;
    // The contents decide: a vault keeps files under any name, and a name
    // alone would send a text file called ".png" to the image reader.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchContent);
    if (type.inherits(QStringLiteral("application/pdf")))
        return pdfRenderable ? PreviewKind::Pdf : PreviewKind::UnknownType;
    QImageReader reader(posixPath);
    reader.setDecideFormatFromContent(true);
    if (reader.canRead()) return PreviewKind::Image;
    return PreviewKind::UnknownType;
}

bool PdfRenderingAvailable() {
#ifdef SKELLAN_HAS_QT_PDF
    return true;
#else
    return false;
#endif
}

QSize FitInside(QSize content, QSize box, bool mayEnlarge) {
    if (content.isEmpty() || box.isEmpty()) return {};
    if (!mayEnlarge && content.width() <= box.width() && content.height() <= box.height()) return content;
    QSize fitted = content.scaled(box, Qt::KeepAspectRatio);
    // A very thin picture still shows as one pixel across.
    return fitted.expandedTo(QSize(1, 1));
}

QString PlaceholderText(PreviewKind kind, const QString& fileName) {
    switch (kind) {
    case PreviewKind::MissingFile:
        return QStringLiteral("%1\nThe file is not there.").arg(fileName);
    case PreviewKind::UnknownType:
        return QStringLiteral("%1\nNo preview for this type of file.").arg(fileName);
    case PreviewKind::Image:
    case PreviewKind::Pdf:
        return QStringLiteral("%1\nThe preview is being made.").arg(fileName);
    case PreviewKind::NoPreview:
        return QStringLiteral("%1\nThe preview could not be made.").arg(fileName);
    case PreviewKind::Unreadable:
        break;
    }
    return QStringLiteral("%1\nThe file is damaged or cannot be read.").arg(fileName);
}

}  // namespace skellan
