#include "after_first_paint.h"

#include "ui/window.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <utility>
#include <vector>

namespace {

constexpr char kWatchName[] = "halvaran-first-paint";
constexpr char kPaintedProperty[] = "halvaranFirstPaintDone";

// Watches the window's first exposure, then runs its tasks once from the
// event loop, after the paint that the exposure starts. A child of the
// window's widget: it goes with the window, its tasks with it.
class FirstPaintWatch final : public QObject {
public:
    explicit FirstPaintWatch(QWidget* widget) : QObject(widget), widget_(widget) {
        setObjectName(QLatin1String(kWatchName));
        widget->installEventFilter(this);
        mvWatchWindowHandle();
        QTimer::singleShot(kLatestAfterFirstPaintMs, this, [this] { mvRunSoon(); });
    }

    void mvAdd(std::function<void()> work) { tasks_.push_back(std::move(work)); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::WinIdChange:
            // The widget's window handle may be made only as it is shown.
            mvWatchWindowHandle();
            break;
        case QEvent::Expose:
        case QEvent::Paint:
            mvRunSoon();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void mvWatchWindowHandle() {
        QWindow* window = widget_->windowHandle();
        if (!window || window == watchedWindow_) return;
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window;
        window->installEventFilter(this);
    }

    // Queued, so that the paint the exposure starts comes first.
    void mvRunSoon() {
        if (queued_) return;
        queued_ = true;
        QTimer::singleShot(0, this, [this] { mvRun(); });
    }

    void mvRun() {
        // From now on work for this window runs at the loop's next turn.
        widget_->setProperty(kPaintedProperty, true);
        setObjectName(QString());
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        widget_->removeEventFilter(this);
        // A task may add tasks (they run in this pass) or end the window.
        QPointer<FirstPaintWatch> alive(this);
        for (std::size_t next = 0; alive && next < tasks_.size(); ++next) {
            std::function<void()> task = std::move(tasks_[next]);
            task();
        }
        if (alive) deleteLater();
    }

    QWidget* widget_;
    QPointer<QWindow> watchedWindow_;
    std::vector<std::function<void()>> tasks_;
    bool queued_ = false;
};

}  // namespace

void gvRunAfterFirstPaint(HWND window, std::function<void()> work) {
    ui::Window* object = ui::WindowFromHandle(window);
    QWidget* widget = object ? object->Widget() : nullptr;
    if (!widget) {
        work();
        return;
    }
    if (widget->property(kPaintedProperty).toBool()) {
        QTimer::singleShot(0, widget, std::move(work));
        return;
    }
    auto* watch = dynamic_cast<FirstPaintWatch*>(
        widget->findChild<QObject*>(QLatin1String(kWatchName), Qt::FindDirectChildrenOnly));
    if (!watch) watch = new FirstPaintWatch(widget);
    watch->mvAdd(std::move(work));
}
