#include "item_folder_view.h"

IMPLEMENT_DYNCREATE(CItemFolderView, CView)

void CItemFolderView::OnDraw(CDC* /*pDC*/) {}
