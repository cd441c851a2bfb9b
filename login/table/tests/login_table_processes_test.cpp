// The table shared by real processes: concurrent writers, a writer that dies
// holding the mutex, a waiter on the add event, the server program, and the
// users of one machine state with a table each.
#include "login/table/login_table.h"

#include "login_table_test_support.h"

#include "common/settings_light.h"
#include "testsupport/fresh_machine.h"

#include "winapi/path_mapping.h"
#include "winapi/state_root.h"
#include "winapi/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

namespace {

using tabletest::kGuard;
using tabletest::TableChild;
using tabletest::TableContents;
using tabletest::TableMapping;
using tabletest::Wide;
using testsupport::ChildProcess;

using LoginTableProcessesTest = testsupport::FreshMachineTest;

TEST_F(LoginTableProcessesTest, ConcurrentAddsOfManyProcessesKeepEveryEntryWhole) {
    TableMapping table;
    ASSERT_TRUE(table.ok());
    constexpr int kProcesses = 8;
    constexpr int kAddsEach = 100;  // each add replaces the process's entry before
    std::vector<std::unique_ptr<ChildProcess>> adders;
    for (int i = 0; i < kProcesses; ++i)
        adders.push_back(std::make_unique<ChildProcess>(
            TableChild(), std::vector<std::string>{"add", "Vault" + std::to_string(i), std::to_string(kAddsEach)}));
    for (auto& adder : adders) EXPECT_EQ(adder->Wait(kGuard), 0);

    const TableContents contents = table.Read();
    ASSERT_EQ(contents.entries.size(), static_cast<size_t>(kProcesses));
    for (int i = 0; i < kProcesses; ++i) {
        const std::u16string vault = Wide("Vault" + std::to_string(i));
        auto entry = std::find_if(contents.entries.begin(), contents.entries.end(),
                                  [&](const LoginTableEntry& e) { return e.moVaultName == vault; });
        ASSERT_NE(entry, contents.entries.end()) << "Vault" << i;
        EXPECT_EQ(entry->moUserName, u"user-" + vault);
        EXPECT_EQ(entry->moShellRoot, u"C:\\Vaults\\" + vault + u"\\");
        EXPECT_EQ(entry->mlLoginValue, kAddsEach - 1) << "the last add of the process";
        EXPECT_EQ(entry->mlProgramType, kLoginProgramType);
    }
}

TEST_F(LoginTableProcessesTest, AWriterThatDiedHoldingTheMutexDoesNotBlockTheNext) {
    TableMapping table;
    ASSERT_TRUE(table.ok());
    ChildProcess holder(TableChild(), {"hold-mutex"});
    ASSERT_TRUE(holder.WaitForLine("held", kGuard));
    ChildProcess adder(TableChild(), {"add", "Vault", "1"});
    ASSERT_TRUE(tabletest::WaitUntilBlocked(adder.pid())) << "the adder waits for the mutex";
    EXPECT_TRUE(table.Read().entries.empty());

    holder.Kill();
    EXPECT_EQ(adder.Wait(kGuard), 0);
    ASSERT_EQ(table.Read().entries.size(), 1u);
    EXPECT_EQ(table.Read().entries[0].moVaultName, u"Vault");
}

TEST_F(LoginTableProcessesTest, AWaiterOnTheAddEventWakesAndFindsTheLogin) {
    TableMapping table;
    ASSERT_TRUE(table.ok());
    ChildProcess waiter(TableChild(), {"wait-add", "vault"});
    ASSERT_TRUE(waiter.WaitForLine("waiting", kGuard));
    ASSERT_TRUE(tabletest::WaitUntilBlocked(waiter.pid()));

    LoginSyncObjects objects = OpenLoginSyncObjects();
    ASSERT_TRUE(OpenLoginTableMapping(objects));
    EXPECT_TRUE(AddLoginTableEntry(objects, u"DBHOST", u"Vault", u"ann", u"secret", 1, 2, u"dbuser", u"dbpass", 3,
                                   kLoginProgramType, u"C:\\Vaults\\Vault\\"));
    EXPECT_TRUE(waiter.WaitForLine("found ann", kGuard));
    EXPECT_EQ(waiter.Wait(kGuard), 0);
    CloseLoginSyncObjects(objects);
}

// --- The server program --------------------------------------------------------

std::filesystem::path ServerProgram() { return testsupport::SiblingProgram("Gallowick"); }

bool TableExists() {
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, kLoginTableMappingName);
    if (mapping == nullptr) return false;
    CloseHandle(mapping);
    return true;
}

bool WaitForTable(bool exists) {
    auto deadline = std::chrono::steady_clock::now() + kGuard;
    while (std::chrono::steady_clock::now() < deadline) {
        if (TableExists() == exists) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool TableIsEmptyAndZero() {
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, kLoginTableMappingName);
    LoginTableView view;
    if (!MapLoginTableView(mapping, FILE_MAP_READ, view)) return false;
    bool zero = std::all_of(view.base, view.base + view.size, [](BYTE b) { return b == 0; });
    UnmapLoginTableView(view);
    CloseHandle(mapping);
    return zero;
}

// The server program this process started, found by its parent and name.
std::optional<pid_t> StartedServer() {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        size_t close = line.rfind(')');
        if (close == std::string::npos || line.find("(Gallowick)") == std::string::npos) continue;
        char state = 0;
        pid_t parent = 0;
        std::istringstream rest(line.substr(close + 1));
        if (rest >> state >> parent && parent == getpid()) return std::stoi(entry.path().filename().string());
    }
    return std::nullopt;
}

TEST_F(LoginTableProcessesTest, TheServerProgramKeepsAnEmptyTableUntilItIsStopped) {
    ChildProcess server(ServerProgram(), {});
    ASSERT_TRUE(WaitForTable(true));
    EXPECT_TRUE(TableIsEmptyAndZero());

    // A second instance finds the table and leaves it to the first.
    ChildProcess second(ServerProgram(), {});
    EXPECT_EQ(second.Wait(kGuard), 0);
    EXPECT_TRUE(TableExists());

    ASSERT_EQ(kill(server.pid(), SIGTERM), 0);
    EXPECT_EQ(server.Wait(kGuard), 0) << "a clean end";
    EXPECT_TRUE(WaitForTable(false));
}

TEST_F(LoginTableProcessesTest, StartingTheServerNeedsTheSharedFolder) {
    EXPECT_FALSE(StartServerProcess());
    EXPECT_FALSE(TableExists());
}

// Stops a server program this process started that a failed test left.
struct StartedServerGuard {
    ~StartedServerGuard() {
        if (std::optional<pid_t> server = StartedServer()) {
            kill(*server, SIGKILL);
            waitpid(*server, nullptr, 0);
        }
    }
};

TEST_F(LoginTableProcessesTest, StartingTheServerFromTheSharedFolderMakesTheTable) {
    // As the machine set-up installs it.
    ChildProcess install(ServerProgram(), {"/install"});
    ASSERT_EQ(install.Wait(kGuard), 0);
    EXPECT_EQ(SettingsLight().goGetLocation(kSharedLocation),
              winapi::FromPosixPath(ServerProgram().parent_path().string()) + u"\\");

    StartedServerGuard guard;
    ASSERT_TRUE(StartServerProcess());
    ASSERT_TRUE(WaitForTable(true));
    EXPECT_TRUE(TableIsEmptyAndZero());

    std::optional<pid_t> server = StartedServer();
    ASSERT_TRUE(server.has_value());
    ASSERT_EQ(kill(*server, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(*server, &status, 0), *server);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a clean end";
    EXPECT_TRUE(WaitForTable(false)) << "the table lives while the server runs";
}

// The bytes of `text` as the table holds it (UTF-16LE).
std::string TableBytesOf(const std::u16string& text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

std::string ReadAllFrom(int fd) {
    std::string bytes;
    char buffer[4096];
    ssize_t got;
    for (off_t at = 0; (got = ::pread(fd, buffer, sizeof buffer, at)) > 0; at += got) bytes.append(buffer, got);
    return bytes;
}

// A server killed outright cannot take its table with it: what the table
// held - passwords in clear - is dropped when the name is next made or
// looked for, at the latest when the next server starts, also for anyone
// of the user who still has the table's file open.
TEST_F(LoginTableProcessesTest, WhatATableOfAKilledServerHeldIsGoneWhenTheNextServerStarts) {
    const std::u16string secret = u"secret-of-a-killed-server";
    auto server = std::make_unique<ChildProcess>(ServerProgram(), std::vector<std::string>{});
    ASSERT_TRUE(WaitForTable(true));
    LoginSyncObjects objects = OpenLoginSyncObjects();
    ASSERT_TRUE(OpenLoginTableMapping(objects));
    EXPECT_TRUE(AddLoginTableEntry(objects, u"DBHOST", u"Vault", u"ann", secret.c_str(), 1, 2, u"dbuser", u"dbpass", 3,
                                   kLoginProgramType, u"C:\\Vaults\\Vault\\"));
    CloseLoginSyncObjects(objects);
    // The name has no character that its file name would encode.
    const winapi::UniqueFd kept(
        ::open((winapi::KernelObjectDir() / "5F21BFC3-2968-11d3-9634-0004AC962A49").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(kept.IsOpen());
    ASSERT_NE(ReadAllFrom(kept.Get()).find(TableBytesOf(secret)), std::string::npos);

    server->Kill();
    server->Wait(kGuard);
    server = std::make_unique<ChildProcess>(ServerProgram(), std::vector<std::string>{});
    ASSERT_TRUE(WaitForTable(true));
    EXPECT_TRUE(TableIsEmptyAndZero()) << "the new server's table is a fresh one";
    EXPECT_EQ(ReadAllFrom(kept.Get()).find(TableBytesOf(secret)), std::string::npos)
        << "the killed server's table still holds the password";
    ASSERT_EQ(kill(server->pid(), SIGTERM), 0);
    EXPECT_EQ(server->Wait(kGuard), 0);
}

// --- Users of one machine state ---------------------------------------------------

constexpr uid_t kOtherUser = 65534;

// What this test's machine leaves in processes and memory: the server
// programs its logins started (found by the machine they run on), and the
// other user's namespace of named objects.
struct MachineServersGuard {
    ~MachineServersGuard() {
        const std::string marker = std::string(winapi::kStateRootVariable) + "=" + winapi::StateRoot().string();
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream comm(entry.path() / "comm");
            std::string name;
            if (!std::getline(comm, name) || name != "Gallowick") continue;
            std::ifstream environ(entry.path() / "environ", std::ios::binary);
            std::string variable;
            while (std::getline(environ, variable, '\0')) {
                if (variable != marker) continue;
                kill(std::stoi(entry.path().filename().string()), SIGKILL);
                break;
            }
        }
        std::error_code ignored;
        std::filesystem::remove_all(winapi::KernelNamespaceRoot(kOtherUser), ignored);
    }
};

// A second user of a shared machine state logs in as the first did: each
// user's login starts that user's own server program and keeps its login
// in that user's table, which the other never sees.
TEST_F(LoginTableProcessesTest, EachUserOfAMachineLogsInWithATableOfTheirOwn) {
    if (::geteuid() != 0) GTEST_SKIP() << "a process of another user can only be started as root";
    const std::filesystem::path switchUser = "/usr/bin/setpriv";
    if (!std::filesystem::exists(switchUser)) GTEST_SKIP() << "setpriv is missing";
    ChildProcess install(ServerProgram(), {"/install"});
    ASSERT_EQ(install.Wait(kGuard), 0);
    // A machine state that its users share: the machine's hive is for all.
    std::filesystem::permissions(machine_.root(), std::filesystem::perms(0755));
    MachineServersGuard guard;

    ChildProcess first(TableChild(), {"login", "FirstVault", "first-secret"});
    EXPECT_TRUE(first.WaitForLine("sees FirstVault", kGuard));
    EXPECT_EQ(first.Wait(kGuard), 0);
    ChildProcess second(switchUser, {"--reuid=" + std::to_string(kOtherUser), "--regid=" + std::to_string(kOtherUser),
                                     "--clear-groups", TableChild().string(), "login", "SecondVault", "second-secret"});
    EXPECT_TRUE(second.WaitForLine("sees SecondVault", kGuard)) << "the second user's login found no table";
    EXPECT_EQ(second.Wait(kGuard), 0);

    // Each user's named objects lie in a folder that is theirs alone.
    for (uid_t user : {::geteuid(), kOtherUser}) {
        struct stat info {};
        ASSERT_EQ(::lstat(winapi::KernelNamespaceRoot(user).c_str(), &info), 0) << user;
        EXPECT_EQ(info.st_uid, user);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
    }
}

}  // namespace
