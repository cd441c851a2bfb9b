#include "winapi/process_mark.h"

#include "owner_process.h"

#include <charconv>
#include <fstream>
#include <string>

namespace winapi {

namespace {

// The kernel's id of this boot; empty when it cannot be read.
const std::string& BootId() {
    static const std::string id = [] {
        std::ifstream file("/proc/sys/kernel/random/boot_id");
        std::string text;
        std::getline(file, text);
        return text;
    }();
    return id;
}

// The number of `text` as a whole; false for anything else.
template <class Number>
bool ParseNumber(std::string_view text, Number& number) {
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string CurrentProcessMark() {
    const kernel::ProcessIdentity self = kernel::CurrentProcessIdentity();
    return BootId() + "/" + std::to_string(self.pid) + "/" + std::to_string(self.startTicks);
}

bool IsMarkedProcessRunning(std::string_view mark) {
    const std::string& boot = BootId();
    const kernel::ProcessIdentity self = kernel::CurrentProcessIdentity();
    if (boot.empty() || self.startTicks == 0) return true;  // nothing here tells
    const size_t first = mark.find('/');
    const size_t second = first == std::string_view::npos ? first : mark.find('/', first + 1);
    if (second == std::string_view::npos) return false;
    pid_t pid = 0;
    uint64_t ticks = 0;
    if (!ParseNumber(mark.substr(first + 1, second - first - 1), pid) || pid <= 0 ||
        !ParseNumber(mark.substr(second + 1), ticks) || ticks == 0)
        return false;
    if (mark.substr(0, first) != boot) return false;  // every process of an earlier boot has ended
    return kernel::StartTicksOf(pid) == ticks;
}

}  // namespace winapi
