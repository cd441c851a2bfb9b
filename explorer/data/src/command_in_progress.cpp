#include "explorer/data/command_in_progress.h"

#include "com/bstr_t.h"
#include "com/com_error.h"
#include "winapi/log.h"
#include "winapi/text.h"

#include <cstdio>
#include <deque>
#include <exception>
#include <string>
#include <utility>

bool gbCommandInProgress = false;

namespace {

// GUI thread only, like the flag.
int commandDepth = 0;
int attachDepth = 0;
bool running = false;  // the deferred work is being run (work may open scopes)
std::deque<std::function<void()>> deferred;

void RunDeferredWork() {
    if (running) return;  // the run further up the stack goes on
    running = true;
    while (!deferred.empty() && !gbMustDeferVaultWork()) {
        std::function<void()> work = std::move(deferred.front());
        deferred.pop_front();
        // The work runs from scope destructors, where nothing may escape: a
        // failure is logged and the next work runs.
        try {
            work();
        } catch (const _com_error& error) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(error.Error()));
            std::string message = std::string("deferred vault work failed (") + code;
            try {
                const _bstr_t description = error.Description();
                if (description.length() > 0)
                    message += ": " + winapi::ToUtf8(std::u16string_view(static_cast<const OLECHAR*>(description),
                                                                         description.length()));
            } catch (...) {
                // Without its description the code alone is logged.
            }
            winapi::Log(message + ")");
        } catch (const std::exception& error) {
            winapi::Log(std::string("deferred vault work failed: ") + error.what());
        } catch (...) {
            winapi::Log("deferred vault work failed with an unknown exception");
        }
    }
    running = false;
}

}  // namespace

CommandInProgressScope::CommandInProgressScope() {
    ++commandDepth;
    gbCommandInProgress = true;
}

CommandInProgressScope::~CommandInProgressScope() {
    gbCommandInProgress = --commandDepth > 0;
    RunDeferredWork();
}

AttachInProgressScope::AttachInProgressScope() { ++attachDepth; }

AttachInProgressScope::~AttachInProgressScope() {
    --attachDepth;
    RunDeferredWork();
}

bool gbMustDeferVaultWork() { return gbCommandInProgress || commandDepth > 0 || attachDepth > 0; }

void gvRunAfterCommand(std::function<void()> work) {
    if (!work) return;
    deferred.push_back(std::move(work));
    RunDeferredWork();
}
