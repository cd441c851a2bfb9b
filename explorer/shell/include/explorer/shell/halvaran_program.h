// The explorer program's application object, for its main(): made once
// before AfxWinMain runs it, and kept until AfxWinMain has returned.
#pragma once

#include "ui/framework/win_app.h"

#include <memory>

std::unique_ptr<CWinApp> gpoMakeHalvaranApp();
