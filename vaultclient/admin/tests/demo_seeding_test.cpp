#include "vaultadmin/admin_error.h"
#include "vaultadmin/demo_seeding.h"

#include "vault_fixture.h"

#include "testsupport/fresh_machine.h"
#include "vaultdb/archive.h"
#include "winapi/save_file.h"
#include "winapi/text.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace vaultadmin;

// Fails the 300th write of an archive file, as a full disk would.
int gWrites = 0;
int FailTheThreeHundredthWrite(winapi::SaveStep step) {
    return step == winapi::SaveStep::kWrite && ++gWrites == 300 ? ENOSPC : 0;
}

std::string FileContents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Columns whose values differ between two vaults seeded alike: times, the
// identities made fresh for each vault and view, salted hashes and the
// vault's own name.
bool VariesByVault(const std::string& table, const std::string& column) {
    static const std::set<std::string> kFreshPerVault = {"vault_guid", "view_guid", "reserved_view_guid",
                                                         "password_hash", "db_password_hash"};
    return column.ends_with("_utc") || kFreshPerVault.count(column) != 0 || (table == "vault" && column == "name");
}

// The content of a vault in a form two vaults can be compared by: each
// table's rows in order, the values that vary by vault masked and the view
// folder's path written as "<view>"; each archive file by its name.
struct VaultContent {
    std::map<std::string, std::vector<std::string>> tables;
    std::map<std::string, std::string> archive;
};

std::vector<std::string> Column0(vaultdb::Database& database, const std::string& sql) {
    std::vector<std::string> values;
    std::unique_ptr<vaultdb::Statement> statement;
    EXPECT_EQ(database.Prepare(sql, statement), S_OK) << sql << ": " << database.LastErrorText();
    while (statement != nullptr && statement->Step() == S_OK)
        values.push_back(winapi::ToUtf8(statement->ColumnText(0)));
    return values;
}

VaultContent ContentOf(vaultdb::Database& database, const std::filesystem::path& viewFolder) {
    const std::string view = viewFolder.string();
    VaultContent content;
    for (const std::string& table :
         Column0(database, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        const std::vector<std::string> columns =
            Column0(database, "SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid");
        std::string select = "SELECT * FROM " + table + " ORDER BY ";
        for (size_t i = 0; i < columns.size(); ++i) select += (i ? ", " : "") + std::to_string(i + 1);
        std::unique_ptr<vaultdb::Statement> statement;
        EXPECT_EQ(database.Prepare(select, statement), S_OK) << select << ": " << database.LastErrorText();
        std::vector<std::string>& rows = content.tables[table];
        while (statement != nullptr && statement->Step() == S_OK) {
            std::string row;
            for (size_t i = 0; i < columns.size(); ++i) {
                std::string value;
                if (VariesByVault(table, columns[i])) {
                    value = "*";
                } else if (statement->ColumnIsNull(static_cast<int>(i))) {
                    value = "NULL";
                } else {
                    value = winapi::ToUtf8(statement->ColumnText(static_cast<int>(i)));
                    for (size_t at; (at = value.find(view)) != std::string::npos;)
                        value.replace(at, view.size(), "<view>");
                }
                row += columns[i] + "=" + value + "|";
            }
            rows.push_back(row);
        }
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(database.ArchiveFolder())) {
        if (entry.is_regular_file())
            content.archive[entry.path().lexically_relative(database.ArchiveFolder()).string()] =
                FileContents(entry.path());
    }
    return content;
}

void ExpectSameContent(const VaultContent& expected, const VaultContent& actual) {
    EXPECT_EQ(expected.tables.size(), actual.tables.size());
    for (const auto& [table, rows] : expected.tables) {
        SCOPED_TRACE(table);
        const auto other = actual.tables.find(table);
        ASSERT_NE(other, actual.tables.end());
        EXPECT_EQ(rows, other->second);
    }
    EXPECT_EQ(expected.archive, actual.archive);
}

// One machine with the demo vault created and seeded, shared by the tests
// that only read it: seeding is the slow part, and none of them changes it.
class SeededDemoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        machine_ = std::make_unique<testsupport::FreshMachine>();
        VaultCreation request;
        request.name = u"Demo";
        request.serverFolder = machine_->root() / "server";
        request.viewFolder = machine_->root() / "view";
        CreateVault(request);
        database_ = OpenRegisteredVault(u"Demo");
        counts_ = SeedDemoVault(*database_);
    }
    static void TearDownTestSuite() {
        database_.reset();
        machine_.reset();
    }

    static int64_t Count(const char* sql) { return vault_sql_probe::Scalar(*database_, sql); }

    static std::unique_ptr<testsupport::FreshMachine> machine_;
    static std::unique_ptr<vaultdb::Database> database_;
    static DemoCounts counts_;
};

std::unique_ptr<testsupport::FreshMachine> SeededDemoTest::machine_;
std::unique_ptr<vaultdb::Database> SeededDemoTest::database_;
DemoCounts SeededDemoTest::counts_;

TEST_F(SeededDemoTest, TheDemoHoldsWhatItPromises) {
    const DemoCounts& counts = counts_;

    constexpr int kAssemblies = kDemoItems / kDemoAssemblyEvery;
    EXPECT_EQ(counts.itemFolders, kDemoItemFolders);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM folders WHERE vault_path LIKE '\\<items>\\_%'"), kDemoItemFolders);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM documents WHERE doc_type = 4"), kDemoItems);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM links WHERE link_type = 1"), kDemoItems);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM links WHERE link_type = 2"), kDemoItems / kDemoDrawingEvery);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM boms"), kAssemblies);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM links WHERE link_type = 3"), kAssemblies * (1 + kDemoAssemblyChildren));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM locks"), kDemoItems / kDemoCheckedOutEvery);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM workflow_states"), 4);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM workflow_transitions"), 5);
    // Every item sits in an item folder, has one dynamic link and a state.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM documents d JOIN folders f ON f.id = d.folder_id "
                    "WHERE d.doc_type = 4 AND f.vault_path LIKE '\\<items>\\_%' AND d.state_id IS NOT NULL"),
              kDemoItems);
    // The returned counts agree with the database, and files have several versions.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM documents WHERE doc_type = 6"), counts.files + counts.referenceFiles);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM document_versions WHERE archive_file IS NOT NULL"), counts.fileVersions);
    EXPECT_GT(Count("SELECT MAX(latest_version) FROM documents WHERE doc_type = 6"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM links WHERE link_type = 1"), counts.dynamicLinks);
    EXPECT_EQ(counts.checkedOut, kDemoItems / kDemoCheckedOutEvery);
    // Check-outs belong to the vault's view.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM locks l JOIN views v ON v.view_guid = l.view_guid"), counts.checkedOut);

    // The gearbox: its files, references and configurations, and no item
    // linking one of its files.
    EXPECT_EQ(counts.referenceFiles, kDemoGearboxFiles);
    EXPECT_EQ(counts.fileReferences, kDemoGearboxReferences);
    EXPECT_EQ(counts.configurations, kDemoGearboxConfigurations);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM file_references"), kDemoGearboxReferences);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM configurations"), kDemoGearboxConfigurations);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM documents d JOIN folders f ON f.id = d.folder_id "
                    "WHERE f.vault_path = '\\Projects\\Gearbox\\'"),
              kDemoGearboxFiles);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM links l JOIN documents d ON d.id = l.child_id AND l.child_type = 6 "
                    "JOIN folders f ON f.id = d.folder_id WHERE f.vault_path = '\\Projects\\Gearbox\\'"),
              0);
    // Each reference's configuration is one the child has; the assembly
    // references its sub-assembly, which references a part twice; one part
    // of the assembly has an item already.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM file_references r LEFT JOIN configurations c "
                    "ON c.document_id = r.child_id AND c.name = r.child_config_name "
                    "WHERE r.child_config_name IS NOT NULL AND c.id IS NULL"),
              0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM file_references r JOIN documents p ON p.id = r.parent_id "
                    "JOIN documents c ON c.id = r.child_id "
                    "WHERE p.name = 'GB-1000 Gearbox.zvkasm' AND c.name = 'GB-1300 Bearing Unit.zvkasm'"),
              1);
    EXPECT_EQ(Count("SELECT MAX(n) FROM (SELECT COUNT(*) AS n FROM file_references GROUP BY parent_id, child_id, "
                    "child_config_name)"),
              2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM file_references WHERE is_static = 1"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM file_references r JOIN links l ON l.child_id = r.child_id "
                    "AND l.child_type = 6 AND l.link_type = 1"),
              1);

    // An archived version reads back.
    std::vector<uint8_t> contents;
    ASSERT_EQ(vaultdb::ReadDocumentVersion(
                  *database_, int32_t(Count("SELECT MIN(id) FROM documents WHERE doc_type = 6")), 1, contents),
              S_OK);
    EXPECT_EQ(std::string(contents.begin(), contents.end()).rfind("demo file ", 0), 0u);
}

// A second seeding is refused and changes nothing.
TEST_F(SeededDemoTest, SeedingIsDoneOnlyOnce) {
    const VaultContent before = ContentOf(*database_, machine_->root() / "view");
    EXPECT_THROW(SeedDemoVault(*database_), AdminError);
    ExpectSameContent(before, ContentOf(*database_, machine_->root() / "view"));
}

// Another vault seeded alike holds the same rows and archive files, but for
// what differs by vault.
TEST_F(SeededDemoTest, SeedingIsTheSameEveryTime) {
    VaultCreation other;
    other.name = u"Second";
    other.serverFolder = machine_->root() / "server";
    other.viewFolder = machine_->root() / "view-2";
    CreateVault(other);
    const std::unique_ptr<vaultdb::Database> second = OpenRegisteredVault(u"Second");
    const DemoCounts secondCounts = SeedDemoVault(*second);
    EXPECT_EQ(secondCounts.fileVersions, counts_.fileVersions);
    EXPECT_EQ(secondCounts.files, counts_.files);

    const VaultContent first = ContentOf(*database_, machine_->root() / "view");
    EXPECT_FALSE(first.archive.empty());
    EXPECT_GT(first.tables.at("documents").size(), static_cast<size_t>(kDemoItems));
    ExpectSameContent(first, ContentOf(*second, other.viewFolder));
}

// A test of its own vault: a seeding that fails part-way.
class DemoSeedingTest : public CreatedVaultTest {
protected:
    void TearDown() override { winapi::SetSaveFaultHook(nullptr); }
};

// The seeding is one batch: failing half-way it leaves no row, and in the
// archive no temporary file and no part of a file - only whole versions no
// row names, which a later store replaces (VaultArchive tests that).
TEST_F(DemoSeedingTest, AFailedSeedingLeavesNoPartOfAnArchiveFile) {
    gWrites = 0;
    winapi::SetSaveFaultHook(FailTheThreeHundredthWrite);
    EXPECT_THROW(SeedDemoVault(*database_), AdminError);
    winapi::SetSaveFaultHook(nullptr);
    EXPECT_EQ(gWrites, 300);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM document_versions"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM documents"), 0);
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(database_->ArchiveFolder())) {
        if (!entry.is_regular_file()) continue;
        ++files;
        SCOPED_TRACE(entry.path().string());
        ASSERT_EQ(entry.path().extension(), ".ver");
        const std::string contents = FileContents(entry.path());
        EXPECT_EQ(contents.rfind("demo file ", 0), 0u);
        const std::string ending = " version " + entry.path().stem().string() + "\n";
        EXPECT_TRUE(contents.ends_with(ending)) << contents;
    }
    EXPECT_EQ(files, 299);
}

}  // namespace
