#include "explorer/panes/preview_frame.h"

#include "skellan/preview_library.h"

#include "ui/framework/message_map.h"
#include "ui/window_functions.h"
#include "ui/window_messages.h"
#include "ui/window_styles.h"
#include "winapi/log.h"

#include <QWidget>

#include <algorithm>
#include <atomic>

namespace {

PreviewLibrary& CurrentLibrary() {
    static PreviewLibrary library{&gvCreateIPreviewFrame, &gvDestroyIPreviewFrame};
    return library;
}

// The frame goes on without a preview; saying so once is enough, however
// many frames are opened.
void ReportNoPreviewOnce() {
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true))
        winapi::Log("the preview library made no preview object: the preview pane stays empty");
}

}  // namespace

PreviewLibrary gvSetPreviewLibrary(PreviewLibrary library) {
    PreviewLibrary previous = CurrentLibrary();
    CurrentLibrary() = library;
    return previous;
}

IMPLEMENT_DYNCREATE(PreviewFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(PreviewFrame, CFrameWnd)
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
END_MESSAGE_MAP()

PreviewFrame::PreviewFrame() : moLibrary(CurrentLibrary()) {
    if (moLibrary.create) moLibrary.create(nullptr, &mpoPreview);
    if (!mpoPreview) ReportNoPreviewOnce();
}

PreviewFrame::~PreviewFrame() { mvReleasePreview(); }

void PreviewFrame::mvReleasePreview() {
    // Cleared before the call, so that nothing the library does meanwhile
    // reaches the object through this frame, and it is given back once.
    SkellanLib::IPreviewFrame* preview = mpoPreview;
    mpoPreview = nullptr;
    if (preview && moLibrary.destroy) moLibrary.destroy(preview);
}

BOOL PreviewFrame::DestroyWindow() {
    mvReleasePreview();
    return CFrameWnd::DestroyWindow();
}

void PreviewFrame::OnDestroy() {
    // The frame also goes with its parent, without DestroyWindow being
    // called on it.
    mvReleasePreview();
}

BOOL PreviewFrame::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    cs.dwExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
    return TRUE;
}

BOOL PreviewFrame::OnCreateClient(LPCREATESTRUCT /*lpcs*/, CCreateContext* pContext) {
    // The preview window is the frame's only content: the creation context
    // may name the document's view class (the main frame's does), whose view
    // made here would be a hidden second item-folder view of the document.
    ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    CreatePreviewWindow(pContext, GetSafeHwnd());
    return TRUE;
}

void PreviewFrame::OnSize(UINT nType, int cx, int cy) {
    CFrameWnd::OnSize(nType, cx, cy);
    Resize(nType, cx, cy);
}

BOOL PreviewFrame::OnEraseBkgnd(CDC*) { return TRUE; }

void PreviewFrame::ShowText(const WCHAR* text, LONG flags, LONG more) {
    if (mpoPreview) mpoPreview->ShowText(text, flags, more);
}

void PreviewFrame::SetBomViewCallback(SkellanLib::IBomViewCallback* callback, LONG reserved) {
    if (mpoPreview) mpoPreview->SetBomViewCallback(callback, reserved);
}

BOOL PreviewFrame::CreatePreviewWindow(CCreateContext* context, HWND frame) {
    return mpoPreview ? mpoPreview->CreatePreviewWindow(context, frame) : FALSE;
}

void PreviewFrame::Resize(UINT type, int cx, int cy) {
    if (mpoPreview) mpoPreview->Resize(type, cx, cy);
}

void PreviewFrame::SetViewMode(LONG mode) {
    if (mpoPreview) mpoPreview->SetViewMode(mode);
}

BOOL PreviewFrame::ShowFile(const WCHAR* path) { return mpoPreview ? mpoPreview->ShowFile(path) : FALSE; }

bool PreviewFrame::mbRendering() const {
    const QWidget* widget = Widget();
    if (!mpoPreview || !widget) return false;
    const QList<QWidget*> inside = widget->findChildren<QWidget*>();
    return std::any_of(inside.begin(), inside.end(), [](const QWidget* child) {
        return child->property(SkellanLib::kPreviewRenderingProperty).toBool();
    });
}

void PreviewFrame::ShowCardPreview(BOOL show) {
    mbCardPreviewShown = show != FALSE;
    if (mpoPreview) mpoPreview->ShowCardPreview(show);
}

void PreviewFrame::ApplyLayout() {
    if (mpoPreview) mpoPreview->ApplyLayout();
    // The splitter of the items-and-preview frame gives a hidden pane's
    // room to the others, and lays the pane out again when it is shown.
    if (GetSafeHwnd()) ShowWindow(mbCardPreviewShown ? SW_SHOWNA : SW_HIDE);
}
