#include "explorer/support/process_launcher.h"

#include "winapi/handles.h"
#include "winapi/process.h"
#include "winapi/sync.h"

namespace {

class PlatformProcessLauncher : public ProcessLauncher {
public:
    std::optional<DWORD> Launch(const std::vector<std::u16string>& arguments,
                                const std::u16string& workingFolder) override {
        PROCESS_INFORMATION started{};
        if (!winapi::StartProcess(arguments, workingFolder.empty() ? nullptr : workingFolder.c_str(), &started))
            return GetLastError();
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
        return std::nullopt;
    }

    std::optional<DWORD> RunToEnd(const std::vector<std::u16string>& arguments, DWORD& exitCode) override {
        PROCESS_INFORMATION started{};
        if (!winapi::StartProcess(arguments, nullptr, &started)) return GetLastError();
        CloseHandle(started.hThread);
        std::optional<DWORD> failure;
        if (WaitForSingleObject(started.hProcess, INFINITE) != WAIT_OBJECT_0 ||
            !GetExitCodeProcess(started.hProcess, &exitCode))
            failure = GetLastError();
        CloseHandle(started.hProcess);
        return failure;
    }
};

ProcessLauncher* gInstalled = nullptr;  // Not owned; GUI thread only.

}  // namespace

ProcessLauncher& DefaultProcessLauncher() {
    static PlatformProcessLauncher launcher;
    return launcher;
}

ProcessLauncher& CurrentProcessLauncher() { return gInstalled ? *gInstalled : DefaultProcessLauncher(); }

ScopedProcessLauncher::ScopedProcessLauncher(ProcessLauncher& launcher) : previous_(gInstalled) {
    gInstalled = &launcher;
}

ScopedProcessLauncher::~ScopedProcessLauncher() { gInstalled = previous_; }
