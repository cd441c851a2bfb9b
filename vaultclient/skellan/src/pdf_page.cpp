#include "pdf_page.h"

#ifdef SKELLAN_HAS_QT_PDF
#include <QPainter>
#include <QPdfDocument>
#endif

namespace skellan {

#ifdef SKELLAN_HAS_QT_PDF

namespace {

class QtPdfPage final : public PdfPage {
public:
    QSizeF PointSize() const override { return document_.pagePointSize(0); }

    QImage Render(QSize size) override {
        if (size.isEmpty()) return {};
        QImage page = document_.render(0, size);
        if (page.isNull()) return {};
        // Pages are transparent where nothing is printed: lay them on paper.
        QImage paper(page.size(), QImage::Format_ARGB32_Premultiplied);
        paper.fill(Qt::white);
        QPainter painter(&paper);
        painter.drawImage(0, 0, page);
        return paper;
    }

    QPdfDocument document_;
};

}  // namespace

std::unique_ptr<PdfPage> PdfPage::Open(const QString& posixPath) {
    // Qt 6.4's module keeps about a kilobyte of a document that fails to
    // load; only damaged files get this far (the contents said PDF).
    auto page = std::make_unique<QtPdfPage>();
    if (page->document_.load(posixPath) != QPdfDocument::Error::None || page->document_.pageCount() < 1) return nullptr;
    if (page->PointSize().isEmpty()) return nullptr;
    return page;
}

#else

std::unique_ptr<PdfPage> PdfPage::Open(const QString&) { return nullptr; }

#endif

}  // namespace skellan
