#include "winapi/log.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace winapi {
namespace {

struct Channel {
    std::mutex lock;
    LogSink sink;
};

// Never destroyed: static destructors of other libraries may still log.
Channel& TheChannel() {
    static auto* channel = new Channel;
    return *channel;
}

}  // namespace

void Log(std::string_view message) {
    Channel& channel = TheChannel();
    std::lock_guard<std::mutex> guard(channel.lock);
    if (channel.sink) {
        channel.sink(message);
        return;
    }
    // One write per line, so that lines of several processes sharing the
    // stream do not interleave within a line.
    std::string line = "platform: ";
    line.append(message);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

LogSink SetLogSink(LogSink sink) {
    Channel& channel = TheChannel();
    std::lock_guard<std::mutex> guard(channel.lock);
    return std::exchange(channel.sink, std::move(sink));
}

}  // namespace winapi
