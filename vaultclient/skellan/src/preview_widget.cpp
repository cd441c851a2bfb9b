#include "preview_widget.h"

#include "pdf_page.h"

#include <QImageReader>
#include <QPainter>
#include <QResizeEvent>

namespace skellan {

namespace {

constexpr int kMargin = 8;  // around the picture or page, so its edge shows

}  // namespace

PreviewWidget::PreviewWidget(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PreviewWidget::~PreviewWidget() = default;

void PreviewWidget::Clear() {
    text_.clear();
    picture_ = QImage();
    pdf_.reset();
    pageImage_ = QImage();
}

void PreviewWidget::ShowText(const QString& text) {
    Clear();
    kind_ = PreviewKind::UnknownType;
    text_ = text;
    update();
}

PreviewKind PreviewWidget::ShowFile(const QString& posixPath, const QString& name, bool renderFiles) {
    Clear();
    kind_ = ChoosePreviewKind(posixPath, PdfRenderingAvailable());
    if (!renderFiles && kind_ != PreviewKind::MissingFile) kind_ = PreviewKind::UnknownType;
    if (kind_ == PreviewKind::Image) {
        QImageReader reader(posixPath);
        reader.setDecideFormatFromContent(true);
        reader.setAutoTransform(true);
        picture_ = reader.read();
        if (picture_.isNull()) kind_ = PreviewKind::Unreadable;
    } else if (kind_ == PreviewKind::Pdf) {
        pdf_ = PdfPage::Open(posixPath);
        if (!pdf_) kind_ = PreviewKind::Unreadable;
    }
    if (!ShowsRendering()) text_ = PlaceholderText(kind_, name);
    update();
    return kind_;
}

QSize PreviewWidget::ContentBox() const {
    return QSize(std::max(width() - 2 * kMargin, 0), std::max(height() - 2 * kMargin, 0));
}

QRect PreviewWidget::RenderedRect() const {
    QSize fitted;
    if (!picture_.isNull())
        fitted = FitInside(picture_.size(), ContentBox(), false);
    else if (pdf_)
        fitted = FitInside(pdf_->PointSize().toSize(), ContentBox(), true);
    if (fitted.isEmpty()) return {};
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void PreviewWidget::resizeEvent(QResizeEvent* event) {
    pageImage_ = QImage();  // rendered again at the new size
    QWidget::resizeEvent(event);
}

void PreviewWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const QRect target = RenderedRect();
    if (!target.isEmpty()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (pdf_) {
            if (pageImage_.size() != target.size()) pageImage_ = pdf_->Render(target.size());
            // A page is paper: a thin edge sets it off from the pane.
            painter.setPen(palette().color(QPalette::Mid));
            painter.drawRect(target.adjusted(-1, -1, 0, 0));
            painter.drawImage(target, pageImage_);
        } else {
            painter.drawImage(target, picture_);
        }
        return;
    }
    if (text_.isEmpty()) return;
    // The file's name in bold above the reason, both centred.
    const QRect area = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const qsizetype lineBreak = text_.indexOf(u'\n');
    const QString title = lineBreak < 0 ? text_ : text_.left(lineBreak);
    const QString detail = lineBreak < 0 ? QString() : text_.mid(lineBreak + 1);
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold), plainMetrics(font());
    const int flags = Qt::AlignHCenter | Qt::TextWordWrap;
    const QRect titleBox = boldMetrics.boundingRect(area, flags, title);
    const QRect detailBox = detail.isEmpty() ? QRect() : plainMetrics.boundingRect(area, flags, detail);
    const int gap = detail.isEmpty() ? 0 : plainMetrics.height() / 3;
    int top = area.top() + std::max(0, (area.height() - titleBox.height() - gap - detailBox.height()) / 2);
    painter.setPen(palette().color(QPalette::Text));
    painter.setFont(bold);
    painter.drawText(QRect(area.left(), top, area.width(), titleBox.height()), flags, title);
    if (!detail.isEmpty()) {
        top += titleBox.height() + gap;
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(QRect(area.left(), top, area.width(), detailBox.height()), flags, detail);
    }
}

}  // namespace skellan
