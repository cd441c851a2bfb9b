// The session's channel under load and faults: a listener that opens while
// others post keeps its socket, peers that connect and say nothing hold up
// no event, and an event a listener misses is reported to the poster.
#include "view_server_fixture.h"

#include "event_channel.h"

#include "com/bstr_t.h"
#include "com_testing/pending_error_info.h"
#include "testsupport/log_capture.h"
#include "winapi/text.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;
using viewserver_testing::RecordingHandler;
using viewserver_testing::ViewServerTest;

using EventChannelTest = ViewServerTest;

// A stream socket of this test at `path`: connected to it, or bound and
// listening there (with a queue of `backlog` connections).
winapi::UniqueFd Connected(const fs::path& path) {
    winapi::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) fd.Reset();
    return fd;
}

winapi::UniqueFd Listening(const fs::path& path, int backlog) {
    winapi::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.Get(), backlog) != 0)
        fd.Reset();
    return fd;
}

fs::path OnlySocketInChannel() {
    fs::path found;
    for (const auto& entry : fs::directory_iterator(viewserver::ChannelFolder()))
        if (entry.path().extension() == ".sock") found = entry.path();
    return found;
}

// Threads that post to the channel without pause, and count their rounds.
class Posters {
public:
    explicit Posters(int count) {
        rounds_.assign(count, 0);
        for (int i = 0; i < count; ++i) threads_.emplace_back([this, i] { Run(i); });
    }
    ~Posters() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
        }
        for (std::thread& thread : threads_) thread.join();
    }
    // Waits until every poster has begun and ended a whole round after this
    // call: whatever a round did to a socket that was there, it has done.
    void WaitForWholeRounds() {
        std::unique_lock<std::mutex> hold(lock_);
        const std::vector<uint64_t> seen = rounds_;
        changed_.wait(hold, [&] {
            for (size_t i = 0; i < seen.size(); ++i)
                if (rounds_[i] < seen[i] + 2) return false;
            return true;
        });
    }

private:
    void Run(int index) {
        for (;;) {
            {
                std::lock_guard<std::mutex> hold(lock_);
                if (stop_) return;
            }
            viewserver::SendToListeners("posted while listeners open");
            {
                std::lock_guard<std::mutex> hold(lock_);
                ++rounds_[index];
            }
            changed_.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<uint64_t> rounds_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

// A sender that meets a listener between its bind and its listen must not
// take the new listener's socket away.
TEST_F(EventChannelTest, AListenerThatOpensWhileOthersPostKeepsItsSocket) {
    constexpr int kOpens = 4000;
    Posters posters(2);
    int lost = 0;
    for (int i = 0; i < kOpens; ++i) {
        auto listener = viewserver::EventListener::Open([](std::string_view) {});
        ASSERT_NE(listener, nullptr);
        posters.WaitForWholeRounds();
        struct stat info {};
        if (::lstat(listener->Path().c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) ++lost;
    }
    EXPECT_EQ(lost, 0) << "sockets lost in " << kOpens << " opens";
}

// Connections that say nothing wait beside the others: the event behind
// them is delivered while all of them are still connected.
TEST_F(EventChannelTest, PeersThatSayNothingHoldUpNoEvent) {
    RecordingHandler handler;
    LONG cookie = 0;
    ASSERT_EQ(servers_.notifications->Register(handler.View(), &cookie), S_OK);
    const fs::path socket = OnlySocketInChannel();
    ASSERT_FALSE(socket.empty());
    std::vector<winapi::UniqueFd> silent;
    for (int i = 0; i < 20; ++i) {
        silent.push_back(Connected(socket));
        ASSERT_TRUE(silent.back()) << i;
    }

    EXPECT_EQ(servers_.notifications->PostVaultReset(_bstr_t(u"behind the silent ones")), S_OK);
    ASSERT_TRUE(RunUntilRecorded(handler, 1));
    EXPECT_EQ(handler.events, (std::vector<std::string>{"reset behind the silent ones"}));
    for (const winapi::UniqueFd& peer : silent) {
        pollfd entry{peer.Get(), POLLIN, 0};
        EXPECT_EQ(::poll(&entry, 1, 0), 0) << "the listener let a silent peer go before it delivered";
    }

    // A peer that says something after a while is heard too.
    const std::string late = "not an event";
    ASSERT_EQ(::send(silent.front().Get(), late.data(), late.size(), MSG_NOSIGNAL), static_cast<ssize_t>(late.size()));
    silent.clear();
    EXPECT_EQ(servers_.notifications->PostVaultReset(_bstr_t(u"after")), S_OK);
    ASSERT_TRUE(RunUntilRecorded(handler, 2));
    EXPECT_EQ(handler.events.back(), "reset after");
    EXPECT_EQ(servers_.notifications->Unregister(cookie), S_OK);
}

// A listener that is there and cannot take the event (its queue of
// connections full) misses it: the poster is told, the log names the
// listener, and the other listeners still get it.
TEST_F(EventChannelTest, AnEventAListenerMissesIsReportedToThePosterAndTheLog) {
    RecordingHandler handler;
    LONG cookie = 0;
    ASSERT_EQ(servers_.notifications->Register(handler.View(), &cookie), S_OK);
    const fs::path stuckPath = viewserver::ChannelFolder() / "2000000000.sock";
    winapi::UniqueFd stuck = Listening(stuckPath, 0);
    ASSERT_TRUE(stuck);
    // Fills its queue: it never accepts.
    std::vector<winapi::UniqueFd> queued;
    for (;;) {
        winapi::UniqueFd one = Connected(stuckPath);
        if (!one) break;
        queued.push_back(std::move(one));
        ASSERT_LT(queued.size(), 1000u);
    }
    ASSERT_EQ(errno, EAGAIN);

    {
        testsupport::LogCapture log;
        const HRESULT hr = servers_.notifications->PostVaultReset(_bstr_t(u"missed by one"));
        EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
        const std::u16string description = com_testing::TakePendingDescription();
        EXPECT_NE(description.find(u"did not reach"), std::u16string::npos) << winapi::ToUtf8(description);
        const std::vector<std::string> lines = log.Messages();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("2000000000.sock"), std::string::npos) << lines[0];
    }
    ASSERT_TRUE(RunUntilRecorded(handler, 1));
    EXPECT_EQ(handler.events, (std::vector<std::string>{"reset missed by one"}));

    // Gone, it is no loss: its socket is cleared away.
    stuck.Reset();
    EXPECT_EQ(servers_.notifications->PostVaultReset(_bstr_t(u"taken")), S_OK);
    EXPECT_FALSE(fs::exists(stuckPath));
    EXPECT_EQ(servers_.notifications->Unregister(cookie), S_OK);
}

}  // namespace
