#include "testsupport/log_capture.h"

namespace testsupport {

LogCapture::LogCapture() {
    previous_ = winapi::SetLogSink([this](std::string_view message) {
        std::lock_guard<std::mutex> guard(lock_);
        messages_.emplace_back(message);
    });
}

LogCapture::~LogCapture() { winapi::SetLogSink(std::move(previous_)); }

std::vector<std::string> LogCapture::Messages() const {
    std::lock_guard<std::mutex> guard(lock_);
    return messages_;
}

}  // namespace testsupport
