// The program itself, run as a separate process as demo.sh runs it.
#include "common/settings_light.h"
#include "vaultadmin/vault_opening.h"
#include "vaultadmin/vault_registration.h"
#include "vaultdb/database.h"
#include "vaultdb/user_password.h"
#include "testsupport/child_process.h"
#include "testsupport/fresh_machine.h"
#include "testsupport/scoped_environment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

class VaultAdminProgramTest : public testsupport::FreshMachineTest {
protected:
    int Run(const std::vector<std::string>& args) {
        testsupport::ChildProcess child(testsupport::SiblingProgram("vaultadmin"), args);
        return child.Wait(std::chrono::minutes(2));
    }
};

TEST_F(VaultAdminProgramTest, CreateRegistersOnceAndFailsTheSecondTime) {
    const std::string server = (machine_.root() / "server").string();
    const std::string view = (machine_.root() / "view").string();
    EXPECT_EQ(Run({"create", "Demo", "--server", server, "--view", view, "--user"}), 0);

    SettingsLight settings;
    VaultConnectionSettings connection;
    EXPECT_TRUE(settings.mbGetVaultConnectionSettings(u"Demo", connection));
    EXPECT_EQ(connection.DbName, u"Demo");

    EXPECT_EQ(Run({"create", "Demo", "--server", server, "--view", view + "-2"}), 1);
    EXPECT_FALSE(std::filesystem::exists(view + "-2"));
    EXPECT_EQ(Run({"create", "Other", "--server", server}), 2);  // no --view
}

// As tools/demo.sh runs it: the administrator's password piped in.
TEST_F(VaultAdminProgramTest, CreateTakesTheAdministratorsPasswordFromAPipe) {
    const std::string server = (machine_.root() / "server").string();
    const std::string view = (machine_.root() / "view").string();
    testsupport::ChildProcess child("/bin/sh",
                                    {"-c",
                                     "printf '%s\\n' 's3cret word' | \"$0\" create Piped --server \"$1\" --view "
                                     "\"$2\" --user --admin-password",
                                     testsupport::SiblingProgram("vaultadmin").string(), server, view});
    ASSERT_EQ(child.Wait(std::chrono::minutes(2)), 0);
    auto database = vaultadmin::OpenRegisteredVault(u"Piped");
    bool accepted = false;
    EXPECT_EQ(vaultdb::CheckUserPassword(*database, u"Admin", u"s3cret word", accepted), S_OK);
    EXPECT_TRUE(accepted);
}

// A seeding killed part-way leaves version files without rows and temporary
// files; the next opening for writing clears them, and a seeding after it
// succeeds.
TEST_F(VaultAdminProgramTest, TheNextOpeningSweepsWhatAKilledSeedingLeft) {
    using namespace std::chrono_literals;
    const std::string server = (machine_.root() / "server").string();
    ASSERT_EQ(Run({"create", "Seeded", "--server", server, "--view", (machine_.root() / "view").string()}), 0);
    const std::filesystem::path archive = std::filesystem::path(server) / "Seeded.archive";
    const auto archiveFiles = [&] {
        std::size_t count = 0;
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(archive, ec))
            count += entry.is_regular_file();
        return count;
    };
    // Each round kills the seeding as soon as its first archive files are
    // there, whatever the machine's speed, and at a later point each round.
    for (std::size_t round = 0; round < 3; ++round) {
        {
            testsupport::ChildProcess child(testsupport::SiblingProgram("vaultadmin"), {"seed-demo", "Seeded"});
            const auto deadline = std::chrono::steady_clock::now() + 120s;
            while (archiveFiles() <= round * 50 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(2ms);
            child.Kill();
            child.Wait();
        }
        EXPECT_GT(archiveFiles(), 0u) << "the kill landed while the seeding wrote its files";
        auto database = vaultadmin::OpenRegisteredVault(u"Seeded");
        EXPECT_EQ(archiveFiles(), 0u) << "after a kill in round " << round;
    }
    EXPECT_EQ(Run({"seed-demo", "Seeded"}), 0);
}

// A create killed at each of its steps leaves nothing the system takes for a
// vault, a half registration, or the whole vault. The same create run again
// recovers: it finishes the vault, or leaves the finished one as it is, and
// no creation mark stays behind.
TEST_F(VaultAdminProgramTest, ACreateKilledAtAnyStepLeavesWhatTheNextCreateRecoversFrom) {
    struct Case {
        const char* step;
        bool databaseLeft;
        bool registered;  // its registry key
        bool complete;    // every value of its registry entry
        bool markLeft;
    };
    const Case cases[] = {
        {"creation mark recorded", false, false, false, true}, {"view folder made", false, false, false, true},
        {"view ids written", false, false, false, true},       {"vault database file made", true, false, false, true},
        {"vault schema written", true, false, false, true},    {"archive folder made", true, false, false, true},
        {"admin user added", true, false, false, true},        {"vault contents committed", true, false, false, true},
        {"registry key made", true, true, false, true},        {"registry entry written", true, true, true, true},
        {"creation mark removed", true, true, true, false},
    };
    const std::filesystem::path server = machine_.root() / "server";
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const std::string name = "Killed" + std::to_string(index++);
        const std::u16string wideName(name.begin(), name.end());
        const std::filesystem::path view = machine_.root() / name;
        const std::vector<std::string> args = {"create", name, "--server", server.string(), "--view", view.string()};
        const std::filesystem::path database = server / (name + ".vault");
        const std::filesystem::path mark = server / (name + ".vault.creating");
        {
            testsupport::ScopedEnvironment stop("VAULTADMIN_STOP_AT", c.step);
            testsupport::ChildProcess child(testsupport::SiblingProgram("vaultadmin_child"), args);
            EXPECT_TRUE(child.WaitForLine(std::string("stopped at ") + c.step)) << "the kill landed at the step";
            ASSERT_EQ(child.Wait(std::chrono::minutes(2)), 128 + SIGKILL);
        }
        EXPECT_EQ(std::filesystem::is_regular_file(database), c.databaseLeft);
        EXPECT_EQ(vaultadmin::IsVaultRegistered(vaultadmin::RegistryScope::Machine, wideName), c.registered);
        EXPECT_EQ(vaultadmin::IsVaultRegistrationComplete(vaultadmin::RegistryScope::Machine, wideName), c.complete);
        EXPECT_EQ(std::filesystem::exists(mark), c.markLeft);

        // A finished vault is never made again; anything less is.
        EXPECT_EQ(Run(args), c.complete ? 1 : 0);
        EXPECT_FALSE(std::filesystem::exists(mark));
        EXPECT_TRUE(vaultadmin::IsVaultRegistrationComplete(vaultadmin::RegistryScope::Machine, wideName));
        EXPECT_TRUE(std::filesystem::is_regular_file(view / "desktop.ini"));
        auto opened = vaultadmin::OpenRegisteredVault(wideName);
        ASSERT_NE(opened, nullptr);
        bool accepted = false;
        EXPECT_EQ(vaultdb::CheckUserPassword(*opened, u"Admin", u"admin", accepted), S_OK);
        EXPECT_TRUE(accepted);
    }
}

}  // namespace
