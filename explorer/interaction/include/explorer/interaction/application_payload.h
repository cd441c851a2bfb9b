// The application's one payload (the clipboard container): the payload the
// last cut, copy, drag or outside drop published, which every frame's views
// paste or drop from. The application object keeps it as one of its bases;
// the explorer's code finds it through AfxGetApp().
#pragma once

#include "explorer/interaction/drag_drop_container.h"

#include "common/ref_ptr.h"

class ApplicationPayload {
public:
    // Replaces the published payload (empty: none).
    virtual void mvSetDragDropContainer(RefPtr<CDragDropContainer> payload) = 0;
    virtual RefPtr<CDragDropContainer> mpoGetDragDropContainer() const = 0;

protected:
    ~ApplicationPayload() = default;
};

// The application object as the payload's keeper; null without one (or an
// application that is not the explorer's).
ApplicationPayload* GetApplicationPayload();

// The published payload with a reference of its own, or empty.
RefPtr<CDragDropContainer> GetClipboardContainer();
// Publishes `payload` (empty: clears); nothing without an application.
void gvSetClipboardContainer(RefPtr<CDragDropContainer> payload);
