// A frame's accelerator table as Qt shortcuts of its main window
// (ui/accelerator_resource.h).
#pragma once

#include "ui/resource_id.h"
#include "ui/window_types.h"

class QWidget;

namespace ui::detail {

// Gives `window` (a top-level frame's main window) one window-wide shortcut
// per key of the table registered under `id`, each posting its command to
// `target`; nothing when no table is registered. The shortcuts are the
// window's children and go with it. A key without a Qt key is skipped.
void BindAccelerators(QWidget* window, const ResourceId& id, HWND target);

}  // namespace ui::detail
