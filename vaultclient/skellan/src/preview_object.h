// The library's card preview object: its window (a child of the program's
// frame) holds the preview widget.
#pragma once

#include "preview_widget.h"

#include "skellan/api/preview_frame.h"

#include "com/com_ptr.h"
#include "ui/window.h"

namespace skellan {

class PreviewObject final : public SkellanLib::IPreviewFrame {
public:
    PreviewObject();
    ~PreviewObject() override;

    void ShowText(const WCHAR* text, LONG flags, LONG more) override;
    void SetBomViewCallback(SkellanLib::IBomViewCallback* callback, LONG reserved) override;
    BOOL CreatePreviewWindow(CCreateContext* context, HWND frame) override;
    void Resize(UINT type, int cx, int cy) override;
    void SetViewMode(LONG mode) override;
    BOOL ShowFile(const WCHAR* path) override;
    void ShowCardPreview(BOOL show) override;
    void ApplyLayout() override;

    // The preview's window (null before CreatePreviewWindow and once it is
    // gone) and widget, for the library's tests.
    HWND Window() const { return window_.Handle(); }
    PreviewWidget* Widget() const;

private:
    ui::Window window_;
    LONG viewMode_ = SkellanLib::kViewModeFull;
    bool cardPreviewShown_ = true;  // ShowCardPreview's choice, applied by ApplyLayout
    com::ComPtr<SkellanLib::IBomViewCallback> callback_;
};

}  // namespace skellan
