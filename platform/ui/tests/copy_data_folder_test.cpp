// The folder where windows are published to other processes is this user's
// alone: one that another user made or may reach, or a link in its place,
// is refused with a clear line in the log and nothing is published there;
// and nothing of the publishing changes a mode by path, which a name
// swapped for a link would lead to another file.
#include "recording_window.h"
#include "testsupport/fresh_machine.h"
#include "testsupport/log_capture.h"
#include "ui_testing/ui_test.h"
#include "winapi/errors.h"
#include "winapi/private_folder.h"
#include "winapi/state_root.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr char16_t kClass[] = u"UiPublishedFolderWindow";
constexpr uid_t kOtherUser = 65534;

// While set, a mode change by path of a window's socket not yet published
// meets that name swapped for a link to this file: another process's
// quickest move, made at the worst moment.
std::atomic<const char*> gSwapTarget{nullptr};

}  // namespace

// Stands in front of the C library's chmod in this test program.
extern "C" int chmod(const char* path, mode_t mode) {
    using Chmod = int (*)(const char*, mode_t);
    static const Chmod next = reinterpret_cast<Chmod>(::dlsym(RTLD_NEXT, "chmod"));
    const std::string name = path ? path : "";
    if (const char* target = gSwapTarget.load(); target && name.ends_with(".unpublished")) {
        const std::string link = name + ".link";
        if (::symlink(target, link.c_str()) == 0) ::rename(link.c_str(), name.c_str());
    }
    return next(path, mode);
}

namespace {

class CopyDataFolderTest : public ui_testing::UiTest {
protected:
    testsupport::FreshMachine machine_;
};

bool AnySocketBelow(const fs::path& folder) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_socket()) return true;
    return false;
}

TEST_F(CopyDataFolderTest, AFolderOthersMadeOrReachIsRefusedAndNothingIsPublishedThere) {
    const fs::path root = winapi::KernelNamespaceRoot();
    const fs::path user = winapi::KernelObjectDir();
    const fs::path windows = user / "windows";
    ASSERT_TRUE(winapi::OpenKernelObjectDir(user).IsOpen());
    const fs::path elsewhere = machine_.root() / "elsewhere";
    fs::create_directory(elsewhere);
    fs::permissions(elsewhere, fs::perms(0777));

    struct Case {
        const char* what;
        bool needsRoot;
        fs::path named;  // the folder the log names
        std::function<void()> make;
        std::function<void()> undo;
    } const cases[] = {
        {"the folder belongs to another user", true, windows,
         [&] {
             fs::create_directory(windows);
             fs::permissions(windows, fs::perms(0777));
             ASSERT_EQ(::chown(windows.c_str(), kOtherUser, kOtherUser), 0);
         },
         [&] { fs::remove_all(windows); }},
        {"the folder is open to others", false, windows,
         [&] {
             fs::create_directory(windows);
             fs::permissions(windows, fs::perms(0777));
         },
         [&] { fs::remove_all(windows); }},
        {"the folder is a symbolic link", false, windows, [&] { fs::create_directory_symlink(elsewhere, windows); },
         [&] { fs::remove(windows); }},
        {"the namespace root belongs to another user", true, root,
         [&] {
             for (const fs::path& folder : {root, user}) fs::permissions(folder, fs::perms(0777));
             ASSERT_EQ(::chown(root.c_str(), kOtherUser, kOtherUser), 0);
         },
         [&] {
             ASSERT_EQ(::chown(root.c_str(), ::geteuid(), ::getegid()), 0);
             for (const fs::path& folder : {root, user}) fs::permissions(folder, fs::perms(0700));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0) continue;  // another owner can only be made as root
        c.make();
        RecordingWindow window;
        ASSERT_NE(window.Create(nullptr, kClass, RECT{0, 0, 10, 10}, 0), nullptr);
        {
            testsupport::LogCapture log;
            SetLastError(ERROR_SUCCESS);
            EXPECT_FALSE(window.PublishToOtherProcesses());
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
            const std::vector<std::string> lines = log.Messages();
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0].rfind("refused the folder " + c.named.string() + ": ", 0), 0u) << lines[0];
            EXPECT_NE(lines[1].find("not published"), std::string::npos) << lines[1];
        }
        EXPECT_FALSE(AnySocketBelow(root)) << "nothing listens in a refused folder";
        EXPECT_FALSE(AnySocketBelow(elsewhere));
        c.undo();

        // Once the folder is sound again, the same window is published.
        EXPECT_TRUE(window.PublishToOtherProcesses());
        struct stat info {};
        ASSERT_EQ(::lstat(windows.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_uid, ::geteuid());
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        DestroyWindow(window.Handle());
        fs::remove_all(windows);
    }
}

TEST_F(CopyDataFolderTest, NoModeChangeFollowsALinkSwappedInForTheSocket) {
    const fs::path victim = machine_.root() / "notes.txt";
    { std::ofstream(victim) << "mine"; }
    fs::permissions(victim, fs::perms(0644));
    const std::string target = victim.string();
    RecordingWindow window;
    ASSERT_NE(window.Create(nullptr, kClass, RECT{0, 0, 10, 10}, 0), nullptr);
    gSwapTarget = target.c_str();
    const bool published = window.PublishToOtherProcesses();
    gSwapTarget = nullptr;
    EXPECT_TRUE(published);
    EXPECT_EQ(fs::status(victim).permissions(), fs::perms(0644)) << "the file behind the link changed its mode";
}

}  // namespace
