// A vault event deferred to the first open main frame: posted with
// kVaultEventMessage, wParam 0 and lParam a VaultEventRecord posted with
// ui::PostOwnedMessage, which the frame takes (ui::TakePostedRecord) when it
// refreshes the project's cached items.
#pragma once

#include "ui/window_messages.h"
#include "winapi/types.h"

#include <string>

inline constexpr UINT kVaultEventMessage = WM_USER + 10;

struct VaultEventRecord {
    std::u16string moVaultName;
    LONG mlProjectID = 0;
};
