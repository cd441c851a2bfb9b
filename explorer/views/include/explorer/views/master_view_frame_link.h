// What a master view asks of the frame it lives in: to follow a change of
// the view's selection (the frame's item-command bar shows the commands the
// user may run on it). The main frame implements it.
#pragma once

#include "ui/window_messages.h"
#include "winapi/types.h"

class CView;

// Sent by the frame to the master view its commands go to each time the
// user toggles Hide Files: wParam the new flag, 0 or 1.
inline constexpr UINT kHideFilesMessage = WM_USER + 5;

class MasterViewFrameLink {
public:
    // The selection of `view` (a master view of this frame) changed.
    virtual void mvOnViewSelectionChanged(CView* view) = 0;

protected:
    ~MasterViewFrameLink() = default;
};
