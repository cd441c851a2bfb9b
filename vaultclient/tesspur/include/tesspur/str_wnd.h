// StrWnd: the string manager's side of the system's windows: a mix-in base
// of dialogs that translates a dialog's texts, and the help: a topic of the
// product's help file, shown by the shared help viewer.
#pragma once

#include "winapi/types.h"

// The category of the dialogs' texts in the language files: a dialog's
// caption is its text 0, each control's text is the text of its control id.
inline constexpr WCHAR kDialogTextCategory[] = u"Dialogs";

class StrWnd {
public:
    StrWnd() = default;
    virtual ~StrWnd() = default;

    // Gives the dialog `window`'s caption and the texts of its controls (at
    // any depth, those with an id other than 0 and a text) their
    // translations in kDialogTextCategory and `section` (null: no section);
    // texts without a translation stay. `reserved` (false from every
    // caller) changes nothing. False when `window` is no window. GUI thread.
    bool mbInitStrWnd(HWND window, const WCHAR* section, bool reserved);

    // Starts the shared help viewer (SettingsLight kind 15) on the topic
    // `topic` of `section` in the product's help file (kind 9):
    //     "<viewer>" "<help file>::/<section>/<topic>.htm"
    // The viewer runs on its own; nothing waits for it. False when the
    // viewer is not installed, the help file is missing or the viewer
    // cannot be started. `owner` and `flags` (0 from every caller) change
    // nothing.
    static bool mzbShowHelp(HWND owner, const WCHAR* topic, const WCHAR* section, int flags);
};
