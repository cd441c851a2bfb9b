// The hidden window that marks the user's first explorer process. Later
// starts find it by its class and hand it their command line with
// WM_COPYDATA; it is never shown and handles nothing else.
#pragma once

#include "ui/copy_data.h"
#include "ui/framework/message_map.h"
#include "ui/framework/wnd.h"

#include <functional>
#include <optional>
#include <string>

inline constexpr char16_t kSameProcClassName[] = u"HalvaranSameProcClass";
inline constexpr char16_t kSameProcWindowTitle[] = u"HalvaranSameProcWnd";

class CHalvaranSameProcWnd : public CWnd {
public:
    // Takes each forwarded line: the sender's data word (its show command)
    // and the text, valid only during the call.
    using LineSink = std::function<void(DWORD dwData, const std::u16string& text)>;

    explicit CHalvaranSameProcWnd(LineSink sink);

    // Registers the class (once per process), creates the hidden window
    // (0,0, 20 x 20, style 0, no parent) and makes it findable by the user's
    // other processes. FALSE when a step fails; no window is left then.
    BOOL mbCreate();

protected:
    afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
    DECLARE_MESSAGE_MAP()

private:
    LineSink sink_;
};

// The command line a WM_COPYDATA carries, read without trusting the sender:
// at most cbData / 2 UTF-16 units (an odd last byte is dropped), up to the
// first null, which need not be there. Nothing for a missing or empty
// payload.
std::optional<std::u16string> goForwardedLineText(const COPYDATASTRUCT* data);
