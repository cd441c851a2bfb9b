// The dispatcher's check of the application's payload (its internal codes
// 26 and 27): the payload must be there and the view must show a vault;
// the payload's objects are then exported as the item server takes them,
// and the export's result is the check's.
#pragma once

#include "winapi/types.h"

class CCommandManager;

// E_OXN_NULL_VALUE without a payload, E_POINTER when the command's view
// shows no vault; else the export's result (the array made is destroyed at
// once; a payload that holds no object makes none).
HRESULT ghCheckClipboardContainer(CCommandManager& command, bool& refreshMark);

// Installs it as the item-command handler of its family (at the program's
// start).
void gvInstallClipboardContainerCheck();
