#include "end_request.h"

#include "explorer/shell/halvaran_program.h"

#include "ui/dialog.h"
#include "ui/framework/wnd.h"
#include "ui/framework/win_app.h"
#include "ui/message_queue.h"
#include "ui/window_messages.h"

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t EndSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}

}  // namespace

void gvBlockEndSignals() {
    const sigset_t signals = EndSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

EndRequestWatch::EndRequestWatch() {
    // Blocked, the signals wait for the GUI thread to read them here.
    gvBlockEndSignals();
    const sigset_t signals = EndSignals();
    signalFd_ = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signalFd_ >= 0) watch_ = std::make_unique<ui::DescriptorWatch>(signalFd_, [this] { mvOnSignal(); });
}

EndRequestWatch::~EndRequestWatch() {
    watch_.reset();
    if (signalFd_ >= 0) close(signalFd_);
}

void EndRequestWatch::mvOnSignal() {
    signalfd_siginfo info;
    bool requested = false;
    while (read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) requested = true;
    if (!requested) return;
    // A question left open would hold its window's close back for ever: it
    // is cancelled first. The windows' closes end the program; with none
    // left (start-up or exit under way) the loop is asked to end directly.
    ui::RejectModalDialogs();
    if (!gbCloseAllWindows()) PostQuitMessage(0);
}
