#include "explorer/views/folder_search_and_recent_view.h"

#include "ui/framework/create_context.h"
#include "ui/framework/dc.h"
#include "ui/framework/frame_wnd.h"
#include "ui/notify_header.h"
#include "ui/window_functions.h"
#include "ui/window_styles.h"

IMPLEMENT_DYNCREATE(FolderSearchAndRecentView, CView)

BEGIN_MESSAGE_MAP(FolderSearchAndRecentView, CView)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SIZE()
ON_NOTIFY(TCN_SELCHANGE, 100, &FolderSearchAndRecentView::OnTabSelChange)
ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

BOOL FolderSearchAndRecentView::PreCreateWindow(CREATESTRUCT& cs) { return CView::PreCreateWindow(cs) ? TRUE : FALSE; }

CRuntimeClass* FolderSearchAndRecentView::mpoGetChildClass() const {
    return CRuntimeClass::FromName("CItemFolderView");
}

int FolderSearchAndRecentView::OnCreate(LPCREATESTRUCT lpcs) {
    if (CView::OnCreate(lpcs) == -1) return -1;
    // Without its child the pane stays empty; the frame goes on.
    mbCreateChild(mpoGetChildClass());
    return 0;
}

bool FolderSearchAndRecentView::mbCreateChild(CRuntimeClass* runtimeClass) {
    CObject* object = nullptr;
    try {
        object = runtimeClass ? runtimeClass->CreateObject() : nullptr;
    } catch (...) {
        return false;
    }
    auto* child = DYNAMIC_DOWNCAST(CView, object);
    if (!child) {
        delete object;
        return false;
    }
    CCreateContext context;
    context.m_pCurrentDoc = GetDocument();
    // A failed Create has deleted the view (it deletes itself).
    if (!child->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, 0, &context)) return false;
    m_child = child;
    m_childWindow = child->GetSafeHwnd();
    if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(child, FALSE);
    return true;
}

CView* FolderSearchAndRecentView::mpoGetChild() const {
    return m_childWindow && IsWindow(m_childWindow) ? m_child : nullptr;
}

void FolderSearchAndRecentView::OnSize(UINT nType, int cx, int cy) {
    CView::DefWindowProc(WM_SIZE, nType, MAKELPARAM(cx, cy));
    if (CView* child = mpoGetChild()) child->MoveWindow(0, 0, cx, cy, TRUE);
}

void FolderSearchAndRecentView::OnTabSelChange(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    if (CView* child = mpoGetChild())
        if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(child);
}

void FolderSearchAndRecentView::OnPaint() {
    // The child covers the whole area.
    CPaintDC dc(this);
}

void FolderSearchAndRecentView::OnDraw(CDC*) {}

void FolderSearchAndRecentView::OnInitialUpdate() {
    CView::OnInitialUpdate();
    if (CView* child = mpoGetChild()) child->SendMessage(WM_INITIALUPDATE);
}

BOOL FolderSearchAndRecentView::OnEraseBkgnd(CDC*) { return TRUE; }

int FolderSearchAndRecentView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
    return CView::OnMouseActivate(pDesktopWnd, nHitTest, message);
}
