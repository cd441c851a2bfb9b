// The widget of the card preview: a picture or a PDF's first page fitted
// into its area and centred, or a text centred in it. Pictures and pages
// are rendered by the renderer program (render_job.h), never on this
// thread: while a render is out the widget shows the file's name and that
// the preview is being made, then the picture - or that no preview could
// be made. A new size is rendered anew once the size has stayed a moment;
// the old picture, scaled, stands in meanwhile.
#pragma once

#include "preview_content.h"
#include "render_job.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace skellan {

class PreviewWidget : public QWidget {
public:
    explicit PreviewWidget(QWidget* parent = nullptr);
    ~PreviewWidget() override;

    // Shows `text` (empty: nothing). A render out for the file shown before
    // is ended.
    void ShowText(const QString& text);
    // Shows the file (`name` is how the preview names it): the kind's
    // render started, or the placeholder. The kind it is shown as; a
    // picture or PDF stays Image or Pdf while it renders, and turns
    // Unreadable (the file does not decode) or NoPreview (out of time or
    // memory, or crashed) when its render fails. A render out for the file
    // shown before is ended.
    PreviewKind ShowFile(const QString& posixPath, const QString& name, bool renderFiles);

    // What is shown now (for tests and the library).
    PreviewKind Kind() const { return kind_; }
    bool ShowsRendering() const { return !picture_.isNull(); }
    bool RenderPending() const { return job_ != nullptr || resizeRender_.isActive(); }
    QString Text() const { return text_; }
    // The rectangle the picture or page is drawn in (empty for a text).
    QRect RenderedRect() const;
    // The renderer's process id while a render is out (0 when none), and a
    // call after each render's end, for tests.
    qint64 RendererProcessId() const { return job_ ? job_->ProcessId() : 0; }
    void SetRenderEndedHandler(std::function<void()> handler) { renderEnded_ = std::move(handler); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Clear();
    QSize ContentBox() const;
    void StartRender();
    void RenderEnded(RenderResult result);
    void SetRendering(bool rendering);

    PreviewKind kind_ = PreviewKind::UnknownType;
    QString text_;
    QString path_, name_;  // the file shown, while it is rendered
    QSize contentSize_;    // its own size (a page's in points) once rendered
    QImage picture_;       // as last rendered
    std::unique_ptr<RenderJob> job_;
    QTimer resizeRender_;  // renders anew once a new size has stayed
    std::function<void()> renderEnded_;
};

}  // namespace skellan
