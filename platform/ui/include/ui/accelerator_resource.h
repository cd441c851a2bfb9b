// Accelerator resources: the keys of a frame that run commands, as a
// resource script's accelerator table holds them. The program registers
// each table once at start; a top-level frame made by LoadFrame takes the
// table of its resource id.
//
//     ui::RegisterAcceleratorResource({128, {{FVIRTKEY, VK_F5, 32928}, {FVIRTKEY | FSHIFT, VK_DELETE, 32942}}});
//
// A key sends nothing while the window with the focus uses it itself (a
// text field its Delete or Ctrl+C); otherwise it posts WM_COMMAND
// (MAKEWPARAM(cmd, 1), 0) to the frame, where the update-UI pass drops a
// command it disables, as for a menu item. A key that a menu item of the
// frame already carries after its "\t" (ui/menus.h) runs through that item:
// name each key once, in the menu or in the table.
#pragma once

#include "ui/resource_id.h"

#include "winapi/types.h"

#include <vector>

// ACCEL::fVirt: `key` is a virtual key (VK_*), with these modifiers held.
#define FVIRTKEY 0x01
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

struct ACCEL {
    BYTE fVirt;  // FVIRTKEY plus FSHIFT, FCONTROL, FALT
    WORD key;
    WORD cmd;
};

namespace ui {

struct AcceleratorResource {
    ResourceId id;
    std::vector<ACCEL> keys;
};

// Registers (or replaces) the table under its id. Call on the GUI thread,
// before the frame that takes it is loaded.
void RegisterAcceleratorResource(AcceleratorResource resource);
// Removes the table; frames loaded later have no keys. True when there was one.
bool UnregisterAcceleratorResource(const ResourceId& id);

}  // namespace ui
