// Waiting for the modal question on screen to end: the call comes once,
// after the question's end, and never without a question.
#include "ui/modal_wait.h"
#include "ui_testing/ui_test.h"

#include <QDialog>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

class ModalWaitTest : public ui_testing::UiTest {};

TEST_F(ModalWaitTest, NothingIsCalledWithoutAQuestionOnScreen) {
    int calls = 0;
    EXPECT_FALSE(ui::ModalQuestionOnScreen());
    EXPECT_FALSE(ui::CallWhenModalQuestionEnds([&] { ++calls; }));
    EXPECT_EQ(calls, 0);
}

TEST_F(ModalWaitTest, TheCallComesOnceWhenTheDialogOrMessageBoxEnds) {
    QDialog dialog;
    QMessageBox box(QMessageBox::Question, u"Halvaran"_qs, u"Go on?"_qs, QMessageBox::Yes | QMessageBox::No);
    for (QDialog* question : {&dialog, static_cast<QDialog*>(&box)}) {
        question->setModal(true);
        question->show();
        ASSERT_TRUE(ui::ModalQuestionOnScreen());
        int calls = 0;
        ASSERT_TRUE(ui::CallWhenModalQuestionEnds([&] { ++calls; }));
        EXPECT_EQ(calls, 0) << "not before the question ends";
        question->done(QDialog::Accepted);
        EXPECT_EQ(calls, 1);
        question->show();
        question->done(QDialog::Rejected);
        EXPECT_EQ(calls, 1) << "once only";
        EXPECT_FALSE(ui::ModalQuestionOnScreen());
    }
}

}  // namespace
