// Delivering a vault event through the session's channel: from the post to
// the listener's callback on the GUI thread, with no other peer and with 20
// connected peers that say nothing, beside a floor measured in the same
// run: the same bytes over a plain Unix socket connection (connect, send,
// accept, read) without the folder's checks and without an event loop. See
// README.md.
#include "event_channel.h"

#include "fresh_state_root.h"
#include "side_by_side_report.h"

#include "ui/application.h"
#include "winapi/state_root.h"
#include "winapi/unique_fd.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSilentPeers = 20;
constexpr double kGoalMs = 100;
constexpr auto kGiveUp = std::chrono::seconds(10);

bool gFailed = false;
std::string gFolder;

// The bytes of one event: the listener hands them on as they came, so their
// size is what counts (an event of a short vault name).
std::string Message() { return std::string(48, 'e'); }

bool AddressOf(const fs::path& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    return true;
}

winapi::UniqueFd ConnectTo(const fs::path& path) {
    sockaddr_un address;
    winapi::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd || !AddressOf(path, address) ||
        ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        fd.Reset();
    return fd;
}

void Fail(benchmark::State& state, const char* why) {
    state.SkipWithError(why);
    gFailed = true;
}

// Post to callback through a listener of this process, with `silentPeers`
// connections that say nothing waiting beside each event.
void DeliverThroughChannel(benchmark::State& state, int silentPeers) {
    bool delivered = false;
    auto listener = viewserver::EventListener::Open([&](std::string_view) { delivered = true; });
    if (!listener) return Fail(state, "the listener did not open");
    std::vector<winapi::UniqueFd> silent;
    for (int i = 0; i < silentPeers; ++i) {
        silent.push_back(ConnectTo(listener->Path()));
        if (!silent.back()) return Fail(state, "a silent peer did not connect");
    }
    const std::string message = Message();
    for (auto _ : state) {
        delivered = false;
        if (!viewserver::SendToListeners(message)) return Fail(state, "the post failed");
        const auto giveUp = Clock::now() + kGiveUp;
        while (!delivered) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (Clock::now() > giveUp) return Fail(state, "the event was not delivered");
        }
    }
}

// The same bytes over one new connection to a plain listening socket, read
// at once on this thread.
void DeliverThroughSocket(benchmark::State& state) {
    const fs::path path = fs::path(gFolder) / "floor.sock";
    sockaddr_un address;
    winapi::UniqueFd listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listening || !AddressOf(path, address) ||
        ::bind(listening.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listening.Get(), SOMAXCONN) != 0)
        return Fail(state, "the floor's socket did not listen");
    const std::string message = Message();
    std::string received;
    char buffer[4096];
    for (auto _ : state) {
        {
            winapi::UniqueFd sender = ConnectTo(path);
            if (!sender || ::send(sender.Get(), message.data(), message.size(), MSG_NOSIGNAL) !=
                               static_cast<ssize_t>(message.size()))
                return Fail(state, "the floor's send failed");
        }
        winapi::UniqueFd connection(::accept4(listening.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        received.clear();
        ssize_t got;
        while (connection && (got = ::recv(connection.Get(), buffer, sizeof buffer, 0)) > 0)
            received.append(buffer, static_cast<size_t>(got));
        if (received != message) return Fail(state, "the floor read other bytes");
    }
    fs::remove(path);
}

void PrintSideBySide(const SideBySideReporter& reporter) {
    const SideBySideReporter::Figures* floor = reporter.Find("Deliver/floor/socket");
    std::printf("\n%-34s %12s %12s %8s\n", "delivery (us)", "ours", "floor", "ratio");
    double withSilent = -1;
    for (int peers : {0, kSilentPeers}) {
        const std::string name = "Deliver/ours/silent:" + std::to_string(peers);
        const SideBySideReporter::Figures* ours = reporter.Find(name);
        if (!ours || !floor) continue;
        std::printf("%-34s %12.1f %12.1f %7.1fx\n", name.c_str(), ours->time, floor->time, ours->time / floor->time);
        if (peers == kSilentPeers) withSilent = ours->time;
    }
    if (withSilent >= 0)
        std::printf("\nan event delivered within %.0f ms with %d silent peers: %s (%.2f ms)\n", kGoalMs, kSilentPeers,
                    withSilent / 1000 < kGoalMs ? "PASS" : "FAIL", withSilent / 1000);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1) {
        std::fprintf(stderr, "unknown argument: %s\n", argv[1]);
        return 2;
    }
    gFolder = MakeFreshStateRoot("event-channel-bench");
    if (gFolder.empty()) return 1;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int appArgc = 1;
    static char appName[] = "event_channel_benchmark";
    static char* appArgv[] = {appName, nullptr};
    int result = 0;
    {
        ui::Application application(appArgc, appArgv);
        for (int peers : {0, kSilentPeers})
            benchmark::RegisterBenchmark(("Deliver/ours/silent:" + std::to_string(peers)).c_str(),
                                         DeliverThroughChannel, peers)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
        benchmark::RegisterBenchmark("Deliver/floor/socket", DeliverThroughSocket)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        SideBySideReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        PrintSideBySide(reporter);
        benchmark::Shutdown();
        result = gFailed || reporter.AnyFailed() ? 1 : 0;
    }
    std::error_code ignored;
    fs::remove_all(winapi::KernelNamespaceRoot(), ignored);
    fs::remove_all(gFolder, ignored);
    return result;
}
