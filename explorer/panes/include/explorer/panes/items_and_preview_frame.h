// CItemsAndPreviewFrame: the right-hand side of a main frame - a frame
// split into the action pane on top (200 pixels high at first) and the
// preview frame below. It introduces the two: the action pane gets the
// preview frame and the BOM view's callback bound to the action pane, and
// the preview gets that callback too.
//
// The action pane's view class is given with SetActionPaneClass: a CView
// class that answers ActionPaneFrameLink. Without one, or when either pane
// cannot be made, the frame is not created.
#pragma once

#include "ui/framework/frame_wnd.h"
#include "ui/toolkit/splitter_wnd.h"

class PreviewFrame;

class CItemsAndPreviewFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CItemsAndPreviewFrame)
public:
    CItemsAndPreviewFrame();
    ~CItemsAndPreviewFrame() override;

    // The view class of the action pane of frames made from now on; the
    // class before is returned.
    static CRuntimeClass* SetActionPaneClass(CRuntimeClass* actionPaneClass);

    // The panes, once the frame exists (null before).
    CWnd* mpoGetActionPane() const { return moSplitter.GetPane(0, 0); }
    PreviewFrame* mpoGetPreviewFrame() const { return mpoPreviewFrame; }
    CXTPSplitterWnd& moGetSplitter() { return moSplitter; }

    // Commands from 2000 to 40000 that reach the frame itself end here:
    // the main frame hands them to the action pane directly.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;

private:
    CXTPSplitterWnd moSplitter;
    PreviewFrame* mpoPreviewFrame = nullptr;  // Not owned: the splitter's pane window.
};
