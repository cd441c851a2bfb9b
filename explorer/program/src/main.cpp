// The explorer program Halvaran.
#include "end_request.h"

#include "explorer/shell/halvaran_program.h"

#include "ui/application.h"
#include "ui/framework/win_app.h"
#include "ui/framework/wnd.h"
#include "ui/timers.h"
#include "ui/window_functions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// With HALVARAN_REPORT_FIRST_WINDOW=1 in its environment the program writes
// "first window shown" on stdout once its main window is shown and the event
// loop runs, so that its start-up can be timed from outside (bench/
// first_window_benchmark) without guessing. A window-less timer, started
// before the application's start-up, checks at its first tick (10 ms, the
// shortest) and at every tick after until the window is shown: a loop that
// runs during start-up (a message box) ticks it before the window exists.
void ReportFirstWindowWhenShown(HWND, UINT, UINT_PTR timer, DWORD) {
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->m_hWnd || !IsWindowVisible(main->m_hWnd)) return;
    KillTimer(nullptr, timer);
    std::fputs("first window shown\n", stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    gvBlockEndSignals();
    ui::Application application(argc, argv);
    EndRequestWatch endRequests;
    std::unique_ptr<CWinApp> app = gpoMakeHalvaranApp();
    if (const char* report = std::getenv("HALVARAN_REPORT_FIRST_WINDOW"); report && std::strcmp(report, "1") == 0)
        SetTimer(nullptr, 0, 10, ReportFirstWindowWhenShown);
    return AfxWinMain(argc, argv);
}
