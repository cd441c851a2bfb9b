#include "winapi/step_hook.h"

#include <atomic>

namespace winapi {

namespace {

std::atomic<StepHook> gStepHook{nullptr};

}  // namespace

void SetStepHook(StepHook hook) { gStepHook.store(hook); }

void PassStep(std::string_view step) {
    if (StepHook hook = gStepHook.load()) hook(step);
}

}  // namespace winapi
