// What a master view asks of the frame it lives in: to follow a change of
// the view's selection (the frame's item-command bar shows the commands the
// user may run on it). The main frame implements it.
#pragma once

class CView;

class MasterViewFrameLink {
public:
    // The selection of `view` (a master view of this frame) changed.
    virtual void mvOnViewSelectionChanged(CView* view) = 0;

protected:
    ~MasterViewFrameLink() = default;
};
