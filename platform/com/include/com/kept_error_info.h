// A clean-up that runs beside a failure being reported (reserved numbers
// given back after a failed generation, a release that frees what it held):
// the clean-up's own failure must neither replace the description the caller
// is about to read nor vanish. KeptErrorInfo takes the thread's error info
// for its life and puts it back at its end, whatever the clean-up left in
// the slot; LogIfFailed sends a failed clean-up to the log channel
// (winapi/log.h) with the description it left.
//
//     if (FAILED(hr)) {
//         com::KeptErrorInfo kept;
//         kept.LogIfFailed(GiveBack(), "item generation: the reserved numbers were not given back");
//     }
//     return hr;  // with its own error info
#pragma once

#include "com/error_info.h"

#include <string_view>

namespace com {

class KeptErrorInfo {
public:
    // Takes the thread's error info (none is fine).
    KeptErrorInfo();
    // Puts it back: the slot holds exactly what it held before.
    ~KeptErrorInfo();
    KeptErrorInfo(const KeptErrorInfo&) = delete;
    KeptErrorInfo& operator=(const KeptErrorInfo&) = delete;

    // When `hr` failed: logs "<what> (0x8xxxxxxx: <description>)", the
    // description taken from the error info the clean-up left (without one,
    // only the code), and clears that error info. Does nothing otherwise.
    void LogIfFailed(HRESULT hr, std::string_view what);

private:
    IErrorInfo* kept_ = nullptr;  // Owned: the reference GetErrorInfo handed over.
};

}  // namespace com
