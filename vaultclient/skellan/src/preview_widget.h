// The widget of the card preview: a picture or a PDF's first page fitted
// into its area and centred, or a text centred in it. A PDF page is
// rendered again when the size changes, never at every paint.
#pragma once

#include "preview_content.h"

#include <QImage>
#include <QWidget>

#include <memory>

namespace skellan {

class PdfPage;

class PreviewWidget : public QWidget {
public:
    explicit PreviewWidget(QWidget* parent = nullptr);
    ~PreviewWidget() override;

    // Shows `text` (empty: nothing).
    void ShowText(const QString& text);
    // Shows the file (`name` is how the preview names it): the kind's
    // renderer, or the placeholder. The kind it was shown as; a file that
    // fails to decode shows as a placeholder (and answers Unreadable).
    PreviewKind ShowFile(const QString& posixPath, const QString& name, bool renderFiles);

    // What is shown now (for tests and the library).
    PreviewKind Kind() const { return kind_; }
    bool ShowsRendering() const { return !picture_.isNull() || pdf_ != nullptr; }
    QString Text() const { return text_; }
    // The rectangle the picture or page is drawn in (empty for a text).
    QRect RenderedRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Clear();
    QSize ContentBox() const;

    PreviewKind kind_ = PreviewKind::UnknownType;
    QString text_;
    QImage picture_;
    std::unique_ptr<PdfPage> pdf_;
    QImage pageImage_;  // the PDF page at the current size
};

}  // namespace skellan
