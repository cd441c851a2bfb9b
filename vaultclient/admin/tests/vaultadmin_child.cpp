// The admin program with a stop at a named step: runs the command of its
// arguments as vaultadmin does, and when VAULTADMIN_STOP_AT names a step the
// command passes (winapi::PassStep), writes "stopped at <step>" and kills
// itself there, so that no clean-up of any kind runs.
#include "admin_commands.h"

#include "winapi/step_hook.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::string gStopAt;

void StopAtTheChosenStep(std::string_view step) {
    if (step != gStopAt) return;
    std::printf("stopped at %s\n", gStopAt.c_str());
    std::fflush(stdout);
    std::raise(SIGKILL);
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* stopAt = std::getenv("VAULTADMIN_STOP_AT")) {
        gStopAt = stopAt;
        winapi::SetStepHook(StopAtTheChosenStep);
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    return vaultadmin::RunAdminCommand(args, std::cout, std::cerr);
}
