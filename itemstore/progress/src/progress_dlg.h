// The progress window: dialog 164 "Progress" with two message lines, the
// bar and a Cancel button.
#pragma once

#include "ui/progress_dialog.h"

enum : int {
    IDD_PROGRESS = 164,
    IDC_PROGRESS_BAR = 1006,
    IDC_PROGRESS_MESSAGE1 = 1007,
    IDC_PROGRESS_MESSAGE2 = 1008,
    IDC_PROGRESS_CANCEL = 1009,
};

// Only the Cancel button cancels: Enter and Escape (IDOK, IDCANCEL) do
// nothing, and only Close closes the window.
class ProgressDlg : public ui::ProgressDialog {
public:
    // `cancelled` is the progress object's flag, set when the user presses
    // Cancel; it outlives the dialog.
    explicit ProgressDlg(bool& cancelled);

protected:
    // The template's placeholder lines are emptied.
    void OnOpen() override;
};
