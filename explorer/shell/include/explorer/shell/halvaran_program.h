// The explorer program's application object, for its main(): made once
// before AfxWinMain runs it, and kept until AfxWinMain has returned.
#pragma once

#include "ui/framework/win_app.h"

#include <memory>

std::unique_ptr<CWinApp> gpoMakeHalvaranApp();

// An end of the session asked from outside: every open window closes as the
// user's close would, the main window last (its close alone only hides it
// while other windows are open), so the program ends the usual way. Posted:
// the closes run from the message loop. False when the application has no
// window to close.
bool gbCloseAllWindows();
