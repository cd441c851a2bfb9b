// The seeded vault a suite shares is put back before each case as it was
// seeded, whatever an earlier case did to its database, archive and view
// folder.
#include "explorer_testing/shared_demo_seed.h"

#include "vaultdb/statement.h"
#include "winapi/errors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using explorer_testing::SharedDemoSeed;

constexpr char16_t kVault[] = u"Seeded";

void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The marks the seeding left in the vault's own table.
int Marks() {
    auto database = vaultadmin::OpenRegisteredVault(kVault);
    std::unique_ptr<vaultdb::Statement> row;
    EXPECT_EQ(database->Prepare("SELECT COUNT(*) FROM seed_marks", row), S_OK);
    return row && row->Step() == S_OK ? row->ColumnInt32(0) : -1;
}

TEST(SharedDemoSeedTest, EachCaseStartsFromTheVaultAsSeeded) {
    fs::path seededArchiveFile;
    // A file the seeding got into the view (a check-out's copy), relative
    // to the view folder.
    const fs::path checkedOut = fs::path("Parts") / "checked-out.part";
    SharedDemoSeed seed(kVault, "view", [&](vaultdb::Database& database) {
        ASSERT_EQ(database.Execute("CREATE TABLE seed_marks(n INTEGER)"), S_OK);
        ASSERT_EQ(database.Execute("INSERT INTO seed_marks VALUES (1), (2)"), S_OK);
        seededArchiveFile = vaultdb::ArchiveFolderOf(database.File()) / "1" / "seeded.part";
        WriteFile(seededArchiveFile, "version one");
        // The seed's machine holds the server folder "server" and the view
        // folder "view" side by side.
        fs::path server = database.File();
        while (server.has_relative_path() && server.filename() != "server") server = server.parent_path();
        WriteFile(server.parent_path() / "view" / checkedOut, "checked out");
    });
    const fs::path archive = vaultdb::ArchiveFolderOf(seed.Vault().databaseFile);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // A case's own machine, where the vault is not registered until put
        // back.
        testsupport::FreshMachine caseMachine;
        seed.PutBack();
        EXPECT_EQ(Marks(), 2);
        EXPECT_EQ(ReadFile(seededArchiveFile), "version one");
        EXPECT_FALSE(fs::exists(archive / "2" / "added.part"));
        EXPECT_FALSE(fs::exists(seed.ViewFolder() / "got.part"));
        EXPECT_EQ(ReadFile(seed.ViewFolder() / checkedOut), "checked out");

        // What a case does: rows changed, an archive file destroyed, new
        // versions stored, files got into the view and one there written
        // over.
        {
            auto database = vaultadmin::OpenRegisteredVault(kVault);
            ASSERT_EQ(database->Execute("DELETE FROM seed_marks"), S_OK);
        }
        fs::remove(seededArchiveFile);
        WriteFile(archive / "2" / "added.part", "version two");
        WriteFile(seed.ViewFolder() / "got.part", "version two");
        WriteFile(seed.ViewFolder() / checkedOut, "changed");
    }
}

}  // namespace
