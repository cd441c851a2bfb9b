// Waiting in the card preview's tests for what the renderer process does:
// the end of a widget's render, the end of a process.
#pragma once

#include "preview_widget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

namespace skellan {

// Turns the event loop until the widget's render has ended; false when it
// has not within `limitMs`.
inline bool WaitForRender(PreviewWidget& widget, int limitMs = 60000) {
    if (!widget.RenderPending()) return true;
    QEventLoop loop;
    widget.SetRenderEndedHandler([&] {
        if (!widget.RenderPending()) loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    widget.SetRenderEndedHandler({});
    return !widget.RenderPending();
}

// Turns the event loop until the process `pid` is gone: ended and reaped
// (a zombie keeps its entry in /proc). False when it is still there after
// `limitMs`.
inline bool WaitUntilReaped(qint64 pid, int limitMs = 30000) {
    const QString entry = QStringLiteral("/proc/%1").arg(pid);
    QElapsedTimer waited;
    waited.start();
    while (QFileInfo::exists(entry)) {
        if (waited.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

}  // namespace skellan
