// The namespace folder of named objects is this user's alone: a folder that
// another user made or may reach, or a symbolic link in its place, is
// refused with ERROR_ACCESS_DENIED and a log line that names it, and the
// folders made on the way are private.
#include "winapi/state_root.h"
#include "winapi/sync.h"

#include "testsupport/fresh_machine.h"
#include "testsupport/log_capture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

using PrivateFolderTest = testsupport::FreshMachineTest;

TEST_F(PrivateFolderTest, TheFoldersOnTheWayAreMadeForThisUserAlone) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"made");
    ASSERT_NE(mutex, nullptr);
    for (const fs::path& folder : {winapi::KernelNamespaceRoot(), winapi::KernelObjectDir()})
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms(0700)) << folder;
    CloseHandle(mutex);

    // A folder of ours that others could only read is closed to them.
    fs::permissions(winapi::KernelObjectDir(), fs::perms(0755));
    mutex = CreateMutexW(nullptr, FALSE, u"made");
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(fs::status(winapi::KernelObjectDir()).permissions(), fs::perms(0700));
    CloseHandle(mutex);
}

TEST_F(PrivateFolderTest, AFolderOthersMadeOrReachIsRefused) {
    const fs::path root = winapi::KernelNamespaceRoot();
    const fs::path folder = winapi::KernelObjectDir();
    const fs::path elsewhere = machine_.root() / "elsewhere";
    fs::create_directories(root);
    fs::create_directory(elsewhere);
    fs::permissions(elsewhere, fs::perms(0700));
    struct Case {
        const char* what;
        bool needsRoot;
        fs::path named;  // the folder the log names
        std::function<void()> make;
    } const cases[] = {
        {"the user's folder belongs to another user", true, folder,
         [&] {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms(0700));
             ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
         }},
        {"the user's folder is open to others", false, folder,
         [&] {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms(0775));
         }},
        {"the user's folder is a symbolic link", false, folder,
         [&] { fs::create_directory_symlink(elsewhere, folder); }},
        {"the namespace root is open to others", false, root,
         [&] {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms(0700));
             fs::permissions(root, fs::perms(0777));
         }},
        {"the namespace root belongs to another user", true, root,
         [&] { ASSERT_EQ(::chown(root.c_str(), 65534, 65534), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0) continue;  // another owner can only be made as root
        fs::remove_all(folder);
        c.make();
        {
            testsupport::LogCapture log;
            SetLastError(ERROR_SUCCESS);
            EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"refused"), nullptr);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
            const std::vector<std::string> lines = log.Messages();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("refused the folder " + c.named.string()), std::string::npos) << lines[0];
        }
        EXPECT_FALSE(fs::exists(elsewhere / ".lock")) << "nothing was made through the link";
        // Put right, the folder serves again.
        fs::remove_all(folder);
        ASSERT_EQ(::chown(root.c_str(), ::geteuid(), ::getegid()), 0);
        fs::permissions(root, fs::perms(0700));
        HANDLE mutex = CreateMutexW(nullptr, FALSE, u"served");
        EXPECT_NE(mutex, nullptr);
        CloseHandle(mutex);
    }
}

}  // namespace
