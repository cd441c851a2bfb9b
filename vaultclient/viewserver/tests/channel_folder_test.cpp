// The channel's folder is this user's alone: a folder or counter file that
// another local user made, or could reach, is refused with a clear error,
// and no event is read from it or written into it.
#include "view_server_fixture.h"

#include "event_channel.h"

#include "com/bstr_t.h"
#include "com_testing/pending_error_info.h"
#include "testsupport/log_capture.h"
#include "winapi/state_root.h"
#include "winapi/text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using viewserver_testing::RecordingHandler;
using viewserver_testing::ViewServerTest;

using ChannelFolderTest = ViewServerTest;

constexpr uid_t kOtherUser = 65534;

std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool AnySocketBelow(const fs::path& folder) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_socket()) return true;
    return false;
}

TEST_F(ChannelFolderTest, AFolderOrCounterFileOthersMadeOrReachIsRefusedWithAClearError) {
    const fs::path channel = viewserver::ChannelFolder();
    const fs::path root = winapi::KernelNamespaceRoot();
    const fs::path victim = machine_.root() / "vault.db";
    const fs::path elsewhere = machine_.root() / "elsewhere";
    fs::create_directories(channel.parent_path());
    std::ofstream(victim) << "precious";
    fs::create_directory(elsewhere);
    fs::permissions(elsewhere, fs::perms(0700));

    struct Case {
        const char* what;
        bool needsRoot;
        bool folderRefused;  // else only the counter file
        std::function<void()> make;
        std::function<void()> undo;
    } const cases[] = {
        {"the folder belongs to another user", true, true,
         [&] {
             fs::create_directory(channel);
             fs::permissions(channel, fs::perms(0700));
             ASSERT_EQ(::chown(channel.c_str(), kOtherUser, kOtherUser), 0);
         },
         [&] { fs::remove_all(channel); }},
        {"the folder is open to others", false, true,
         [&] {
             fs::create_directory(channel);
             fs::permissions(channel, fs::perms(0777));
         },
         [&] { fs::remove_all(channel); }},
        {"the folder is a symbolic link", false, true, [&] { fs::create_directory_symlink(elsewhere, channel); },
         [&] { fs::remove(channel); }},
        {"the counter file is a symbolic link", false, false,
         [&] {
             fs::create_directory(channel);
             fs::permissions(channel, fs::perms(0700));
             fs::create_symlink(victim, channel / "last-id");
         },
         [&] { fs::remove_all(channel); }},
        {"the namespace root is open to others", false, true, [&] { fs::permissions(root, fs::perms(0777)); },
         [&] { fs::permissions(root, fs::perms(0700)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0) continue;  // another owner can only be made as root
        c.make();
        RecordingHandler handler;
        LONG cookie = -1;
        {
            testsupport::LogCapture log;
            EXPECT_EQ(servers_.notifications->Register(handler.View(), &cookie),
                      HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
            EXPECT_EQ(cookie, 0);
            const std::u16string description = com_testing::TakePendingDescription();
            EXPECT_NE(description.find(winapi::ToUtf16(channel.string())), std::u16string::npos)
                << winapi::ToUtf8(description);
            // Nothing is sent into a folder another user may read.
            EXPECT_EQ(servers_.notifications->PostVaultReset(_bstr_t(u"Demo Vault")),
                      c.folderRefused ? HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED) : S_OK);
            const std::vector<std::string> lines = log.Messages();
            ASSERT_FALSE(lines.empty());
            EXPECT_NE(lines.front().find("refused"), std::string::npos) << lines.front();
        }
        EXPECT_FALSE(AnySocketBelow(root)) << "nobody listens in a refused folder";
        EXPECT_EQ(Contents(victim), "precious");
        c.undo();

        // Once the folder is sound again, the same registration works.
        ASSERT_EQ(servers_.notifications->Register(handler.View(), &cookie), S_OK);
        EXPECT_EQ(servers_.notifications->Unregister(cookie), S_OK);
        struct stat info {};
        ASSERT_EQ(::lstat(channel.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        fs::remove_all(channel);
    }
}

// The folders on the way are made for this user alone.
TEST_F(ChannelFolderTest, TheFoldersOnTheWayAreMadePrivate) {
    EXPECT_NE(viewserver::NewSessionId(), 0);
    for (const fs::path& folder :
         {winapi::KernelNamespaceRoot(), winapi::KernelObjectDir(), viewserver::ChannelFolder()})
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms(0700)) << folder;
}

}  // namespace
