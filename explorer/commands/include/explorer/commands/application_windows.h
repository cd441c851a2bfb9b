// What a command asks of the application object about its windows: a new
// main window that shows a node. The application implements it as one of
// its bases; commands find it through AfxGetApp().
#pragma once

#include "explorer/data/tree_node.h"

#include "common/ref_ptr.h"

class ApplicationWindows {
public:
    // Opens a new main window and selects `node` in it (an empty node: a
    // new window only).
    virtual void mvOpenNodeInNewWindow(RefPtr<CTreeNode> node) = 0;

protected:
    ~ApplicationWindows() = default;
};

// The application as ApplicationWindows; null without one (or an
// application that is not the explorer's).
ApplicationWindows* GetApplicationWindows();
