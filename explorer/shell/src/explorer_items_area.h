// CExplorerItemsArea: the items area of a main frame - the items-and-preview
// frame (the action pane above the card preview) as the frame meets it: it
// hands out the action pane and clears or refreshes the preview for the
// frame, and rebuilds the frame's command bars for the pane's selection.
#pragma once

#include "frame_client.h"

#include "explorer/panes/action_pane_host_link.h"
#include "explorer/panes/items_and_preview_frame.h"

class CActionPaneView;

class CExplorerItemsArea : public CItemsAndPreviewFrame, public FrameItemsArea, public ActionPaneHostLink {
    DECLARE_DYNCREATE(CExplorerItemsArea)
public:
    CExplorerItemsArea() = default;

    // FrameItemsArea.
    CView* mpoGetActionPaneView() override;
    bool mbHasPreview() override;
    // Clears the preview and forgets what it showed.
    void mvShowNoPreview() override;
    // Shows the pane's selected row again, read anew.
    void mvRefreshPreview(CVaultNode& vault) override;
    // The preview frame below the action pane.
    SkellanLib::IPreviewFrame* mpoGetCardPreview() override;

    // ActionPaneHostLink: through the main frame this area lives in. While a
    // command or an attach runs, the update waits for its end (the pane is
    // asked to post it again then).
    void mvUpdatePaneCommandBars(CView* pane, int kind, bool fallBackOnShownFolder) override;
    IconsManager* mpoGetIconsManager() override;

private:
    CActionPaneView* mpoPane() const;

    bool mbBarsUpdateDeferred = false;  // an update waits for the end of a command
};
