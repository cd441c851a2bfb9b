// A request from outside to end the program (SIGTERM, SIGINT: the session
// ending, Ctrl+C in its terminal) closes the windows as the user's close
// would, so the program ends the usual way: the frames go, the loop
// ends, the application's exit runs. Without this the signal would kill the
// process with nothing cleaned up.
#pragma once

#include "ui/descriptor_watch.h"

#include <memory>

// Blocks SIGTERM and SIGINT in the calling thread, so that every thread
// started after it inherits the block and the signals wait for the watch.
// Called first thing in main(): the window system's own threads start with
// the ui::Application, and a signal delivered to one of them would kill the
// process.
void gvBlockEndSignals();

class EndRequestWatch {
public:
    // Takes SIGTERM and SIGINT from now on (they no longer kill the
    // process). Needs the program's ui::Application.
    EndRequestWatch();
    ~EndRequestWatch();
    EndRequestWatch(const EndRequestWatch&) = delete;
    EndRequestWatch& operator=(const EndRequestWatch&) = delete;

private:
    void mvOnSignal();

    int signalFd_ = -1;  // Owned.
    std::unique_ptr<ui::DescriptorWatch> watch_;
};
