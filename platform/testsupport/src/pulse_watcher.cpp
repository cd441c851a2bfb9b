#include "testsupport/pulse_watcher.h"

#include "testsupport/futex_wait.h"
#include "winapi/handles.h"
#include "winapi/sync.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace testsupport {

PulseWatcher::PulseWatcher(LPCWSTR eventName)
    : event_(CreateEventW(nullptr, TRUE, FALSE, eventName)), thread_([this] { Run(); }) {
    while (tid_.load() == 0) std::this_thread::yield();
    if (ok() && !WaitUntilBlockedInFutex(getpid(), tid_.load()))
        ADD_FAILURE() << "the pulse watcher never began to wait";
}

PulseWatcher::~PulseWatcher() {
    stop_ = true;
    if (event_ != nullptr) SetEvent(event_);
    thread_.join();
    if (event_ == nullptr) return;
    ResetEvent(event_);
    CloseHandle(event_);
}

int PulseWatcher::Pulses() const {
    if (ok() && !WaitUntilBlockedInFutex(getpid(), tid_.load())) ADD_FAILURE() << "the pulse watcher never slept again";
    return wakes_.load();
}

void PulseWatcher::Run() {
    tid_ = gettid();
    while (!stop_) {
        if (event_ == nullptr || WaitForSingleObject(event_, INFINITE) != WAIT_OBJECT_0) return;
        if (!stop_) ++wakes_;
    }
}

}  // namespace testsupport
