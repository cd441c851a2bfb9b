// What the single-instance tests and their child program agree on: the
// data words with which the test steers a first instance through the same
// WM_COPYDATA channel that later starts use (real starts send a show
// command, 0-11).
#pragma once

#include "winapi/types.h"

inline constexpr DWORD kFinishInitialising = 0x7E570001;  // end the held start-up
inline constexpr DWORD kQuit = 0x7E570002;                // end the message loop

// A line with this argument makes the first instance dispatch messages while
// it opens that line, until the next line has arrived.
inline constexpr char kPumpWhileOpening[] = "--pump-while-opening";
