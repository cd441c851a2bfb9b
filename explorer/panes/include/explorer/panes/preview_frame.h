// PreviewFrame: the frame below the action pane that hosts the preview
// library's card preview. It makes the library's preview object when it is
// made, lets the object build its window inside the frame, passes the
// frame's size on, and forwards every operation of the preview interface
// to the object.
//
// The frame is shown while its card preview is: hidden with it (the
// frame's own switch, ShowCardPreview then ApplyLayout), it leaves its room
// in the items-and-preview frame to the action pane.
//
// Without a preview object (the library made none) the frame still works:
// its pane stays empty, every operation does nothing (FALSE where it
// answers), and the lack is logged once per process.
//
// The preview object is the library's: the frame gives it back with
// gvDestroyIPreviewFrame exactly once - when the frame's window is
// destroyed, or in the frame's destruction when it never had a window.
#pragma once

#include "skellan/api/preview_frame.h"

#include "ui/framework/frame_wnd.h"

class CDC;

// How the frame reaches the preview library: its two exports
// (skellan/preview_library.h) unless a test puts others in place.
struct PreviewLibrary {
    void (*create)(void* reserved, SkellanLib::IPreviewFrame** out);
    BOOL (*destroy)(SkellanLib::IPreviewFrame* preview);
};
// Makes `library` the one later frames use; returns the one it replaces.
PreviewLibrary gvSetPreviewLibrary(PreviewLibrary library);

class PreviewFrame : public CFrameWnd, public SkellanLib::IPreviewFrame {
    DECLARE_DYNCREATE(PreviewFrame)
public:
    PreviewFrame();
    ~PreviewFrame() override;

    // True while the frame holds a preview object.
    bool mbHasPreview() const { return mpoPreview != nullptr; }
    // True while the preview renders a file in the background (what a
    // picture of the frame waits for).
    bool mbRendering() const;

    // Gives the preview object back to the library (which destroys its
    // window and the object), then destroys the frame.
    BOOL DestroyWindow() override;

    // SkellanLib::IPreviewFrame, forwarded to the preview object.
    void ShowText(const WCHAR* text, LONG flags, LONG more) override;
    void SetBomViewCallback(SkellanLib::IBomViewCallback* callback, LONG reserved) override;
    BOOL CreatePreviewWindow(CCreateContext* context, HWND frame) override;
    void Resize(UINT type, int cx, int cy) override;
    void SetViewMode(LONG mode) override;
    BOOL ShowFile(const WCHAR* path) override;
    void ShowCardPreview(BOOL show) override;
    // The preview's layout, then the frame shown or hidden with it.
    void ApplyLayout() override;

protected:
    // Clips its children and siblings, and has no sunken edge of its own.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The base's client area, then the preview's window inside the frame.
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;

    afx_msg void OnSize(UINT nType, int cx, int cy);
    // The preview paints the whole frame: nothing to erase.
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void mvReleasePreview();

    // The library's object, given back through PreviewLibrary::destroy
    // (never deleted here); null once given back or when none was made.
    SkellanLib::IPreviewFrame* mpoPreview = nullptr;
    PreviewLibrary moLibrary;        // the library the object came from
    bool mbCardPreviewShown = true;  // the last ShowCardPreview, applied by ApplyLayout
};
