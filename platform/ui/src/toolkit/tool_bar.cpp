#include "ui/toolkit/tool_bar.h"

#include "text_conversion.h"
#include "ui/toolkit/paint_manager.h"

#include <QAction>
#include <QMainWindow>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

struct CXTPToolBar::Widgets {
    QPointer<QToolBar> bar;
};

namespace {

Qt::ToolBarArea AreaOf(XTPBarPosition position) {
    switch (position) {
    case xtpBarBottom:
        return Qt::BottomToolBarArea;
    case xtpBarLeft:
        return Qt::LeftToolBarArea;
    case xtpBarRight:
        return Qt::RightToolBarArea;
    default:
        return Qt::TopToolBarArea;
    }
}

Qt::ToolButtonStyle ButtonStyleOf(const CXTPControl& control) {
    switch (control.GetStyle()) {
    case xtpButtonCaption:
        return Qt::ToolButtonTextOnly;
    case xtpButtonIcon:
        return Qt::ToolButtonIconOnly;
    case xtpButtonIconAndCaption:
        return Qt::ToolButtonTextBesideIcon;
    default:
        return control.Action()->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly;
    }
}

}  // namespace

CXTPToolBar::CXTPToolBar(XTPBarType type, XTPBarPosition position)
    : CXTPCommandBar(type, position), widgets_(std::make_unique<Widgets>()) {}

CXTPToolBar::~CXTPToolBar() {
    if (QToolBar* bar = widgets_->bar) bar->deleteLater();
}

void CXTPToolBar::CreateToolBarWidget(QWidget* host) {
    auto* main = qobject_cast<QMainWindow*>(host);
    if (!main) return;
    auto* bar = new QToolBar(ui::detail::ToQString(GetTitle()), main);
    bar->setObjectName(ui::detail::ToQString(GetTitle()));
    bar->setMovable(showGripper_);
    bar->setIconSize(QSize(16, 16));
    bar->setStyleSheet(QString::fromStdString(XTPPaintManager()->BarStyleSheet()));
    main->addToolBar(AreaOf(GetPosition()), bar);
    widgets_->bar = bar;
    ControlsChanged();
}

void CXTPToolBar::SetShowGripper(BOOL show) {
    showGripper_ = show != FALSE;
    if (QToolBar* bar = widgets_->bar) bar->setMovable(showGripper_);
}

QWidget* CXTPToolBar::Widget() const { return widgets_->bar; }

void CXTPToolBar::ControlsChanged() {
    QToolBar* bar = widgets_->bar;
    if (!bar) return;
    // The bar's actions brought in line with the controls, in their order.
    // The actions already in their place stay: the bar makes a button for
    // every action added, and a bar filled control by control would
    // otherwise make all its buttons again for each one.
    QList<QAction*> wanted;
    for (int index = 0; index < GetControls()->GetCount(); ++index) {
        CXTPControl* control = GetControls()->GetAt(index);
        wanted.append(control->SeparatorAction());
        wanted.append(control->Action());
    }
    const QList<QAction*> present = bar->actions();
    qsizetype kept = 0;
    while (kept < present.size() && kept < wanted.size() && present[kept] == wanted[kept]) ++kept;
    for (qsizetype index = kept; index < present.size(); ++index) bar->removeAction(present[index]);
    for (qsizetype index = kept; index < wanted.size(); ++index) bar->addAction(wanted[index]);
    for (int index = 0; index < GetControls()->GetCount(); ++index) ControlChanged(*GetControls()->GetAt(index));
}

void CXTPToolBar::ControlChanged(CXTPControl& control) {
    QToolBar* bar = widgets_->bar;
    auto* button = bar ? qobject_cast<QToolButton*>(bar->widgetForAction(control.Action())) : nullptr;
    if (!button) return;
    button->setToolButtonStyle(ButtonStyleOf(control));
    if (control.GetType() == xtpControlPopup)
        button->setPopupMode(QToolButton::InstantPopup);
    else if (control.GetType() == xtpControlButtonPopup)
        button->setPopupMode(QToolButton::MenuButtonPopup);
}
