#include "testsupport/without_read_override.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace testsupport {

WithoutReadOverride::WithoutReadOverride() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    header_.pid = 0;  // this thread
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2];
    std::memcpy(lowered, saved_, sizeof(saved_));
    // Only the effective set: the permitted one keeps them to come back.
    for (unsigned capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        lowered[capability / 32].effective &= ~(1u << (capability % 32));
    lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
}

WithoutReadOverride::~WithoutReadOverride() {
    if (lowered_) syscall(SYS_capset, &header_, saved_);
}

}  // namespace testsupport
