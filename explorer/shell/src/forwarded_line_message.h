// A forwarded command line handed to the new main frame opened for it:
// posted with kForwardedLineMessage, wParam 0 and lParam a
// ForwardedLineRecord posted with ui::PostOwnedMessage, which the frame
// takes (ui::TakePostedRecord) and applies as its command line.
#pragma once

#include "ui/window_messages.h"
#include "winapi/types.h"

#include <string>

inline constexpr UINT kForwardedLineMessage = WM_USER + 9;

struct ForwardedLineRecord {
    std::u16string moText;
};
