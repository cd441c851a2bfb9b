// Starting the explorer's outside programs: the vault client's tools, the
// desktop's file manager and its default application for a file. Every
// start goes through the launcher in force, so that tests put a recording
// one in its place. Programs start with an argument vector: no shell, no
// quoting, whatever the paths hold.
#pragma once

#include "winapi/types.h"

#include <optional>
#include <string>
#include <vector>

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts `arguments[0]` (a full path, or a bare name found along PATH)
    // with `arguments` in `workingFolder` (empty: this process's) and does
    // not wait for it; the failure's code (0 included) or none when the
    // program started.
    virtual std::optional<DWORD> Launch(const std::vector<std::u16string>& arguments,
                                        const std::u16string& workingFolder) = 0;
    // Starts it the same way in this process's folder and waits for its end:
    // the failure to start, or none with `exitCode` its exit code. For short
    // programs only (a question to another program): the caller's thread
    // waits.
    virtual std::optional<DWORD> RunToEnd(const std::vector<std::u16string>& arguments, DWORD& exitCode) = 0;
};

// The platform's launcher (winapi::StartProcess).
ProcessLauncher& DefaultProcessLauncher();
// The launcher in force: the one last installed, else the platform's.
ProcessLauncher& CurrentProcessLauncher();

// Installs `launcher` for the life of this object, then restores the one in
// force before. Scopes nest. GUI thread only.
class ScopedProcessLauncher {
public:
    explicit ScopedProcessLauncher(ProcessLauncher& launcher);
    ~ScopedProcessLauncher();
    ScopedProcessLauncher(const ScopedProcessLauncher&) = delete;
    ScopedProcessLauncher& operator=(const ScopedProcessLauncher&) = delete;

private:
    ProcessLauncher* previous_;
};
