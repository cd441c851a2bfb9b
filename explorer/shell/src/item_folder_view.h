// CItemFolderView: the main frame's first view, the one the document
// template makes for every frame.
//
// Only the shell of the view for now: it is a real view of the document
// (the template creates it, the document lists it), but it shows no rows
// yet - the item-folder tree and its report land with the views. It draws
// nothing and answers no command; nothing pretends otherwise.
#pragma once

#include "ui/framework/view.h"

class CItemFolderView : public CView {
    DECLARE_DYNCREATE(CItemFolderView)
public:
    CItemFolderView() = default;

protected:
    // Nothing to draw yet: the window's background is all there is.
    void OnDraw(CDC* pDC) override;
};
