// CItemFolderView: the view of the main frame's "Folders" pane, the one the
// document template names for every frame.
//
// Only the shell of the view for now: it is a real view of the document
// (the frame makes it over its own document when the pane first shows, the
// document lists it as its item-folder view), but it shows no rows yet - the
// item-folder tree and its report land with the views. It draws nothing and
// answers no command; nothing pretends otherwise.
#pragma once

#include "explorer/document/view_roles.h"

#include "ui/framework/view.h"

class CItemFolderView : public CView, public ItemFolderViewRole {
    DECLARE_DYNCREATE(CItemFolderView)
public:
    CItemFolderView() = default;

protected:
    // Nothing to draw yet: the window's background is all there is.
    void OnDraw(CDC* pDC) override;
};
