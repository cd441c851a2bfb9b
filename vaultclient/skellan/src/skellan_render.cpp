// skellan_render: the card preview's renderer. The preview library starts
// it for each picture or PDF page it shows (render_job.h), with a time and
// a memory limit, so that a hostile file - a page tree without end, a
// drawing of millions of strokes, a picture that decompresses into
// gigabytes - costs this process, never the program's window.
//
//   skellan_render image|pdf <file> <width> <height>
//
// Writes the picture, or the PDF's first page on white, fitted inside
// <width> x <height> pixels to standard output (render_protocol.h; a
// picture is never enlarged). Exit code: 0 when written,
// kRenderExitUnreadable when the file does not decode, kRenderExitUsage for
// a wrong command line.
#include "pdf_page.h"
#include "preview_content.h"
#include "render_protocol.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <unistd.h>

namespace {

using namespace skellan;

std::optional<RenderedPicture> RenderImage(const QString& path, QSize box) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull()) return std::nullopt;
    const QSize fitted = FitInside(picture.size(), box, false);
    if (fitted.isEmpty()) return std::nullopt;
    QImage shown =
        fitted == picture.size() ? picture : picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return RenderedPicture{picture.size(), std::move(shown)};
}

std::optional<RenderedPicture> RenderPdf(const QString& path, QSize box) {
    const std::unique_ptr<PdfPage> page = PdfPage::Open(path);
    if (!page) return std::nullopt;
    const QSize points = page->PointSize().toSize().expandedTo(QSize(1, 1));
    const QSize fitted = FitInside(points, box, true);
    QImage shown = page->Render(fitted);
    if (shown.isNull()) return std::nullopt;
    return RenderedPicture{points, std::move(shown)};
}

bool WriteAll(const QByteArray& bytes) {
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, next, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        next += written;
        left -= written;
    }
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: skellan_render image|pdf <file> <width> <height>\n");
    return kRenderExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return Usage();
    const bool pdf = std::strcmp(argv[1], "pdf") == 0;
    if (!pdf && std::strcmp(argv[1], "image") != 0) return Usage();
    const int width = std::atoi(argv[3]);
    const int height = std::atoi(argv[4]);
    if (width < 1 || height < 1 || width > 16384 || height > 16384) return Usage();
    QCoreApplication application(argc, argv);  // the image readers' plug-ins
    const QString path = QString::fromLocal8Bit(argv[2]);
    const std::optional<RenderedPicture> rendered =
        pdf ? RenderPdf(path, QSize(width, height)) : RenderImage(path, QSize(width, height));
    // The PDF module keeps part of a document that failed to load: the
    // process's end takes it back.
    if (!rendered) std::_Exit(kRenderExitUnreadable);
    return WriteAll(EncodeRenderedPicture(rendered->contentSize, rendered->image)) ? 0 : EXIT_FAILURE;
}
