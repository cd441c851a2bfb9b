#include "explorer/commands/auto_command.h"

#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/command_table.h"

#include "explorer/document/halvaran_doc.h"

#include "explorer/support/show_hresult_error.h"

#include "ui/framework/frame_wnd.h"
#include "ui/framework/view.h"

namespace {

struct Step {
    UINT bit;
    LONG id;
};
// The order the steps run in: the trees first, then the check-out of what
// they hold, first the payload's side, then the target's.
constexpr Step kSteps[] = {
    {kAutoPreloadPayloadTrees, kCmdPreloadPayloadTrees},
    {kAutoCheckOutPayloadParents, kCmdCheckOutPayloadParents},
    {kAutoPreloadTarget, kCmdPreloadTarget},
    {kAutoCheckOutTarget, kCmdCheckOutTarget},
};

}  // namespace

CAutoCommand::CAutoCommand(CView* view, UINT mode)
    : mpoView(view), mpoFrame(view ? view->GetTopLevelFrame() : nullptr), muMode(mode) {}

HRESULT CAutoCommand::mhRunStep(LONG id) {
    ItmMenuContext context(id);
    CHalvaranDoc* document = mpoView ? DYNAMIC_DOWNCAST(CHalvaranDoc, mpoView->GetDocument()) : nullptr;
    CCommandManager command(mpoView, document, &context, mpoFrame);
    return command.ExecuteCommand();
}

HRESULT CAutoCommand::mhRun() {
    for (const Step& step : kSteps) {
        if (!(muMode & step.bit)) continue;
        const HRESULT hr = mhRunStep(step.id);
        if (FAILED(hr)) return hr;
        if (step.id == static_cast<LONG>(kCmdCheckOutPayloadParents) ||
            step.id == static_cast<LONG>(kCmdCheckOutTarget))
            moStepsDone.insert(step.id);
    }
    mlDone = 1;
    return S_OK;
}

HRESULT CAutoCommand::mhUndo() {
    if (mlDone != 1) return S_OK;
    if (moStepsDone.count(static_cast<LONG>(kCmdCheckOutPayloadParents)))
        mhRunStep(static_cast<LONG>(kCmdAfterCheckOutPayloadParents));
    if (moStepsDone.count(static_cast<LONG>(kCmdCheckOutTarget)))
        return mhRunStep(static_cast<LONG>(kCmdAfterCheckOutTarget));
    return S_OK;
}

HRESULT ghExecuteItemCommand(CView* view, ItmMenuContext& context, bool showFailure) {
    HRESULT hr = S_OK;
    if (const UINT mode = guAutoStepsOf(static_cast<UINT>(context.mlCommandId))) {
        CPreAutoCheckOut steps(view, mode);
        hr = steps.mhRun();
        if (FAILED(hr)) steps.mhUndo();
    }
    if (SUCCEEDED(hr)) {
        CCommandManager command(view, &context);
        hr = command.ExecuteCommand();
    }
    if (FAILED(hr) && showFailure) ShowHResultError(hr);
    return hr;
}
