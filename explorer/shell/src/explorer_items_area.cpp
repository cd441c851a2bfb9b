#include "explorer_items_area.h"

#include "halvaran_app.h"
#include "main_frame.h"
#include "view_permissions.h"

#include "explorer/panes/action_pane_view.h"
#include "explorer/panes/preview_frame.h"

#include "explorer/data/command_in_progress.h"

IMPLEMENT_DYNCREATE(CExplorerItemsArea, CItemsAndPreviewFrame)

CActionPaneView* CExplorerItemsArea::mpoPane() const {
    CWnd* pane = GetSafeHwnd() ? mpoGetActionPane() : nullptr;
    return pane ? DYNAMIC_DOWNCAST(CActionPaneView, pane) : nullptr;
}

CView* CExplorerItemsArea::mpoGetActionPaneView() { return mpoPane(); }

bool CExplorerItemsArea::mbHasPreview() {
    PreviewFrame* preview = mpoGetPreviewFrame();
    return preview && preview->mbHasPreview();
}

void CExplorerItemsArea::mvShowNoPreview() {
    if (CActionPaneView* pane = mpoPane()) {
        pane->moGetPreviewManager().mvClear();
    } else if (PreviewFrame* preview = mpoGetPreviewFrame()) {
        preview->ShowText(u"", 1, 0);
    }
}

void CExplorerItemsArea::mvRefreshPreview(CVaultNode& /*vault*/) {
    CActionPaneView* pane = mpoPane();
    if (!pane) return;
    pane->moGetPreviewManager().mvForgetRequest();
    pane->mvOnSelectionChanged(false, true);
}

SkellanLib::IPreviewFrame* CExplorerItemsArea::mpoGetCardPreview() { return mpoGetPreviewFrame(); }

void CExplorerItemsArea::mvUpdatePaneCommandBars(CView* pane, int kind, bool fallBackOnShownFolder) {
    auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame());
    if (!frame || !pane) return;
    if (gbMustDeferVaultWork()) {
        // A command (or an attach) runs and its modal window lets this update
        // through; the vault may be inside a transaction of that command (a
        // check-out holds its write lock while it shows its progress), on
        // which the rights' query would wait. The pane asks again once the
        // command has ended, once however often it asked meanwhile.
        if (mbBarsUpdateDeferred) return;
        mbBarsUpdateDeferred = true;
        gvRunAfterCommand([area = GetSafeHwnd(), paneWindow = pane->GetSafeHwnd()] {
            if (auto* self = dynamic_cast<CExplorerItemsArea*>(CWnd::FromHandlePermanent(area)))
                self->mbBarsUpdateDeferred = false;
            if (auto* view = dynamic_cast<CActionPaneView*>(CWnd::FromHandlePermanent(paneWindow)))
                view->mvPostCommandBarUpdate();
        });
        return;
    }
    std::unique_ptr<CommandPermissions> permissions = fallBackOnShownFolder
                                                          ? goViewOrFolderPermissions(pane->GetDocument(), pane)
                                                          : goViewPermissions(pane->GetDocument(), pane);
    frame->mvUpdateCommandBars(kind, *permissions);
}

IconsManager* CExplorerItemsArea::mpoGetIconsManager() {
    auto* app = dynamic_cast<CHalvaranApp*>(AfxGetApp());
    return app ? &app->moGetIconsManager() : nullptr;
}
