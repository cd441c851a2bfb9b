// The least a Qt program with a window costs to start: a QApplication and
// one QMainWindow shown. It writes "first window shown" on stdout once the
// window is shown and the event loop runs, as Halvaran does with
// HALVARAN_REPORT_FIRST_WINDOW=1, and from the same 10 ms timer (the shortest
// the UI layer's timers take), so that both carry the same delay: the peer of
// first_window_benchmark.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(800, 600);
    window.show();
    QTimer::singleShot(10, [] {
        std::fputs("first window shown\n", stdout);
        std::fflush(stdout);
    });
    // The benchmark ends it with SIGTERM, as it ends Halvaran; the default
    // action ends it at once, which is all a program without state needs.
    return application.exec();
}
