// The one message box the explorer shows for a failed operation's result.
#pragma once

#include "winapi/types.h"

// Shows the text of `code` with the exclamation icon, owned by the active
// window: nothing for a cancel by the user (E_OXN_CANCELLED_BY_USER), the
// translated "File is in a different state." for E_OXN_STATE_NOT_FOUND, else
// the error catalogue's text (also for a success code: its own text).
void ShowHResultError(HRESULT code);
