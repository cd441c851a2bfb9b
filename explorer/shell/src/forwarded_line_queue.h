// The command lines that later starts forward to the first instance, held
// back while the first instance is still starting.
//
// A forwarded line reaches the first instance whenever its thread
// dispatches messages, which happens inside start-up too (window creation,
// calls that wait). Until start-up has applied the program's own command
// line, lines are queued; afterwards each is opened at once. The queue is
// drained oldest first with the initialising flag still set, so a line that
// arrives during the drain (opening a window dispatches messages) waits for
// the lines before it instead of overtaking them.
#pragma once

#include "common/lst.h"
#include "winapi/types.h"

#include <functional>
#include <string>

// One forwarded command line: the sender's data word (its show command,
// carried along but not used) and the text.
struct CopyDataMessage {
    DWORD mdwData = 0;
    std::u16string moText;
};

class ForwardedLineQueue {
public:
    // What a line does once it is its turn (the application opens a new
    // window for it). It must not throw.
    using OpenLine = std::function<void(const std::u16string& text)>;

    explicit ForwardedLineQueue(OpenLine open);
    ForwardedLineQueue(const ForwardedLineQueue&) = delete;
    ForwardedLineQueue& operator=(const ForwardedLineQueue&) = delete;

    // From now on received lines wait in the queue.
    void mvBeginInitialising();
    // Opens the waiting lines oldest first, also those that arrive while it
    // does, then lets the next lines open at once.
    void mvFinishInitialising();
    // A line from a later start: queued while initialising, else opened now.
    void mvReceive(DWORD dwData, const std::u16string& text);

    bool mbInitialising() const { return initialising_; }
    LONG mlWaiting() const { return waiting_.GetCount(); }

private:
    OpenLine open_;
    bool initialising_ = false;
    Lst<CopyDataMessage> waiting_;  // oldest first
};
