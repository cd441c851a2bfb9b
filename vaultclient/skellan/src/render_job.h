// One render of the card preview: the renderer program skellan_render
// (beside this library) started for a file and a box, with a time limit
// and a memory limit, its answer read as it comes. Nothing here waits: the
// process's output and its end arrive through the event loop, and a render
// that outlives its time is killed. Once it ends - a picture, a file that
// does not decode, or no preview (out of time or memory, crashed, not
// started) - the job calls its handler once, on the GUI thread.
//
// The limits (for tests and administrators; one home, read at each render):
//   SKELLAN_RENDER_TIME_LIMIT_MS    the wall-clock time a render may take
//                                   (default 10000; the CPU limit follows it)
//   SKELLAN_RENDER_MEMORY_LIMIT_MB  the renderer's address space (default 1024)
#pragma once

#include "preview_content.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QTimer>

#include <functional>

class QProcess;

namespace skellan {

struct RenderLimits {
    int timeMs = 10000;
    int memoryMb = 1024;

    // The defaults, or the environment's.
    static RenderLimits FromEnvironment();
};

enum class RenderOutcome {
    Picture,     // `image` holds it
    Unreadable,  // the renderer found the file damaged
    NoPreview,   // out of time or memory, crashed, or not started
};

struct RenderResult {
    RenderOutcome outcome = RenderOutcome::NoPreview;
    QSize contentSize;  // a picture's own size, a page's size in points
    QImage image;       // fitted inside the box
};

class RenderJob {
public:
    using Handler = std::function<void(RenderResult)>;

    // Starts rendering the file (`kind` Image or Pdf) into `box`. The
    // handler runs later, from the event loop, never from here.
    RenderJob(PreviewKind kind, const QString& posixPath, QSize box, Handler handler);
    // A render still running is killed, without waiting; its process is
    // reaped when it has ended. The handler is not called.
    ~RenderJob();
    RenderJob(const RenderJob&) = delete;
    RenderJob& operator=(const RenderJob&) = delete;

    QSize Box() const { return box_; }
    // The renderer's process id while it runs (0 before it started and once
    // it ended), for tests.
    qint64 ProcessId() const;

private:
    void Finish(RenderResult result);
    void Ended(int exitCode, bool crashed);

    QSize box_;
    Handler handler_;
    QProcess* process_ = nullptr;  // owned; detached to end by itself when the job goes
    QByteArray output_;
    QTimer deadline_;  // the time limit; at once when the renderer did not start
    bool startFailed_ = false;
    bool finished_ = false;
};

// The renderer program's path: beside this library.
QString RendererProgramPath();

}  // namespace skellan
