// A launcher of outside programs for tests (explorer/support's
// ProcessLauncher): every start is recorded with its argument vector and
// none runs; a program run to its end (the file manager's D-Bus question)
// exits with 0 while `fileManagerAnswers`, else with 1.
#pragma once

#include "explorer/support/process_launcher.h"

#include <optional>
#include <string>
#include <vector>

namespace explorer_testing {

class RecordingLauncher : public ProcessLauncher {
public:
    std::optional<DWORD> Launch(const std::vector<std::u16string>& arguments, const std::u16string&) override {
        started.push_back(arguments);
        return std::nullopt;
    }
    std::optional<DWORD> RunToEnd(const std::vector<std::u16string>& arguments, DWORD& exitCode) override {
        asked.push_back(arguments);
        exitCode = fileManagerAnswers ? 0 : 1;
        return std::nullopt;
    }

    std::vector<std::vector<std::u16string>> started;  // not waited for
    std::vector<std::vector<std::u16string>> asked;    // run to their end
    bool fileManagerAnswers = true;
};

}  // namespace explorer_testing
