// Named steps of long operations ("vault database made", "schema written",
// ...) where a test stops a process, to see what a kill at exactly that step
// leaves behind, and steps a test counts ("item folder listed": each listing
// of an item folder read from the vault). Tests only: without a hook a step
// costs one atomic load.
#pragma once

#include <string_view>

namespace winapi {

using StepHook = void (*)(std::string_view step);
// Called at every named step the process passes; null (the default) for none.
void SetStepHook(StepHook hook);
// Tells the hook, if one is set, that the process has done `step`.
void PassStep(std::string_view step);

}  // namespace winapi
