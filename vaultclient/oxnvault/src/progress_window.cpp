#include "progress_window.h"

#include "ui/window_functions.h"
#include "ui/window_messages.h"

#include <algorithm>

namespace oxnvault {

namespace {

const ui::DialogTemplate kProgressTemplate{
    0,
    "VaultProgress",
    u"Progress",
    273,
    86,
    u"MS Shell Dlg",
    8,
    {
        {IDC_OXN_PROGRESS_LINE1, ui::ControlKind::Static, u"", 7, 7, 259, 8, SS_LEFT},
        {IDC_OXN_PROGRESS_LINE2, ui::ControlKind::Static, u"", 7, 17, 259, 8, SS_LEFT},
        {IDC_OXN_PROGRESS_BAR, ui::ControlKind::ProgressBar, u"", 7, 28, 259, 12, WS_BORDER},
        {IDC_OXN_PROGRESS_FILE_BAR, ui::ControlKind::ProgressBar, u"", 7, 43, 259, 6, WS_BORDER},
        {IDC_OXN_PROGRESS_TOTALS, ui::ControlKind::Static, u"", 7, 52, 259, 8, SS_LEFT},
        {IDC_OXN_PROGRESS_CANCEL, ui::ControlKind::Button, u"Cancel", 112, 65, 50, 14},
    },
};

}  // namespace

ProgressWindow::ProgressWindow(bool& cancelled)
    : ui::ProgressDialog(kProgressTemplate, IDC_OXN_PROGRESS_BAR, IDC_OXN_PROGRESS_CANCEL, cancelled) {}

void ProgressWindow::OnOpen() {
    SetRange(0, 0);
    SendToControl(IDC_OXN_PROGRESS_FILE_BAR, PBM_SETRANGE32, 0, 100);
}

void ProgressWindow::ShowParts(bool texts, bool bars, bool cancel) {
    if (!Exists()) return;
    for (int id : {IDC_OXN_PROGRESS_LINE1, IDC_OXN_PROGRESS_LINE2, IDC_OXN_PROGRESS_TOTALS})
        ShowWindow(GetDlgItem(id), texts ? SW_SHOW : SW_HIDE);
    for (int id : {IDC_OXN_PROGRESS_BAR, IDC_OXN_PROGRESS_FILE_BAR})
        ShowWindow(GetDlgItem(id), bars ? SW_SHOW : SW_HIDE);
    HWND button = GetDlgItem(IDC_OXN_PROGRESS_CANCEL);
    cancelOffered_ = cancel;
    ShowWindow(button, cancel ? SW_SHOW : SW_HIDE);
    EnableWindow(button, cancelled_ ? FALSE : TRUE);
}

void ProgressWindow::SetRange(LONG minimum, LONG maximum) { SetBarRange(minimum, std::max(minimum, maximum)); }

void ProgressWindow::SetFilePercent(LONG percent) {
    SendToControl(IDC_OXN_PROGRESS_FILE_BAR, PBM_SETPOS, static_cast<WPARAM>(std::clamp(percent, LONG{0}, LONG{100})),
                  0);
}

bool ProgressWindow::IsCancelCommand(int id) const {
    return cancelOffered_ && (id == IDC_OXN_PROGRESS_CANCEL || id == IDCANCEL);
}

}  // namespace oxnvault
