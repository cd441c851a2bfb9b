// Counts the pulses (and sets) of a named event that reach a thread waiting
// on it, without missing one: the watcher waits from its construction on, and
// each count is read only once the watcher sleeps again. Tests prove a pulse
// and its absence by it without sleeping for a while.
#pragma once

#include "winapi/types.h"

#include <sys/types.h>

#include <atomic>
#include <thread>

namespace testsupport {

class PulseWatcher {
public:
    // Opens the event of `eventName`, or makes it as a manual-reset event,
    // and returns once the watcher sleeps on it.
    explicit PulseWatcher(LPCWSTR eventName);
    ~PulseWatcher();
    PulseWatcher(const PulseWatcher&) = delete;
    PulseWatcher& operator=(const PulseWatcher&) = delete;

    bool ok() const { return event_ != nullptr; }
    // The wakes so far: a pulse or set after the construction wakes the
    // sleeping watcher, and this waits until it has counted and sleeps again.
    // Pulses that come while the watcher is awake count once together.
    int Pulses() const;

private:
    void Run();

    HANDLE event_;  // Owned.
    std::atomic<pid_t> tid_{0};
    std::atomic<int> wakes_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace testsupport
