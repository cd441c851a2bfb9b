// One explorer process per user: the first start owns the hidden window
// CHalvaranSameProcWnd; a later start finds it, hands it its command line
// and ends.
//
// The find-or-create step runs under the named mutex "HalvaranSameProc",
// so that of two starts at the same moment exactly one makes the window;
// the mutex is held only for that step and again for the window's removal
// at exit. Only the process that made the window removes it: a later start
// holds nothing to tear down. A first instance that was killed leaves no
// window behind that a later start could find (the UI layer finds only
// windows whose process answers, and takes over a dead one's name).
#pragma once

#include "halvaran_same_proc_wnd.h"

#include <memory>
#include <string>

class HalvaranSingleInstance {
public:
    enum class Role {
        kFirst,  // this process made the window and takes the later starts' lines
        kLater,  // another process has the window: forward and end
        kAlone,  // no window could be made: run without taking other starts' lines
    };

    // Finds the first instance's window, or makes this process the first
    // instance with `sink` receiving the forwarded lines.
    explicit HalvaranSingleInstance(CHalvaranSameProcWnd::LineSink sink);
    ~HalvaranSingleInstance();  // mvEnd
    HalvaranSingleInstance(const HalvaranSingleInstance&) = delete;
    HalvaranSingleInstance& operator=(const HalvaranSingleInstance&) = delete;

    Role meRole() const { return role_; }

    // A later start: sends `commandLine` with its terminating null and
    // `nCmdShow` as the data word to the first instance, and waits until it
    // has opened or queued the line - for a long but bounded time, so that a
    // hung first instance does not hang every later start too. TRUE when the
    // first instance took the line.
    BOOL mbForward(const std::u16string& commandLine, int nCmdShow) const;

    // At exit: the first instance removes its window under the mutex; in any
    // other role nothing happens. Once is enough; later calls do nothing.
    void mvEnd();

private:
    Role role_ = Role::kAlone;
    HWND firstInstance_ = nullptr;  // kLater: the first instance's window, as the UI layer hands it out
    std::unique_ptr<CHalvaranSameProcWnd> ownWindow_;  // kFirst
};
