// Waiting for the modal question on screen (a message box or a modal
// dialog the default prompter shows) to end, without a loop of one's own:
// for code that must not act while the question's caller is still below it
// on the stack (e.g. a window closed under its own question).
#pragma once

#include <functional>

namespace ui {

// Whether a modal question is on screen now.
bool ModalQuestionOnScreen();

// Calls `then` once, after the modal question now on screen has ended;
// false, calling nothing, when none is on screen (a scripted prompter's
// questions never are).
bool CallWhenModalQuestionEnds(std::function<void()> then);

}  // namespace ui
