// The history row every writer logs its actions with, and the reading of a
// document's check-out lock.
#include "vault_test_fixture.h"

#include "vaultdb/history.h"
#include "vaultdb/locks.h"
#include "vaultdb/schema.h"
#include "vaultdb/transaction.h"

#include <optional>

namespace {

constexpr char16_t kView[] = u"{5D1C0B2A-3E4F-4A5B-8C6D-7E8F90A1B2C3}";
constexpr char16_t kViewLowerCase[] = u"{5d1c0b2a-3e4f-4a5b-8c6d-7e8f90a1b2c3}";
constexpr char16_t kOtherView[] = u"{0F0E0D0C-0B0A-0908-0706-050403020100}";

// A vault with two users and two documents in the root folder.
class HistoryAndLocksTest : public VaultTest {
protected:
    void SetUp() override {
        VaultTest::SetUp();
        db_ = Open();
        ASSERT_TRUE(db_);
        alice_ = Insert("INSERT INTO users (name, name_key, password_hash) VALUES ('Alice', 'alice', '') RETURNING id");
        bob_ = Insert("INSERT INTO users (name, name_key, password_hash) VALUES ('Bob', 'bob', '') RETURNING id");
        first_ = Insert(
            "INSERT INTO documents (folder_id, name, name_key, doc_type) VALUES (1, 'a.prt', 'a.prt', 6) "
            "RETURNING id");
        second_ = Insert(
            "INSERT INTO documents (folder_id, name, name_key, doc_type) VALUES (1, 'b.prt', 'b.prt', 6) "
            "RETURNING id");
    }

    int32_t Insert(const char* sql) { return static_cast<int32_t>(Scalar(*db_, sql)); }

    void Lock(int32_t document, int32_t user, std::u16string_view view) {
        std::unique_ptr<vaultdb::Statement> st;
        ASSERT_EQ(db_->Prepare("INSERT INTO locks (document_id, user_id, view_guid, computer, locked_path, "
                               "locked_utc) VALUES (?, ?, ?, 'WS-7', ?, 46000.25)",
                               st),
                  S_OK);
        st->BindInt32(1, document);
        st->BindInt32(2, user);
        st->BindText(3, view);
        st->BindText(4, u"C:\\Vault\\a.prt");
        ASSERT_EQ(st->Execute(), S_OK) << db_->LastErrorText();
    }

    std::unique_ptr<vaultdb::Database> db_;
    int32_t alice_ = 0, bob_ = 0, first_ = 0, second_ = 0;
};

TEST_F(HistoryAndLocksTest, AHistoryRowKeepsEveryFieldAsGiven) {
    struct Case {
        vaultdb::HistoryAction action;
        int32_t objectType;
        std::optional<int32_t> version;
        std::u16string_view comment;
    };
    const Case cases[] = {
        {vaultdb::kHistoryCheckIn, vaultdb::kObjectFile, 3, u"Bore widened to 12 mm"},
        {vaultdb::kHistoryDelete, vaultdb::kObjectItem, std::nullopt, u""},  // no version: NULL
        {vaultdb::kHistoryChangeState, vaultdb::kObjectFile, 1, u"Revoked: Approve \u00e9\u4e2d"},
    };
    vaultdb::Transaction transaction(*db_);
    ASSERT_EQ(transaction.Begin(), S_OK);
    double time = 46000.5;
    for (const Case& c : cases) {
        const vaultdb::HistoryRow row{c.action, c.objectType, first_, c.version, alice_, time, c.comment};
        ASSERT_EQ(vaultdb::WriteHistoryRow(*db_, row), S_OK) << db_->LastErrorText();
        time += 1;
    }
    ASSERT_EQ(transaction.Commit(), S_OK);

    std::unique_ptr<vaultdb::Statement> rows;
    ASSERT_EQ(db_->Prepare("SELECT action, object_type, object_id, version, user_id, time_utc, comment FROM "
                           "history ORDER BY id",
                           rows),
              S_OK);
    time = 46000.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.action));
        ASSERT_EQ(rows->Step(), S_OK);
        EXPECT_EQ(rows->ColumnInt32(0), c.action);
        EXPECT_EQ(rows->ColumnInt32(1), c.objectType);
        EXPECT_EQ(rows->ColumnInt32(2), first_);
        EXPECT_EQ(rows->ColumnIsNull(3), !c.version);
        EXPECT_EQ(rows->ColumnInt32(3), c.version.value_or(0));
        EXPECT_EQ(rows->ColumnInt32(4), alice_);
        EXPECT_EQ(rows->ColumnDouble(5), time);
        EXPECT_FALSE(rows->ColumnIsNull(6));  // an empty comment is '', as the column's default
        EXPECT_EQ(rows->ColumnText(6), c.comment);
        time += 1;
    }
    EXPECT_EQ(rows->Step(), S_FALSE);
}

TEST_F(HistoryAndLocksTest, AHistoryRowGoesWithTheCallersTransaction) {
    vaultdb::HistoryRow row{vaultdb::kHistoryAdd, vaultdb::kObjectFile, first_, 1, alice_, 46000.5, u""};
    {
        vaultdb::Transaction transaction(*db_);
        ASSERT_EQ(transaction.Begin(), S_OK);
        ASSERT_EQ(vaultdb::WriteHistoryRow(*db_, row), S_OK);
    }  // rolled back
    EXPECT_EQ(Scalar(*db_, "SELECT COUNT(*) FROM history"), 0);
    // A row naming no user of the vault is refused, with the database's text.
    row.userId = 999;
    EXPECT_EQ(vaultdb::WriteHistoryRow(*db_, row), vaultdb::VDB_E_CONSTRAINT);
    EXPECT_FALSE(db_->LastErrorText().empty());
}

TEST_F(HistoryAndLocksTest, ALockReadsAsTheVaultHoldsIt) {
    ASSERT_NO_FATAL_FAILURE(Lock(first_, alice_, kView));
    ASSERT_NO_FATAL_FAILURE(Lock(second_, bob_, kView));
    struct Case {
        const char* what;
        int32_t document;
        HRESULT read;
        int32_t userId;
        std::u16string_view userName;
        bool heldByAliceHere;
        bool heldByAliceInOtherView;
    };
    const Case cases[] = {
        {"locked by this user in this view", first_, S_OK, alice_, u"Alice", true, false},
        {"locked by another user", second_, S_OK, bob_, u"Bob", false, false},
        {"missing document", 4711, S_FALSE, 0, u"", false, false},
    };
    // One reader over every case (its statement reused), and one read each.
    vaultdb::LockReader reader(*db_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vaultdb::DocumentLock reused, once;
        once.userId = 12345;  // cleared when there is no lock
        EXPECT_EQ(reader.Read(c.document, reused), c.read);
        EXPECT_EQ(vaultdb::ReadDocumentLock(*db_, c.document, once), c.read);
        for (const vaultdb::DocumentLock& lock : {reused, once}) {
            EXPECT_EQ(lock.userId, c.userId);
            EXPECT_EQ(lock.userName, c.userName);
            EXPECT_EQ(lock.viewGuid, c.read == S_OK ? kView : u"");
            EXPECT_EQ(lock.computer, c.read == S_OK ? u"WS-7" : u"");
            EXPECT_EQ(lock.lockedPath, c.read == S_OK ? u"C:\\Vault\\a.prt" : u"");
            EXPECT_EQ(lock.lockedUtc, c.read == S_OK ? 46000.25 : 0);
            EXPECT_EQ(lock.HeldBy(alice_, kViewLowerCase), c.heldByAliceHere);
            EXPECT_EQ(lock.HeldBy(alice_, kOtherView), c.heldByAliceInOtherView);
        }
    }
    // Unlocked: the reader sees the change another writer committed.
    ASSERT_EQ(db_->Execute("DELETE FROM locks"), S_OK);
    vaultdb::DocumentLock lock;
    EXPECT_EQ(reader.Read(first_, lock), S_FALSE);
    EXPECT_EQ(lock.userId, 0);
    EXPECT_FALSE(lock.HeldBy(alice_, kView));
    EXPECT_FALSE(lock.HeldBy(0, u""));
}

TEST_F(HistoryAndLocksTest, AFileIsCoveredByItsOwnLockElseByALiveItemsLockHeldHereFirst) {
    auto item = [&](const char* name, int deleted) {
        const std::string sql = std::string(
                                    "INSERT INTO documents (folder_id, name, name_key, doc_type, deleted) "
                                    "VALUES (1, '") +
                                name + "', '" + name + "', 4, " + std::to_string(deleted) + ") RETURNING id";
        return Insert(sql.c_str());
    };
    auto link = [&](int32_t parent, int32_t child, int operation) {
        const std::string sql =
            "INSERT INTO links (parent_id, child_type, child_id, link_type, link_operation) "
            "VALUES (" +
            std::to_string(parent) + ", 6, " + std::to_string(child) + ", 2, " + std::to_string(operation) + ")";
        ASSERT_EQ(db_->Execute(sql), S_OK) << db_->LastErrorText();
    };
    const int32_t bobs = item("bobs.<item>", 0);
    const int32_t alices = item("alices.<item>", 0);
    const int32_t removedLink = item("removed.<item>", 0);
    const int32_t deleted = item("deleted.<item>", 1);
    for (int32_t parent : {bobs, alices}) ASSERT_NO_FATAL_FAILURE(link(parent, first_, 1));
    ASSERT_NO_FATAL_FAILURE(link(removedLink, second_, 3));
    ASSERT_NO_FATAL_FAILURE(link(deleted, second_, 1));
    ASSERT_NO_FATAL_FAILURE(Lock(bobs, bob_, kOtherView));
    ASSERT_NO_FATAL_FAILURE(Lock(alices, alice_, kView));
    ASSERT_NO_FATAL_FAILURE(Lock(removedLink, alice_, kView));
    ASSERT_NO_FATAL_FAILURE(Lock(deleted, alice_, kView));

    vaultdb::LockReader reader(*db_);
    vaultdb::DocumentLock lock;
    // Of the two items, the one held by the reader here; else the first.
    EXPECT_EQ(reader.ReadCovering(first_, alice_, kViewLowerCase, lock), S_OK);
    EXPECT_EQ(lock.coveringItemId, alices);
    EXPECT_TRUE(lock.HeldBy(alice_, kView));
    EXPECT_EQ(vaultdb::ReadCoveringLock(*db_, first_, bob_, kOtherView, lock), S_OK);
    EXPECT_EQ(lock.coveringItemId, bobs);
    EXPECT_EQ(lock.userName, u"Bob");
    // For a third user here, the check-out in this view comes before the
    // first one elsewhere: the local copy here is its holder's work.
    EXPECT_EQ(reader.ReadCovering(first_, alice_ + bob_ + 1, kView, lock), S_OK);
    EXPECT_EQ(lock.coveringItemId, alices);
    EXPECT_TRUE(lock.HeldIn(kViewLowerCase));
    EXPECT_FALSE(lock.HeldIn(kOtherView));
    // A removed link and a deleted item cover nothing.
    EXPECT_EQ(reader.ReadCovering(second_, alice_, kView, lock), S_FALSE);
    EXPECT_EQ(lock.userId, 0);
    // The file's own lock comes first.
    ASSERT_NO_FATAL_FAILURE(Lock(first_, bob_, kOtherView));
    EXPECT_EQ(reader.ReadCovering(first_, alice_, kView, lock), S_OK);
    EXPECT_EQ(lock.coveringItemId, 0);
    EXPECT_EQ(lock.userId, bob_);
}

}  // namespace
