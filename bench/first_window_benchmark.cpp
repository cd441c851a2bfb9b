// The time from exec to the first window shown: the real program Halvaran
// on a fresh machine with the servers and ten vaults registered, beside a
// bare Qt program with one main window, both started the same way in the
// same run. See README.md.
#include "vaultadmin/admin_error.h"
#include "vaultadmin/vault_creation.h"
#include "winapi/text.h"

#include "fresh_state_root.h"
#include "side_by_side_report.h"

#include "testsupport/child_process.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char kShownLine[] = "first window shown";   // what both programs write
constexpr auto kTimeout = std::chrono::seconds(120);  // a start under the sanitizers is slow
constexpr char kHalvaranCase[] = "FirstWindow/Halvaran";
constexpr char kBareCase[] = "FirstWindow/bare-qt";
constexpr double kGoalMs = 500;
constexpr double kGoalRatio = 3;

int gVaults = 10;
int gStarts = 10;

bool TakeArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--vaults=", 9) == 0) {
            gVaults = std::atoi(argv[i] + 9);
        } else if (std::strncmp(argv[i], "--starts=", 9) == 0) {
            gStarts = std::atoi(argv[i] + 9);
        } else {
            std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
            return false;
        }
    }
    return gVaults >= 0 && gStarts > 0;
}

// The servers registered as an installer does: the machine's set-up script
// of the source tree, run on the build this benchmark belongs to.
bool RegisterServers() {
    const fs::path buildFolder = testsupport::SiblingProgram("Halvaran").parent_path().parent_path();
    testsupport::ChildProcess setup(fs::path(HALVARAN_SOURCE_DIR) / "tools/setup-machine.sh", {buildFolder.string()});
    if (setup.Wait(kTimeout) == 0) return true;
    std::fprintf(stderr, "tools/setup-machine.sh failed\n");
    return false;
}

// Empty vaults "Vault NN", each with its server and view folder below the
// state root, registered for the machine as vaultadmin creates them.
bool CreateVaults(const fs::path& root) {
    for (int index = 1; index <= gVaults; ++index) {
        char name[16];
        std::snprintf(name, sizeof name, "Vault %02d", index);
        vaultadmin::VaultCreation request;
        request.name = winapi::ToUtf16(name);
        request.serverFolder = root / "vaults" / name / "server";
        request.viewFolder = root / "vaults" / name / "view";
        try {
            vaultadmin::CreateVault(request);
        } catch (const vaultadmin::AdminError& error) {
            std::fprintf(stderr, "creating %s failed: %s\n", name, error.what());
            return false;
        }
    }
    return true;
}

// Each round starts `program`, waits for its line and ends it with SIGTERM;
// the time is from the start to the line. The program must end with
// `exitCode` (Halvaran closes its window and exits 0; the bare program is
// ended by the signal itself).
void FirstWindowBenchmark(benchmark::State& state, const char* program, int exitCode) {
    const fs::path path = testsupport::SiblingProgram(program);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        testsupport::ChildProcess child(path, {});
        if (!child.WaitForLine(kShownLine, kTimeout)) {
            state.SkipWithError("the program did not report its first window");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        kill(child.pid(), SIGTERM);
        if (const int code = child.Wait(kTimeout); code != exitCode) {
            std::fprintf(stderr, "%s ended with %d, not %d\n", program, code, exitCode);
            state.SkipWithError("the program did not end as asked");
            break;
        }
    }
}

// Both starts side by side, the ratio, and whether the goals are met
// (reported, not enforced: a sanitizer build is far from them).
void PrintSideBySide(const SideBySideReporter& reporter) {
    const SideBySideReporter::Figures* halvaran = reporter.Find(kHalvaranCase);
    const SideBySideReporter::Figures* bare = reporter.Find(kBareCase);
    if (!halvaran || !bare) return;
    const double ratio = halvaran->time / bare->time;
    std::printf("\n%-36s %10s %10s %8s\n", "first window shown (ms)", "Halvaran", "bare Qt", "ratio");
    std::printf("%-36s %10.1f %10.1f %7.2fx\n", ("exec to first window, vaults: " + std::to_string(gVaults)).c_str(),
                halvaran->time, bare->time, ratio);
    std::printf("goal: under %.0f ms %s, within %.0fx of the bare program %s\n", kGoalMs,
                halvaran->time < kGoalMs ? "(met)" : "(missed)", kGoalRatio, ratio < kGoalRatio ? "(met)" : "(missed)");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!TakeArguments(argc, argv)) return 2;
    // Both programs without a display, Halvaran reporting its first window.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("HALVARAN_REPORT_FIRST_WINDOW", "1", 1);
    const std::string folder = MakeFreshStateRoot("first-window-bench");
    if (folder.empty()) return 1;
    int result = 1;
    if (RegisterServers() && CreateVaults(folder)) {
        benchmark::RegisterBenchmark(kHalvaranCase, FirstWindowBenchmark, "Halvaran", 0)
            ->Iterations(gStarts)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(kBareCase, FirstWindowBenchmark, "bare_qt_window", 128 + SIGTERM)
            ->Iterations(gStarts)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        SideBySideReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        PrintSideBySide(reporter);
        result = reporter.AnyFailed() ? 1 : 0;
    }
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return result;
}
