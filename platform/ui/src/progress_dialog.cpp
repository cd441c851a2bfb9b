#include "ui/progress_dialog.h"

#include "ui/message_queue.h"
#include "ui/window_functions.h"
#include "ui/window_messages.h"
#include "ui/window_placement.h"

#include <algorithm>
#include <vector>

namespace ui {

namespace {

// The progress windows of the GUI thread, open or not, while their objects
// live.
std::vector<ProgressDialog*>& LivingWindows() {
    static std::vector<ProgressDialog*> windows;
    return windows;
}

}  // namespace

ProgressDialog::ProgressDialog(const DialogTemplate& dialogTemplate, int barId, int cancelId, bool& cancelled)
    : Dialog(dialogTemplate), cancelled_(cancelled), barId_(barId), cancelId_(cancelId) {
    LivingWindows().push_back(this);
}

ProgressDialog::~ProgressDialog() {
    std::erase(LivingWindows(), this);
    Close();
}

bool ProgressDialog::CancelOpenWindows() {
    bool cancelled = false;
    // A copy: nothing below opens or closes a window, but the list is not
    // the place to rely on that.
    const std::vector<ProgressDialog*> windows = LivingWindows();
    for (ProgressDialog* window : windows) {
        if (!window->Exists() || window->cancelled_) continue;
        HWND button = window->GetDlgItem(window->cancelId_);
        if (!button || !IsWindowVisible(button) || !IsWindowEnabled(button)) continue;
        window->OnCommand(window->cancelId_, BN_CLICKED, button);
        cancelled = cancelled || window->cancelled_;
    }
    return cancelled;
}

bool ProgressDialog::Open(HWND owner) {
    if (Exists()) return true;
    HWND hwnd = Create(owner);
    if (!hwnd) return false;
    CenterWindow(hwnd, owner);
    OnOpen();
    ShowWindow(hwnd, SW_SHOW);
    return true;
}

void ProgressDialog::Close() {
    if (Exists()) DestroyWindow(Handle());
}

void ProgressDialog::SetCaption(const char16_t* text) {
    if (Exists()) SetWindowTextW(Handle(), text ? text : u"");
}

void ProgressDialog::SetLine(int controlId, const char16_t* text) {
    if (Exists()) SetDlgItemTextW(Handle(), controlId, text ? text : u"");
}

void ProgressDialog::SetBarRange(LONG minimum, LONG maximum) {
    SendToControl(barId_, PBM_SETRANGE32, static_cast<WPARAM>(minimum), maximum);
}

void ProgressDialog::SetBarPosition(LONG position) {
    SendToControl(barId_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

LONG ProgressDialog::BarMinimum() const { return static_cast<LONG>(SendToControl(barId_, PBM_GETRANGE, TRUE, 0)); }
LONG ProgressDialog::BarMaximum() const { return static_cast<LONG>(SendToControl(barId_, PBM_GETRANGE, FALSE, 0)); }
LONG ProgressDialog::BarPosition() const { return static_cast<LONG>(SendToControl(barId_, PBM_GETPOS, 0, 0)); }

void ProgressDialog::DisableCancel() {
    if (Exists()) EnableWindow(GetDlgItem(cancelId_), FALSE);
}

void ProgressDialog::PumpMessages() {
    if (Exists()) UpdateWindow(Handle());
    PumpWaitingMessages();
}

void ProgressDialog::OnOpen() {}

bool ProgressDialog::IsCancelCommand(int id) const { return id == cancelId_; }

LRESULT ProgressDialog::SendToControl(int controlId, UINT message, WPARAM wParam, LPARAM lParam) const {
    return Exists() ? SendMessageW(GetDlgItem(controlId), message, wParam, lParam) : 0;
}

void ProgressDialog::OnCommand(int id, int, HWND) {
    if (cancelled_ || !IsCancelCommand(id)) return;
    cancelled_ = true;
    DisableCancel();
}

}  // namespace ui
