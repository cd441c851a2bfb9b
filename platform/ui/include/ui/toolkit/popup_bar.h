// CXTPPopupBar: the controls a popup control opens, shown as a QMenu.
#pragma once

#include "ui/toolkit/command_bar.h"

class QMenu;

class CXTPPopupBar : public CXTPCommandBar {
public:
    CXTPPopupBar();
    ~CXTPPopupBar() override;

    // The control that opens this popup; null when none.
    CXTPControlPopup* GetControlPopup() const;

    QWidget* Widget() const override;
    QMenu* Menu() const;
    void ControlsChanged() override;
    void ControlChanged(CXTPControl& control) override;
    BOOL IsVisible() const override;

    // Destroys `bar` now, or, while its menu shows or its closing
    // notification is on the way, once the frame got that notification: a
    // tool bar rebuilt while one of its drop-down lists is open leaves the
    // list whole, its pick and its closing still reach the frame.
    static void Release(std::unique_ptr<CXTPPopupBar> bar);

private:
    void FinishClosing();

    struct Widgets;
    std::unique_ptr<Widgets> widgets_;
};
