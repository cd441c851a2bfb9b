// The calling thread without the capabilities that let a privileged user
// read and search any file (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH), for one
// test: file permissions then hold for the thread as for any user, so a
// file of mode 0000 is refused (EACCES) even when the tests run as root.
// The capabilities come back at the end. Capabilities are per thread: other
// threads, and processes started meanwhile, keep theirs. A thread that never
// had them is left as it is.
#pragma once

#include <linux/capability.h>

namespace testsupport {

class WithoutReadOverride {
public:
    WithoutReadOverride();
    ~WithoutReadOverride();
    WithoutReadOverride(const WithoutReadOverride&) = delete;
    WithoutReadOverride& operator=(const WithoutReadOverride&) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

}  // namespace testsupport
