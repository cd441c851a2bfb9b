// What a master view asks of the frame it lives in: to follow a change of
// the view's selection (the frame's item-command bar shows the commands the
// user may run on it), or to show the commands of one row the view names.
// The main frame implements it.
#pragma once

#include "ui/window_messages.h"
#include "winapi/types.h"

class CView;
class UserPermissions;

// Sent by the frame to the master view its commands go to each time the
// user toggles Hide Files: wParam the new flag, 0 or 1.
inline constexpr UINT kHideFilesMessage = WM_USER + 5;

class MasterViewFrameLink {
public:
    // The selection of `view` (a master view of this frame) changed.
    virtual void mvOnViewSelectionChanged(CView* view) = 0;
    // The item-command bar rebuilt for an object of `kind` (1 an item, 2 a
    // vault or item folder) with the user's `permissions` on it, which the
    // view built for the row it names (or for no row).
    virtual void mvUpdateItemCommandBar(int kind, const UserPermissions& permissions) = 0;

protected:
    ~MasterViewFrameLink() = default;
};
