// The preview library's card preview (SkellanLib::IPreviewFrame): a window
// the library makes inside a program's frame that shows a file of the vault
// (an image, a PDF) or a text. A program gets one from gvCreateIPreviewFrame
// (skellan/preview_library.h) and gives it back with gvDestroyIPreviewFrame,
// which destroys the preview's window and the object; the program never
// deletes it itself.
//
// The library's callers reach its operations by their place in the
// interface; these are the places of the operations used here:
//
//     8  ShowText            19  SetBomViewCallback
//    24  CreatePreviewWindow 25  Resize
//    28  SetViewMode
//
// The card preview is shown from the start; a program's switch hides and
// shows it again with ShowCardPreview, then ApplyLayout.
//
// GUI thread only.
#pragma once

#include "skellan/api/bom_view_callback.h"

#include "ui/window_types.h"
#include "winapi/types.h"

struct CCreateContext;

namespace SkellanLib {

// A widget in the preview's window has this property true while a render
// is out (for a host that takes a picture of the preview).
inline constexpr char kPreviewRenderingProperty[] = "skellanRendering";

// SetViewMode's modes.
inline constexpr LONG kViewModeText = 1;  // texts only: files show as their names
inline constexpr LONG kViewModeFull = 2;  // files are rendered where the library can

class IPreviewFrame {
public:
    // Shows `text` (null or empty: clears the preview). `flags` and `more`
    // are passed through from the caller (1, and 1 when the caller goes).
    virtual void ShowText(const WCHAR* text, LONG flags, LONG more) = 0;
    // The BOM view's callback (null: none); the preview holds a reference.
    // `reserved` is 0.
    virtual void SetBomViewCallback(IBomViewCallback* callback, LONG reserved) = 0;
    // Makes the preview's window as a child of `frame`, filling it. FALSE
    // when `frame` is no window or the preview has its window already.
    virtual BOOL CreatePreviewWindow(CCreateContext* context, HWND frame) = 0;
    // The frame's client area is now `cx` x `cy` (`type`: WM_SIZE's).
    virtual void Resize(UINT type, int cx, int cy) = 0;
    // kViewModeText or kViewModeFull (the mode from the start).
    virtual void SetViewMode(LONG mode) = 0;
    // Shows the local file `path` (a path of the system's form or a POSIX
    // one): rendered when it is an image or a PDF the library can render,
    // else a text that names the file. The render runs in a process of its
    // own and never holds up the caller: the preview names the file until
    // the picture comes, or says that the preview could not be made (a
    // damaged file, a render out of time or memory). FALSE when the file is
    // missing or of a kind not rendered (the preview then says so).
    virtual BOOL ShowFile(const WCHAR* path) = 0;
    // Whether the card preview is to be shown; the change takes effect at
    // the next ApplyLayout. What the preview is told meanwhile (ShowText,
    // ShowFile) it keeps, and shows once it is shown again.
    virtual void ShowCardPreview(BOOL show) = 0;
    // Lays the preview out after a change: its window shown, filling the
    // frame, or hidden.
    virtual void ApplyLayout() = 0;

protected:
    // Destroyed through gvDestroyIPreviewFrame only.
    virtual ~IPreviewFrame() = default;
};

}  // namespace SkellanLib
