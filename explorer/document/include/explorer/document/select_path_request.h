// The request to a view to select a path in the vault view: the message a
// view is posted (ui::PostOwnedMessage) with its record, which the view
// takes (ui::TakePostedRecord) and selects the path with the mode.
#pragma once

#include "ui/window_messages.h"
#include "winapi/types.h"

#include <string>

// WM_USER+11: wParam 0, lParam a SelectPathRequest owned by the receiver.
inline constexpr UINT kSelectPathMessage = WM_USER + 11;

struct SelectPathRequest {
    std::u16string path;  // a path in the vault view
    LONG mode = 1;        // how to select it (1: select the row, loading what leads to it)
};
