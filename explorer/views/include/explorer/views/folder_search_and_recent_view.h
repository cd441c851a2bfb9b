// FolderSearchAndRecentView: the view of the main frame's "Folders" pane, a
// plain container of the item-folder view. It makes that view its only
// child, keeps it over its whole client area and makes it the frame's
// active view, so that the commands routed to the active view reach the
// item-folder tree.
#pragma once

#include "ui/framework/view.h"

class FolderSearchAndRecentView : public CView {
    DECLARE_DYNCREATE(FolderSearchAndRecentView)
public:
    FolderSearchAndRecentView() = default;
    ~FolderSearchAndRecentView() override = default;

    // Makes an object of `runtimeClass` (a view) and its window as this
    // view's visible child over an empty rectangle (id 0), joined to this
    // view's document, then the parent frame's active view (without telling
    // the views). False when the object or its window cannot be made.
    bool mbCreateChild(CRuntimeClass* runtimeClass);
    // The child view while its window exists; null otherwise.
    CView* mpoGetChild() const;

    void OnDraw(CDC* pDC) override;
    // The pane's first update reaches its child too: the frame made the
    // pane after its own first update went round.
    void OnInitialUpdate() override;

protected:
    // The class of the child: the item-folder view, found by its run-time
    // class name, which the program registers.
    virtual CRuntimeClass* mpoGetChildClass() const;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTabSelChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()

private:
    // The child view deletes itself once its window is gone: it is used
    // only while its window (which is never reused) exists.
    CView* m_child = nullptr;  // Not owned.
    HWND m_childWindow = nullptr;
};
