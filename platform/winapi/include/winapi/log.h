// The project's one channel for diagnostics that are neither results nor
// messages for the user: a broken precondition (winapi/soft_assert.h), a
// setting that cannot be read. Each message is one line; by default it goes
// to stderr as "platform: <message>". A test puts a sink of its own in place
// to read what was logged (testsupport/log_capture.h).
//
// One channel per process: the layer is a shared library, so every server
// library of the process logs through the same sink. Any thread may log;
// messages are handed to the sink one at a time.
#pragma once

#include <functional>
#include <string_view>

namespace winapi {

using LogSink = std::function<void(std::string_view message)>;

// Hands `message` (without a line end) to the sink, else writes it to stderr.
void Log(std::string_view message);

// Sends the messages to `sink` from now on (an empty sink: to stderr again)
// and returns the sink it replaces. The sink runs under the channel's lock:
// it must not log itself.
LogSink SetLogSink(LogSink sink);

}  // namespace winapi
