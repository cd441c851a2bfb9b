#include "forwarded_line_queue.h"

#include <utility>

ForwardedLineQueue::ForwardedLineQueue(OpenLine open) : open_(std::move(open)) {}

void ForwardedLineQueue::mvBeginInitialising() { initialising_ = true; }

void ForwardedLineQueue::mvFinishInitialising() {
    // The flag stays set until the queue is empty: opening a line may
    // dispatch messages and so receive the next one, which must queue behind
    // those still waiting.
    while (!waiting_.IsEmpty()) {
        CopyDataMessage next = waiting_.RemoveHead();
        open_(next.moText);
    }
    initialising_ = false;
}

void ForwardedLineQueue::mvReceive(DWORD dwData, const std::u16string& text) {
    if (initialising_) {
        waiting_.AddTail(CopyDataMessage{dwData, text});
        return;
    }
    open_(text);
}
