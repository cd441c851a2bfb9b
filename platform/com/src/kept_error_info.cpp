#include "com/kept_error_info.h"

#include "winapi/log.h"
#include "winapi/text.h"

#include <cstdio>
#include <string>

namespace com {

KeptErrorInfo::KeptErrorInfo() { GetErrorInfo(0, &kept_); }

KeptErrorInfo::~KeptErrorInfo() {
    SetErrorInfo(0, kept_);
    if (kept_) kept_->Release();
}

void KeptErrorInfo::LogIfFailed(HRESULT hr, std::string_view what) {
    if (SUCCEEDED(hr)) return;
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    std::string message = std::string(what) + " (" + code;
    IErrorInfo* left = nullptr;
    if (GetErrorInfo(0, &left) == S_OK && left) {
        BSTR description = nullptr;
        if (SUCCEEDED(left->GetDescription(&description)) && description && SysStringLen(description) > 0)
            message += ": " + winapi::ToUtf8(std::u16string_view(description, SysStringLen(description)));
        SysFreeString(description);
        left->Release();
    }
    winapi::Log(message + ")");
}

}  // namespace com
