// The message box that shows a failure to the user: the error catalogue's
// text of the code (a state that is not found has its own text), with the
// exclamation icon, owned by the active window. A cancel by the user shows
// nothing.
#pragma once

#include "winapi/types.h"

void ShowHResultError(HRESULT hr);
