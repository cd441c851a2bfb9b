#include "preview_widget.h"

#include "skellan/api/preview_frame.h"

#include <QPainter>
#include <QResizeEvent>

namespace skellan {

namespace {

constexpr int kMargin = 8;            // around the picture or page, so its edge shows
constexpr int kResizeSettleMs = 150;  // a size that stays this long is rendered

}  // namespace

PreviewWidget::PreviewWidget(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setProperty(SkellanLib::kPreviewRenderingProperty, false);
    resizeRender_.setSingleShot(true);
    QObject::connect(&resizeRender_, &QTimer::timeout, this, [this] { StartRender(); });
}

PreviewWidget::~PreviewWidget() = default;

void PreviewWidget::Clear() {
    job_.reset();
    resizeRender_.stop();
    SetRendering(false);
    text_.clear();
    path_.clear();
    name_.clear();
    contentSize_ = QSize();
    picture_ = QImage();
}

void PreviewWidget::SetRendering(bool rendering) {
    if (property(SkellanLib::kPreviewRenderingProperty).toBool() != rendering)
        setProperty(SkellanLib::kPreviewRenderingProperty, rendering);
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
    text_ = PlaceholderText(kind_, name);
    if (kind_ == PreviewKind::Image || kind_ == PreviewKind::Pdf) {
        path_ = posixPath;
        name_ = name;
        SetRendering(true);
        StartRender();
    }
    update();
    return kind_;
}

void PreviewWidget::StartRender() {
    job_.reset();
    if (path_.isEmpty()) return;
    const QSize box = ContentBox();
    if (box.isEmpty()) {
        // Nothing to draw into yet (a hidden preview): the first size
        // renders it.
        SetRendering(false);
        return;
    }
    SetRendering(true);
    job_ =
        std::make_unique<RenderJob>(kind_, path_, box, [this](RenderResult result) { RenderEnded(std::move(result)); });
}

void PreviewWidget::RenderEnded(RenderResult result) {
    job_.reset();
    SetRendering(false);
    switch (result.outcome) {
    case RenderOutcome::Picture:
        contentSize_ = result.contentSize;
        picture_ = std::move(result.image);
        break;
    case RenderOutcome::Unreadable:
    case RenderOutcome::NoPreview:
        kind_ = result.outcome == RenderOutcome::Unreadable ? PreviewKind::Unreadable : PreviewKind::NoPreview;
        text_ = PlaceholderText(kind_, name_);
        path_.clear();
        contentSize_ = QSize();
        picture_ = QImage();
        break;
    }
    update();
    if (renderEnded_) renderEnded_();
}

QSize PreviewWidget::ContentBox() const {
    return QSize(std::max(width() - 2 * kMargin, 0), std::max(height() - 2 * kMargin, 0));
}

QRect PreviewWidget::RenderedRect() const {
    if (picture_.isNull()) return {};
    const QSize fitted = FitInside(contentSize_, ContentBox(), kind_ == PreviewKind::Pdf);
    if (fitted.isEmpty()) return {};
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void PreviewWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (path_.isEmpty()) return;
    // A picture already at its size for the new box stays as it is, and so
    // does a render out for this box.
    const bool pictureFits = !job_ && !picture_.isNull() && RenderedRect().size() == picture_.size();
    if (pictureFits || (job_ && job_->Box() == ContentBox())) {
        resizeRender_.stop();
        SetRendering(job_ != nullptr);
        return;
    }
    SetRendering(true);
    resizeRender_.start(kResizeSettleMs);
}

void PreviewWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const QRect target = RenderedRect();
    if (!target.isEmpty()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (kind_ == PreviewKind::Pdf) {
            // A page is paper: a thin edge sets it off from the pane.
            painter.setPen(palette().color(QPalette::Mid));
            painter.drawRect(target.adjusted(-1, -1, 0, 0));
        }
        // Until a new size is rendered, the last picture scaled.
        painter.drawImage(target, picture_);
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
