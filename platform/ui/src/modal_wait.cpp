#include "ui/modal_wait.h"

#include <QApplication>
#include <QDialog>

namespace ui {

bool ModalQuestionOnScreen() { return QApplication::activeModalWidget() != nullptr; }

bool CallWhenModalQuestionEnds(std::function<void()> then) {
    QWidget* question = QApplication::activeModalWidget();
    if (!question) return false;
    // A dialog ends before its widget goes (a message box is reused or
    // deleted later); any other modal widget ends when it is destroyed.
    if (auto* dialog = qobject_cast<QDialog*>(question))
        QObject::connect(
            dialog, &QDialog::finished, dialog, [then = std::move(then)](int) { then(); }, Qt::SingleShotConnection);
    else
        QObject::connect(question, &QObject::destroyed, [then = std::move(then)] { then(); });
    return true;
}

}  // namespace ui
