// The automatic commands: internal steps that run through the dispatcher
// before a command that moves or links items (cut, paste, drop, remove from
// item, change link type), bringing the items concerned up to date and
// checking them out. CPreAutoCheckOut runs the steps of its mode, in the
// order 50007, 50003, 50008, 50004, and stops at the first failure.
#pragma once

#include "explorer/commands/itm_menu_context.h"

#include "winapi/types.h"

#include <set>

class CFrameWnd;
class CView;

class CAutoCommand {
public:
    CAutoCommand(CView* view, UINT mode);
    virtual ~CAutoCommand() = default;
    CAutoCommand(const CAutoCommand&) = delete;
    CAutoCommand& operator=(const CAutoCommand&) = delete;

    // When the command runs relative to its steps: 1, after them (before
    // the command, the steps).
    virtual LONG mlGetTiming() const = 0;

    // Runs each step of the mode through a fresh context and the
    // dispatcher; the first failure ends the run and is returned. A
    // successful check-out step is recorded; done becomes 1 when every step
    // ran.
    HRESULT mhRun();
    // Runs the after-steps of the recorded check-outs (50005, then 50006,
    // whose result is returned), only when done is 1. Those steps have no
    // action: the check-outs of a run stay after a later failure.
    HRESULT mhUndo();

    const std::set<LONG>& moGetStepsDone() const noexcept { return moStepsDone; }
    LONG mlGetDone() const noexcept { return mlDone; }

protected:
    HRESULT mhRunStep(LONG id);

    CView* mpoView;          // Not owned.
    LONG mlTiming = 1;
    std::set<LONG> moStepsDone;
    CFrameWnd* mpoFrame;     // the view's top-level frame; not owned
    UINT muMode;             // AutoStepBits
    LONG mlDone = 0;
};

class CPreAutoCheckOut : public CAutoCommand {
public:
    CPreAutoCheckOut(CView* view, UINT mode) : CAutoCommand(view, mode) {}
    LONG mlGetTiming() const override { return mlTiming; }
};

// The entry of every item command of a view: the command's automatic steps
// (its row in the command table), then - when they succeeded - the command
// itself through the dispatcher. A failure of a step or of the command is
// returned, and shown to the user once unless `showFailure` is false (the
// caller then tells the user itself); after a failed step the command does
// not run.
HRESULT ghExecuteItemCommand(CView* view, ItmMenuContext& context, bool showFailure = true);
