#include "halvaran_single_instance.h"

#include "ui/message_queue.h"
#include "ui/window_functions.h"
#include "ui/window_messages.h"
#include "winapi/handles.h"
#include "winapi/sync.h"

#include <utility>

namespace {

// Holds the named mutex "HalvaranSameProc" for one step. A holder that died
// leaves it abandoned, which the next waiter takes as its own.
class SameProcMutexScope {
public:
    SameProcMutexScope() : mutex_(CreateMutexW(nullptr, FALSE, u"HalvaranSameProc")) {
        if (mutex_) {
            const DWORD result = WaitForSingleObject(mutex_, INFINITE);
            held_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
        }
    }
    ~SameProcMutexScope() {
        if (held_) ReleaseMutex(mutex_);
        if (mutex_) CloseHandle(mutex_);
    }
    SameProcMutexScope(const SameProcMutexScope&) = delete;
    SameProcMutexScope& operator=(const SameProcMutexScope&) = delete;

private:
    HANDLE mutex_;  // Owned.
    bool held_ = false;
};

}  // namespace

HalvaranSingleInstance::HalvaranSingleInstance(CHalvaranSameProcWnd::LineSink sink) {
    SameProcMutexScope lock;
    firstInstance_ = FindWindowW(kSameProcClassName, nullptr);
    if (firstInstance_) {
        role_ = Role::kLater;
        return;
    }
    auto window = std::make_unique<CHalvaranSameProcWnd>(std::move(sink));
    if (window->mbCreate()) {
        ownWindow_ = std::move(window);
        role_ = Role::kFirst;
    }
}

HalvaranSingleInstance::~HalvaranSingleInstance() { mvEnd(); }

BOOL HalvaranSingleInstance::mbForward(const std::u16string& commandLine, int nCmdShow) const {
    if (role_ != Role::kLater) return FALSE;
    // The UI layer bounds the wait for the answer (ui::kDefaultCopyDataReplyTimeout).
    COPYDATASTRUCT data{static_cast<ULONG_PTR>(static_cast<unsigned int>(nCmdShow)),
                        static_cast<DWORD>((commandLine.size() + 1) * sizeof(char16_t)),
                        const_cast<char16_t*>(commandLine.c_str())};
    return SendMessageW(firstInstance_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)) != 0;
}

void HalvaranSingleInstance::mvEnd() {
    if (!ownWindow_) return;
    SameProcMutexScope lock;
    ownWindow_->DestroyWindow();
    ownWindow_.reset();
}
