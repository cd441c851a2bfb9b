// Two vault users of one view folder at once, each in a process of its own:
// one checks an item out, edits its files and checks them in, round after
// round, while the other gets the item's latest version again and again. No
// edit may be lost: the other user's get never replaces a file checked out
// in the view, and no get falls between a check-out's read and its rename.
#include "vaultadmin/user_admin.h"
#include "vaultdb/archive.h"
#include "vaultdb/database.h"
#include "testsupport/child_process.h"
#include "vaultdb/statement.h"
#include "vaultdb/transaction.h"
#include "winapi/errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ViewRaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/brevanne-race-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        databaseFile_ = root_ / "race.vault";
        ASSERT_EQ(vaultdb::OpenVaultDatabase(databaseFile_, vaultdb::OpenMode::CreateNew, db_), S_OK);
        vaultadmin::AddUser(*db_, u"alice", u"pw-alice", {});
        // The other user may check in for others: no right lets a get replace
        // another user's work unasked.
        vaultadmin::AddUser(*db_, u"carol", u"pw-carol", {1028});
        vaultdb::Transaction transaction(*db_);
        ASSERT_EQ(transaction.Begin(), S_OK);
        parts_ = Insert(
            "INSERT INTO folders (parent_id, name, vault_path, path_key) VALUES (1, 'Parts', '\\Parts\\', "
            "'\\parts\\') RETURNING id");
        item_ = Insert("INSERT INTO documents (folder_id, name, name_key, doc_type, latest_version) VALUES (" +
                       std::to_string(parts_) + ", 'ITM-1.<item>', 'itm-1.<item>', 4, 1) RETURNING id");
        Run("INSERT INTO document_versions (document_id, version, modified_utc, user_id) VALUES (" +
            std::to_string(item_) + ", 1, 46000, 1)");
        for (const char* name : {"a.prt", "b.prt", "c.prt"}) {
            const LONG file = Insert(
                "INSERT INTO documents (folder_id, name, name_key, doc_type, latest_version) "
                "VALUES (" +
                std::to_string(parts_) + ", '" + name + "', '" + name + "', 6, 1) RETURNING id");
            vaultdb::NewDocumentVersion version;
            version.documentId = file;
            version.version = 1;
            version.modifiedUtc = 46000.25;
            version.userId = 1;
            const std::string contents = std::string(name) + " 0";
            ASSERT_EQ(vaultdb::StoreDocumentVersion(*db_, version, contents.data(), contents.size()), S_OK);
            Run("INSERT INTO links (parent_id, child_type, child_id, link_type, attached_version) VALUES (" +
                std::to_string(item_) + ", 6, " + std::to_string(file) + ", 2, 1)");
            files_.push_back(file);
        }
        ASSERT_EQ(transaction.Commit(), S_OK);
    }

    void TearDown() override {
        db_.reset();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    LONG Insert(const std::string& sql) {
        std::unique_ptr<vaultdb::Statement> statement;
        EXPECT_EQ(db_->Prepare(sql, statement), S_OK) << sql;
        EXPECT_EQ(statement->Step(), S_OK) << db_->LastErrorText();
        return statement->ColumnInt32(0);
    }
    void Run(const std::string& sql) { ASSERT_EQ(db_->Execute(sql), S_OK) << db_->LastErrorText(); }
    LONG Latest(LONG document) {
        return Insert("SELECT latest_version FROM documents WHERE id = " + std::to_string(document));
    }
    std::string Stored(LONG document, LONG version) {
        std::vector<uint8_t> data;
        EXPECT_EQ(vaultdb::ReadDocumentVersion(*db_, document, version, data), S_OK);
        return std::string(data.begin(), data.end());
    }

    fs::path root_;
    fs::path databaseFile_;
    std::unique_ptr<vaultdb::Database> db_;
    LONG parts_ = 0;
    LONG item_ = 0;
    std::vector<LONG> files_;
};

TEST_F(ViewRaceTest, ACheckInRacingAnotherUsersGetInTheSameViewLosesNoEdit) {
    constexpr int kRounds = 25;
    const fs::path view = root_ / "view";
    const fs::path stop = root_ / "stop";
    const std::string item = std::to_string(item_) + ":" + std::to_string(parts_);
    const auto program = testsupport::SiblingProgram("view_race_child");
    db_.reset();  // the children open the vault themselves
    {
        testsupport::ChildProcess getter(
            program, {databaseFile_.string(), view.string(), "carol", "pw-carol", "get:" + stop.string(), item});
        testsupport::ChildProcess editor(
            program, {databaseFile_.string(), view.string(), "alice", "pw-alice", "edit:" + std::to_string(kRounds),
                      item, "Parts/a.prt", "Parts/b.prt", "Parts/c.prt"});
        EXPECT_EQ(editor.Wait(std::chrono::minutes(3)), 0) << "every check-out and check-in answered S_OK";
        std::ofstream(stop).put('\n');
        EXPECT_EQ(getter.Wait(std::chrono::minutes(1)), 0) << "every get answered S_OK";
    }

    ASSERT_EQ(vaultdb::OpenVaultDatabase(databaseFile_, vaultdb::OpenMode::OpenExisting, db_), S_OK);
    const char* const names[] = {"a.prt", "b.prt", "c.prt"};
    int lost = 0;
    for (size_t i = 0; i < files_.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // Each round's edit is a version of its own, in order.
        EXPECT_EQ(Latest(files_[i]), 1 + kRounds);
        for (LONG version = 2; version <= Latest(files_[i]); ++version)
            if (Stored(files_[i], version) != std::to_string(version - 1) + " Parts/" + names[i]) ++lost;
    }
    EXPECT_EQ(lost, 0);
}

}  // namespace
