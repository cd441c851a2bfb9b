// ui::ProgressDialog: the modeless window a long operation shows its
// progress in - a caption, lines of text, a bar and a Cancel button - over a
// dialog template of its own. The object that runs the operation owns the
// window and drives it; the window remembers a cancel in that object's flag,
// and the object lets the user act between steps (PumpMessages).
#pragma once

#include "ui/dialog.h"

namespace ui {

class ProgressDialog : public Dialog {
public:
    ~ProgressDialog() override;

    // Makes the window owned by `owner` (may be null), centred over it and
    // set up by OnOpen, and shows it; an open window stays as it is. False
    // when it cannot be made (the owner is gone).
    bool Open(HWND owner);
    // Destroys an open window; a closed one stays closed.
    void Close();

    // The texts: null stands for an empty text. Nothing happens while the
    // window is closed, as for every call below.
    void SetCaption(const char16_t* text);
    void SetLine(int controlId, const char16_t* text);

    // The bar's range as PBM_SETRANGE32 takes it, and its position.
    void SetBarRange(LONG minimum, LONG maximum);
    void SetBarPosition(LONG position);
    LONG BarMinimum() const;
    LONG BarMaximum() const;
    LONG BarPosition() const;

    // Cancel pressed, or the operation aborted: the button is disabled.
    void DisableCancel();

    // Draws the window now and runs the thread's waiting messages, so that
    // any window of the process may act - the Cancel button included. A quit
    // request met here stays for the application's loop. A handler may
    // release the owning object's last reference: its caller holds one for
    // the call.
    void PumpMessages();

    // Cancels every open progress window whose Cancel button the user could
    // press now, as a press of that button does (a close of the program
    // while its operation runs). True when one was cancelled.
    static bool CancelOpenWindows();

protected:
    // `dialogTemplate` holds the bar `barId` and the button `cancelId`;
    // `cancelled` is the owning object's flag, set when the user cancels. Both
    // outlive the window.
    ProgressDialog(const DialogTemplate& dialogTemplate, int barId, int cancelId, bool& cancelled);

    // Sets up the new window before it shows. The default does nothing.
    virtual void OnOpen();

    // Whether the command `id` asks to cancel the operation. The default:
    // the Cancel button only (Enter and Escape do nothing).
    virtual bool IsCancelCommand(int id) const;

    // `message` sent to the control `controlId`; 0 while the window is closed.
    LRESULT SendToControl(int controlId, UINT message, WPARAM wParam, LPARAM lParam) const;

    bool& cancelled_;

private:
    // The first cancel command sets the flag and disables the button; the
    // window stays until its object closes it.
    void OnCommand(int id, int notifyCode, HWND control) final;

    const int barId_;
    const int cancelId_;
};

}  // namespace ui
