// SOFT_ASSERT(condition, action): a precondition that only a programming
// error can break. When `condition` is false, the file, the line and the
// condition's text go to the log channel (winapi/log.h), and then `action`
// runs - the caller's way out, in the caller's own scope:
//
//   SOFT_ASSERT(state, return E_UNEXPECTED);
//   SOFT_ASSERT(receiver, continue);
//   SOFT_ASSERT(count >= 0, count = 0; return 0);
//   SOFT_ASSERT(released, {});  // nothing to recover: reported only
//
// A shipped program goes on with that recovery; in fatal mode (every test
// program and CI run in it) the process aborts at the report instead, so a
// broken precondition fails the test that met it rather than vanishing into
// a result code. Use it for what the program itself gets wrong, never for
// user input or failures of files, vaults or other processes: those are
// results for the caller.
//
// The condition is always evaluated, in every build. The macro expands to one
// if-else statement: write it as a statement of its own, with the semicolon
// after it (`break` and `continue` in the action reach the caller's loop).
#pragma once

namespace winapi {

// The environment variable that switches fatal mode on: "1" (anything else,
// or none, leaves it off). Read at each broken assertion, so a test may set
// it for a child process or a death test of its own.
inline constexpr const char* kFatalAssertsVariable = "PLATFORM_FATAL_ASSERTS";

// Whether a broken assertion ends the process (kFatalAssertsVariable is "1").
bool FatalAssertsEnabled();

// Logs "SOFT_ASSERT failed: <condition> at <file>:<line>" and, in fatal mode,
// aborts. The report of SOFT_ASSERT; not meant to be called by hand.
void ReportBrokenAssertion(const char* condition, const char* file, int line);

}  // namespace winapi

#define SOFT_ASSERT(condition, action)                                   \
    if (static_cast<bool>(condition)) [[likely]] {                       \
    } else {                                                             \
        ::winapi::ReportBrokenAssertion(#condition, __FILE__, __LINE__); \
        action;                                                          \
    }                                                                    \
    static_assert(true, "SOFT_ASSERT is followed by a semicolon")
