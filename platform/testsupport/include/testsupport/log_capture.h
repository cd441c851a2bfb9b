// The log channel (winapi/log.h) read by a test: while it lives, every
// message logged in the process is kept here instead of going to stderr;
// the sink before it comes back with its end.
#pragma once

#include "winapi/log.h"

#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The messages logged so far, oldest first.
    std::vector<std::string> Messages() const;

private:
    mutable std::mutex lock_;
    std::vector<std::string> messages_;
    winapi::LogSink previous_;
};

}  // namespace testsupport
