// What the items-and-preview frame hands the action pane above its preview:
// the preview frame, and the callback of the preview's BOM view, which is
// bound to the action pane and held by it.
#pragma once

class BomViewCallbackImpl;
class PreviewFrame;

class ActionPaneFrameLink {
public:
    virtual ~ActionPaneFrameLink() = default;

    // The preview frame below the pane (not owned).
    virtual void mvSetPreviewFrame(PreviewFrame* previewFrame) = 0;
    // The BOM view's callback: the pane takes a reference, releasing the
    // one it held before.
    virtual void mvSetBomViewCallback(BomViewCallbackImpl* callback) = 0;
};
