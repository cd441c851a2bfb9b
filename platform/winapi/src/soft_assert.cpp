#include "winapi/soft_assert.h"

#include "winapi/log.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace winapi {

bool FatalAssertsEnabled() {
    const char* value = std::getenv(kFatalAssertsVariable);
    return value && std::strcmp(value, "1") == 0;
}

void ReportBrokenAssertion(const char* condition, const char* file, int line) {
    std::string message = "SOFT_ASSERT failed: ";
    message.append(condition);
    message.append(" at ");
    message.append(file);
    message.push_back(':');
    message.append(std::to_string(line));
    Log(message);
    if (FatalAssertsEnabled()) std::abort();
}

}  // namespace winapi
