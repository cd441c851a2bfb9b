#include "preview_object.h"

#include "ui/window_functions.h"
#include "ui/window_styles.h"
#include "winapi/path_mapping.h"
#include "winapi/visible_text.h"

#include <QFileInfo>
#include <QVBoxLayout>

namespace skellan {

namespace {

constexpr WCHAR kPreviewWindowClass[] = u"SkellanCardPreview";

QString ToQString(const WCHAR* text) { return text ? QString::fromUtf16(text) : QString(); }

}  // namespace

PreviewObject::PreviewObject() = default;

PreviewObject::~PreviewObject() = default;  // the window goes with window_

PreviewWidget* PreviewObject::Widget() const {
    QWidget* host = window_.Widget();
    return host ? host->findChild<PreviewWidget*>() : nullptr;
}

BOOL PreviewObject::CreatePreviewWindow(CCreateContext*, HWND frame) {
    if (window_.Exists() || !IsWindow(frame)) return FALSE;
    RECT client{};
    GetClientRect(frame, &client);
    if (!window_.Create(frame, kPreviewWindowClass, client, WS_CHILD | WS_VISIBLE)) return FALSE;
    auto* layout = new QVBoxLayout(window_.Widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PreviewWidget);
    return TRUE;
}

void PreviewObject::Resize(UINT, int cx, int cy) {
    if (window_.Exists()) MoveWindow(window_.Handle(), 0, 0, std::max(cx, 0), std::max(cy, 0), TRUE);
}

void PreviewObject::ShowCardPreview(BOOL show) { cardPreviewShown_ = show != FALSE; }

void PreviewObject::ApplyLayout() {
    if (!window_.Exists()) return;
    HWND window = window_.Handle();
    if (!cardPreviewShown_) {
        ShowWindow(window, SW_HIDE);
        return;
    }
    // The frame may have changed its size while the preview was hidden.
    RECT client{};
    if (HWND frame = GetParent(window)) GetClientRect(frame, &client);
    MoveWindow(window, 0, 0, client.right - client.left, client.bottom - client.top, TRUE);
    ShowWindow(window, SW_SHOWNA);
}

void PreviewObject::ShowText(const WCHAR* text, LONG, LONG) {
    if (PreviewWidget* widget = Widget()) widget->ShowText(ToQString(text));
}

void PreviewObject::SetBomViewCallback(SkellanLib::IBomViewCallback* callback, LONG) { callback_ = callback; }

void PreviewObject::SetViewMode(LONG mode) { viewMode_ = mode; }

BOOL PreviewObject::ShowFile(const WCHAR* path) {
    PreviewWidget* widget = Widget();
    if (!widget || !path) return FALSE;
    const QString posix = QString::fromStdString(winapi::ToPosixPath(path));
    // The file's name is shown with its formatting characters as marks.
    const std::u16string name = winapi::VisibleText(QFileInfo(posix).fileName().toStdU16String());
    const PreviewKind kind =
        widget->ShowFile(posix, QString::fromStdU16String(name), viewMode_ == SkellanLib::kViewModeFull);
    const bool rendered = kind == PreviewKind::Image || kind == PreviewKind::Pdf;
    return kind != PreviewKind::MissingFile && (rendered || viewMode_ != SkellanLib::kViewModeFull);
}

}  // namespace skellan

using skellan::PreviewObject;

extern "C" __attribute__((visibility("default"))) void gvCreateIPreviewFrame(void*, SkellanLib::IPreviewFrame** out) {
    if (!out) return;
    *out = new (std::nothrow) PreviewObject();
}

extern "C" __attribute__((visibility("default"))) BOOL gvDestroyIPreviewFrame(SkellanLib::IPreviewFrame* preview) {
    if (!preview) return FALSE;
    delete static_cast<PreviewObject*>(preview);
    return TRUE;
}
