// The unlock command's run over the seeded vault and the view folder: what a
// check-in and an undo check-out change in the vault database, its archive
// and the local copies, the questions asked and their replies, and a stop
// midway.
#include "unlock_fixture.h"

#include "unlock_plan.h"
#include "unlock_run.h"

#include "com/method_boundary.h"
#include "com_testing/pending_error_info.h"
#include "bellquist/menu_info.h"
#include "common/error_catalogue.h"
#include "vaultdb/database.h"
#include "vaultdb/schema.h"
#include "vaultdb/transaction.h"
#include "testsupport/without_read_override.h"
#include "winapi/guid_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>

namespace brevanne_test {
namespace {

using namespace BrevanneLib;
using brevanne::PlannedGroup;
using brevanne::ReadUnlockPlan;
using brevanne::UnlockRun;
using brevanne::UnlockTarget;
using brevanne::UnlockWorker;

constexpr char16_t kOtherView[] = u"{0F0F0F0F-1111-2222-3333-444455556666}";

class UnlockRunTest : public UnlockTest {
protected:
    // An item "<name>.<item>" in \<items>\Parts\ that links the file
    // "\Cad\<name>.prt" (one version holding "<name> 1") dynamically.
    struct ItemAndFile {
        LONG item = 0;
        LONG file = 0;
        std::u16string filePath;  // in the vault
    };
    ItemAndFile AddItemWithFile(const std::u16string& name) {
        ItemAndFile made;
        made.filePath = u"\\Cad\\" + name + u".prt";
        made.file = AddFileWithContents(vault_.cadFolder, name + u".prt", {winapi::ToUtf8(name) + " 1"});
        made.item = AddItem(vault_.partsFolder, name);
        Link(made.item, vaultdb::kObjectFile, made.file, vaultdb::kLinkDynamic);
        return made;
    }
    static std::u16string ItemPath(const std::u16string& name) {
        return ViewPath(u"\\<items>\\Parts\\" + name + u".<item>");
    }
};

// The item's check-out covers its file: the changed local copy becomes the
// file's new version - the comment, the revision and card values carried
// on, the dynamic link moved to it - and the item's check-out ends after it.
TEST_F(UnlockRunTest, CheckInStoresTheChangedCopyAsANewVersionAndEndsTheCheckOut) {
    const ItemAndFile made = AddItemWithFile(u"bolt");
    Lock(made.item, vault_.alice);
    Scalar("UPDATE document_versions SET revision = 'A' WHERE document_id = ?", {made.file});
    Scalar("INSERT INTO variable_values (document_id, version, variable_id, text_value) VALUES (?, 1, ?, 'Bolt M6')",
           {made.file, vault_.description});
    Write(LocalFile(made.filePath), "bolt 2, holes moved");

    ScriptedCallback callback;
    EXPECT_EQ(RunCommand(kCommandCheckIn, {{made.item, vault_.partsFolder}}, &callback), S_OK);

    EXPECT_EQ(LatestVersion(made.file), 2);
    EXPECT_EQ(Stored(made.file, 2), "bolt 2, holes moved");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM document_versions WHERE document_id = ? AND version = 2 AND comment = ? "
                     "AND user_id = ? AND revision = 'A'",
                     {made.file, std::u16string(kComment), vault_.alice}),
              1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM variable_values WHERE document_id = ? AND version = 2 AND "
                     "text_value = 'Bolt M6'",
                     {made.file}),
              1);
    EXPECT_EQ(Scalar("SELECT attached_version FROM links WHERE parent_id = ?", {made.item}), 2);
    EXPECT_EQ(LockHolder(made.item), 0);
    EXPECT_EQ(History(vaultdb::kHistoryCheckIn, made.file), 1);
    EXPECT_EQ(History(vaultdb::kHistoryCheckIn, made.item), 1);
    EXPECT_EQ(Contents(LocalFile(made.filePath)), "bolt 2, holes moved");

    EXPECT_EQ(callback.starts, std::vector<LONG>{2});
    EXPECT_EQ(callback.files, (std::vector<std::u16string>{ItemPath(u"bolt"), ViewPath(made.filePath)}));
    EXPECT_EQ(callback.resets, (std::vector<std::vector<LONG>>{{2, 0, 2}}));
    EXPECT_TRUE(callback.questions.empty());
}

// A local copy that is missing or the same as the latest version gives no
// new version: only the check-out ends.
TEST_F(UnlockRunTest, AnUnchangedOrMissingCopyOnlyEndsTheCheckOut) {
    for (const bool copyThere : {true, false}) {
        SCOPED_TRACE(copyThere ? "the same copy" : "no copy");
        const std::u16string name = copyThere ? u"same.prt" : u"gone.prt";
        const LONG file = AddFileWithContents(vault_.cadFolder, name, {"contents"});
        Lock(file, vault_.alice);
        if (copyThere) Write(LocalFile(u"\\Cad\\" + name), "contents");

        ScriptedCallback callback;
        EXPECT_EQ(RunCommand(kCommandCheckIn, {{file, vault_.cadFolder}}, &callback), S_OK);
        EXPECT_EQ(LatestVersion(file), 1);
        EXPECT_EQ(LockHolder(file), 0);
        EXPECT_EQ(Scalar("SELECT version FROM history WHERE action = ? AND object_id = ?",
                         {int32_t{vaultdb::kHistoryCheckIn}, file}),
                  1);
    }
}

// Undo restores the local copies of the item's files and of a file checked
// out of its own from their latest versions and ends the check-outs.
TEST_F(UnlockRunTest, UndoRestoresTheLocalCopiesAndEndsTheCheckOut) {
    const ItemAndFile made = AddItemWithFile(u"nut");
    Lock(made.item, vault_.alice);
    const LONG washer = AddFileWithContents(vault_.cadFolder, u"washer.prt", {"washer 1", "washer 2"});
    Lock(washer, vault_.alice);
    Write(LocalFile(made.filePath), "my nut");
    Write(LocalFile(u"\\Cad\\washer.prt"), "my washer");

    ScriptedCallback callback;
    EXPECT_EQ(RunCommand(kCommandUndoCheckOut, {{made.item, 0}, {washer, 0}}, &callback), S_OK);
    EXPECT_EQ(Contents(LocalFile(made.filePath)), "nut 1");
    EXPECT_EQ(Contents(LocalFile(u"\\Cad\\washer.prt")), "washer 2");
    EXPECT_EQ(LockHolder(made.item), 0);
    EXPECT_EQ(LockHolder(washer), 0);
    EXPECT_EQ(History(vaultdb::kHistoryUndoCheckOut, made.item), 1);
    EXPECT_EQ(History(vaultdb::kHistoryUndoCheckOut, washer), 1);
    EXPECT_EQ(LatestVersion(washer), 2);
    EXPECT_EQ(callback.resets, (std::vector<std::vector<LONG>>{{3, 0, 3}}));
}

// Each question, with each reply: go on does the file, skip leaves it as it
// is, and anything else stops the run with nothing more changed. (The
// mandatory cases come last: their variable stays mandatory.)
TEST_F(UnlockRunTest, EachQuestionAndItsReplies) {
    enum class Setup { kCheckedOutByBob, kCheckedOutInOtherView, kEmptyCopy, kDuplicatedUnique, kMandatoryMissing };
    struct Case {
        const char* name;
        Setup setup;
        LONG command;
        LONG reply;
        LONG kind;
        const char16_t* first;  // of the detail, null: no detail
        const char16_t* second;
        bool done;  // checked in (or restored): the check-out ended
    };
    const Case cases[] = {
        {"other user, yes", Setup::kCheckedOutByBob, kCommandCheckIn, kReplyGoOn, 8, u"Bob", u"PC", true},
        {"other user, no", Setup::kCheckedOutByBob, kCommandCheckIn, kReplySkipFile, 8, u"Bob", u"PC", false},
        {"other user, cancel", Setup::kCheckedOutByBob, kCommandCheckIn, kReplyCancel, 8, u"Bob", u"PC", false},
        {"other view, yes", Setup::kCheckedOutInOtherView, kCommandUndoCheckOut, kReplyGoOn, 5, u"Alice", u"PC", true},
        {"other view, no", Setup::kCheckedOutInOtherView, kCommandUndoCheckOut, kReplySkipFile, 5, u"Alice", u"PC",
         false},
        {"empty copy, yes", Setup::kEmptyCopy, kCommandCheckIn, kReplyGoOn, 3, nullptr, nullptr, true},
        {"empty copy, no", Setup::kEmptyCopy, kCommandCheckIn, kReplySkipFile, 3, nullptr, nullptr, false},
        {"empty copy, unknown reply", Setup::kEmptyCopy, kCommandCheckIn, kReplyUnknownKind, 3, nullptr, nullptr,
         false},
        {"unique, clear", Setup::kDuplicatedUnique, kCommandCheckIn, kReplyClearValue, 1, u"", u"Number", true},
        {"unique, keep", Setup::kDuplicatedUnique, kCommandCheckIn, kReplyGoOn, 1, u"", u"Number", true},
        {"unique, cancel", Setup::kDuplicatedUnique, kCommandCheckIn, kReplyCancel, 1, u"", u"Number", false},
        {"mandatory, ok", Setup::kMandatoryMissing, kCommandCheckIn, kReplyGoOn, 2, u"Default", u"Material", true},
        {"mandatory, cancel", Setup::kMandatoryMissing, kCommandCheckIn, kReplyCancel, 2, u"Default", u"Material",
         false},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string name = u"q" + winapi::ToUtf16(std::to_string(++number)) + u".prt";
        const std::u16string path = u"\\Cad\\" + name;
        const LONG file = AddFileWithContents(vault_.cadFolder, name, {"stored"});
        std::string local = "changed";
        LONG holder = vault_.alice;
        switch (c.setup) {
        case Setup::kCheckedOutByBob:
            holder = vault_.bob;
            Lock(file, vault_.bob);
            break;
        case Setup::kCheckedOutInOtherView:
            Lock(file, vault_.alice, kOtherView);
            break;
        case Setup::kEmptyCopy:
            Lock(file, vault_.alice);
            local.clear();
            break;
        case Setup::kDuplicatedUnique: {
            Lock(file, vault_.alice);
            const LONG number =
                LONG(Scalar("INSERT INTO variables (name, name_key, is_unique) VALUES ('Number', "
                            "'number', 1) ON CONFLICT (name_key) DO UPDATE SET is_unique = 1 "
                            "RETURNING id"));
            Scalar("INSERT INTO variable_values (document_id, version, variable_id, text_value) VALUES (?, 1, ?, ?)",
                   {file, number, u"N-" + name});
            const LONG other = AddFileWithContents(vault_.cadFolder, u"other-" + name, {"other"});
            Scalar("INSERT INTO variable_values (document_id, version, variable_id, text_value) VALUES (?, 1, ?, ?)",
                   {other, number, u"N-" + name});
            break;
        }
        case Setup::kMandatoryMissing:
            Lock(file, vault_.alice);
            Scalar(
                "INSERT INTO variables (name, name_key, is_mandatory) VALUES ('Material', 'material', 1) "
                "ON CONFLICT (name_key) DO NOTHING");
            Scalar("INSERT INTO configurations (document_id, name) VALUES (?, 'Default')", {file});
            break;
        }
        Write(LocalFile(path), local);

        ScriptedCallback callback;
        callback.replies = {c.reply};
        const bool stops = c.reply != kReplyGoOn && c.reply != kReplySkipFile && c.reply != kReplyClearValue;
        EXPECT_EQ(RunCommand(c.command, {{file, 0}}, &callback), stops ? E_OXN_CANCELLED_BY_USER : S_OK);
        if (stops) {
            EXPECT_NE(runError_.find(u"cancelled"), std::u16string::npos) << winapi::ToUtf8(runError_);
        }

        ASSERT_EQ(callback.questions.size(), 1u);
        const ScriptedCallback::Asked& asked = callback.questions[0];
        EXPECT_EQ(asked.kind, c.kind);
        EXPECT_EQ(asked.path, ViewPath(path));
        EXPECT_EQ(asked.hasDetail, c.first != nullptr);
        if (c.first) {
            EXPECT_EQ(asked.detailKind, c.kind);
            EXPECT_EQ(asked.first, c.first);
            EXPECT_EQ(asked.second, c.second);
        }
        EXPECT_EQ(LockHolder(file), c.done ? 0 : holder);
        const bool newVersion = c.done && c.command == kCommandCheckIn && !local.empty();
        EXPECT_EQ(LatestVersion(file), newVersion ? 2 : 1);
        if (c.command == kCommandUndoCheckOut) {
            EXPECT_EQ(Contents(LocalFile(path)), c.done ? "stored" : local);
        }
        if (c.setup == Setup::kDuplicatedUnique && c.done) {
            EXPECT_EQ(Scalar("SELECT COUNT(*) FROM variable_values WHERE document_id = ? AND version = 2", {file}),
                      c.reply == kReplyClearValue ? 0 : 1);
        }
        EXPECT_EQ(callback.resets.size(), stops ? 0u : 1u);
    }
}

// A file that only the item's check-out covers and that stays behind keeps
// the item checked out, so that its changes stay covered.
TEST_F(UnlockRunTest, AFileLeftBehindKeepsItsItemCheckedOut) {
    const ItemAndFile made = AddItemWithFile(u"pin");
    Lock(made.item, vault_.alice);
    Write(LocalFile(made.filePath), "");

    ScriptedCallback callback;
    callback.replies = {kReplySkipFile};
    EXPECT_EQ(RunCommand(kCommandCheckIn, {{made.item, 0}}, &callback), S_OK);
    EXPECT_EQ(LockHolder(made.item), vault_.alice);
    EXPECT_EQ(History(vaultdb::kHistoryCheckIn, made.item), 0);
    EXPECT_EQ(callback.resets, (std::vector<std::vector<LONG>>{{0, 2, 2}}));
}

// A stop from the progress leaves each document done or untouched: the
// documents before it are checked in, the one it came at and those after it
// are as they were - an item keeps its check-out until all its files are in.
TEST_F(UnlockRunTest, AStopMidwayLeavesEachDocumentDoneOrUntouched) {
    struct Case {
        const char* name;
        size_t cancelAtFile;  // item 1, file 1, item 2, file 2
        bool firstDone;
    } const cases[] = {
        {"at the second item", 3, true},
        {"at the first item's file", 2, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string suffix = winapi::ToUtf16(std::to_string(++round));
        const ItemAndFile first = AddItemWithFile(u"first" + suffix), second = AddItemWithFile(u"second" + suffix);
        for (const ItemAndFile& made : {first, second}) {
            Lock(made.item, vault_.alice);
            Write(LocalFile(made.filePath), "changed");
        }
        ScriptedCallback callback;
        callback.cancelAtFile = c.cancelAtFile;
        EXPECT_EQ(RunCommand(kCommandCheckIn, {{first.item, 0}, {second.item, 0}}, &callback), E_OXN_CANCELLED_BY_USER);
        EXPECT_EQ(callback.files.size(), c.cancelAtFile);
        EXPECT_EQ(LatestVersion(first.file), c.firstDone ? 2 : 1);
        EXPECT_EQ(LockHolder(first.item), c.firstDone ? 0 : vault_.alice);
        EXPECT_EQ(LatestVersion(second.file), 1);
        EXPECT_EQ(LockHolder(second.item), vault_.alice);
        EXPECT_TRUE(callback.resets.empty());
    }
}

// A folder stands for the documents below it checked out here; those
// checked out elsewhere are not asked about.
TEST_F(UnlockRunTest, AFolderStandsForWhatIsCheckedOutHereBelowIt) {
    const LONG mine = AddFileWithContents(vault_.cadFolder, u"mine.prt", {"mine"});
    const LONG bobs = AddFileWithContents(vault_.cadFolder, u"bobs.prt", {"bobs"});
    const LONG elsewhere = AddFileWithContents(vault_.cadFolder, u"elsewhere.prt", {"elsewhere"});
    Lock(mine, vault_.alice);
    Lock(bobs, vault_.bob);
    Lock(elsewhere, vault_.alice, kOtherView);

    ScriptedCallback callback;
    EXPECT_EQ(RunCommand(kCommandCheckIn, {{0, vault_.cadFolder}}, &callback), S_OK);
    EXPECT_EQ(LockHolder(mine), 0);
    EXPECT_EQ(LockHolder(bobs), vault_.bob);
    EXPECT_EQ(LockHolder(elsewhere), vault_.alice);
    EXPECT_EQ(callback.files, std::vector<std::u16string>{ViewPath(u"\\Cad\\mine.prt")});
}

// Without a callback nothing is asked: a file checked out elsewhere is left
// as it is, the user's own files are checked in.
TEST_F(UnlockRunTest, ASilentRunLeavesWhatWouldNeedAQuestion) {
    const LONG bobs = AddFileWithContents(vault_.cadFolder, u"bobs.prt", {"bobs"});
    const LONG mine = AddFileWithContents(vault_.cadFolder, u"mine.prt", {"mine"});
    Lock(bobs, vault_.bob);
    Lock(mine, vault_.alice);
    Write(LocalFile(u"\\Cad\\bobs.prt"), "changed");
    Write(LocalFile(u"\\Cad\\mine.prt"), "changed");

    EXPECT_EQ(RunCommand(kCommandCheckIn, {{bobs, 0}, {mine, 0}}, nullptr), S_OK);
    EXPECT_EQ(LockHolder(bobs), vault_.bob);
    EXPECT_EQ(LatestVersion(bobs), 1);
    EXPECT_EQ(LockHolder(mine), 0);
    EXPECT_EQ(LatestVersion(mine), 2);
}

// A local copy that cannot be restored (the vault holds no contents for the
// version) keeps its file checked out, and the run says which; the others
// are done.
TEST_F(UnlockRunTest, AFileThatCannotBeRestoredStaysCheckedOutAndIsNamed) {
    const LONG washer = AddFileWithContents(vault_.cadFolder, u"washer.prt", {"washer"});
    Lock(vault_.bracket, vault_.alice);  // versions without contents
    Lock(washer, vault_.alice);
    Write(LocalFile(u"\\Cad\\bracket.zvkprt"), "my bracket");
    Write(LocalFile(u"\\Cad\\washer.prt"), "my washer");

    ScriptedCallback callback;
    EXPECT_EQ(RunCommand(kCommandUndoCheckOut, {{vault_.bracket, 0}, {washer, 0}}, &callback), E_OXN_LOCK_ERRORS);
    EXPECT_NE(runError_.find(ViewPath(u"\\Cad\\bracket.zvkprt")), std::u16string::npos);
    EXPECT_EQ(LockHolder(vault_.bracket), vault_.alice);
    EXPECT_EQ(Contents(LocalFile(u"\\Cad\\bracket.zvkprt")), "my bracket");
    EXPECT_EQ(LockHolder(washer), 0);
    EXPECT_EQ(Contents(LocalFile(u"\\Cad\\washer.prt")), "washer");
}

// An object the vault does not have stops the run before anything changes.
TEST_F(UnlockRunTest, AnUnknownObjectChangesNothing) {
    const LONG mine = AddFileWithContents(vault_.cadFolder, u"mine.prt", {"mine"});
    Lock(mine, vault_.alice);
    ScriptedCallback callback;
    EXPECT_EQ(RunCommand(kCommandCheckIn, {{mine, 0}, {99999, 0}}, &callback), E_OXN_FILE_NOT_FOUND);
    EXPECT_EQ(RunCommand(kCommandCheckIn, {{mine, 0}, {0, 99999}}, &callback), E_OXN_FOLDER_NOT_FOUND);
    EXPECT_EQ(LockHolder(mine), vault_.alice);
    EXPECT_TRUE(callback.starts.empty());
}

// What the user's rights do not allow is refused, named with the
// catalogue's text, whatever the callback answers: checking in or undoing
// another user's check-out needs the system right 1028, checking in needs
// the right to write the file. Undoing one's own check-out needs neither.
TEST_F(UnlockRunTest, TheRightsRefuseWhatTheUserMayNotDoWhateverTheAnswers) {
    Scalar("DELETE FROM user_system_rights WHERE user_id = ? AND right_value = 1028", {vault_.alice});
    struct Case {
        const char* name;
        bool mayWrite;  // Alice's rights on the file: all, or none
        bool bobs;      // checked out by Bob, else by Alice here
        LONG command;
        bool done;
    };
    const Case cases[] = {
        {"own check-in, no rights", false, false, kCommandCheckIn, false},
        {"Bob's check-in, no rights", false, true, kCommandCheckIn, false},
        {"Bob's check-in, may write", true, true, kCommandCheckIn, false},
        {"Bob's undo, no rights", false, true, kCommandUndoCheckOut, false},
        {"Bob's undo, may write", true, true, kCommandUndoCheckOut, false},
        {"own undo, no rights", false, false, kCommandUndoCheckOut, true},
        {"own check-in, may write", true, false, kCommandCheckIn, true},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string name = u"r" + winapi::ToUtf16(std::to_string(++number)) + u".prt";
        const std::u16string path = u"\\Cad\\" + name;
        const LONG file = AddFileWithContents(vault_.cadFolder, name, {"stored"});
        Scalar("INSERT INTO object_rights (user_id, object_type, object_id, rights) VALUES (?, 6, ?, ?)",
               {vault_.alice, file, c.mayWrite ? static_cast<int32_t>(BellquistLib::kAllUserRights) : 0});
        const LONG holder = c.bobs ? vault_.bob : vault_.alice;
        Lock(file, holder);
        Write(LocalFile(path), "changed");

        ScriptedCallback callback;
        callback.replies = {kReplyGoOn};
        const HRESULT hr = RunCommand(c.command, {{file, 0}}, &callback);
        if (c.done) {
            EXPECT_EQ(hr, S_OK) << winapi::ToUtf8(runError_);
            EXPECT_EQ(LockHolder(file), 0);
            continue;
        }
        EXPECT_EQ(hr, E_OXN_PERMISSION_DENIED);
        EXPECT_NE(runError_.find(ViewPath(path) + u": " + ErrorText(E_OXN_PERMISSION_DENIED)), std::u16string::npos)
            << winapi::ToUtf8(runError_);
        EXPECT_TRUE(callback.questions.empty()) << "a refusal is not asked about";
        EXPECT_EQ(LockHolder(file), holder);
        EXPECT_EQ(LatestVersion(file), 1);
        EXPECT_EQ(Contents(LocalFile(path)), "changed");
    }
}

// Two check-ins of one check-out at once, each on its own connection with
// the plan it read before the other ran: one stores the edit as one new
// version and ends the check-out; the other stores nothing and says that the
// check-out was ended meanwhile - not that the files stay checked out.
TEST_F(UnlockRunTest, OfTwoCheckInsAtOnceOneStoresTheEditAndTheOtherIsToldTruly) {
    std::unique_ptr<vaultdb::Database> second;
    ASSERT_EQ(vaultdb::OpenVaultDatabase(vault_.db->File(), vaultdb::OpenMode::OpenExisting, second), S_OK);
    const UnlockWorker worker{vault_.alice, winapi::GuidToString(kViewGuid), u"C:\\Views\\Demo"};
    struct Case {
        const char* name;
        bool item;  // the item's check-out covers the file, else the file's own
    };
    for (const Case c : {Case{"item", true}, Case{"file", false}}) {
        SCOPED_TRACE(c.name);
        const ItemAndFile made = AddItemWithFile(winapi::ToUtf16(std::string("race-") + c.name));
        const LONG checkedOut = c.item ? made.item : made.file;
        Lock(checkedOut, vault_.alice);
        Write(LocalFile(made.filePath), "edited once");
        const std::vector<UnlockTarget> targets{{checkedOut, 0}};
        const std::vector<PlannedGroup> firstPlan = ReadUnlockPlan(*vault_.db, worker, targets);
        const std::vector<PlannedGroup> secondPlan = ReadUnlockPlan(*second, worker, targets);

        const std::u16string comment;  // the run keeps a reference
        UnlockRun first(*vault_.db, worker, false, comment, nullptr);
        EXPECT_EQ(com::Boundary([&] { return first.Run(firstPlan); }), S_OK);
        UnlockRun late(*second, worker, false, comment, nullptr);
        EXPECT_EQ(com::Boundary([&] { return late.Run(secondPlan); }), E_OXN_LOCK_ERRORS);
        const std::u16string told = com_testing::TakePendingDescription();

        EXPECT_EQ(LatestVersion(made.file), 2) << "one edit, one version";
        EXPECT_EQ(Stored(made.file, 2), "edited once");
        EXPECT_EQ(LockHolder(checkedOut), 0);
        EXPECT_EQ(History(vaultdb::kHistoryCheckIn, checkedOut), 1);
        EXPECT_EQ(late.Changed(), 0);
        EXPECT_EQ(told.find(u"stay checked out"), std::u16string::npos) << winapi::ToUtf8(told);
        const std::u16string named = c.item ? ItemPath(u"race-item") : ViewPath(made.filePath);
        EXPECT_NE(told.find(u"ended meanwhile"), std::u16string::npos) << winapi::ToUtf8(told);
        EXPECT_NE(told.find(named), std::u16string::npos) << winapi::ToUtf8(told);
    }
}

// The plan is read while another connection holds the write lock (a
// check-out of the same view under way): it is read at once from the last
// committed state rather than after the writer ends; the run checks the locks
// again under its own write lock.
TEST_F(UnlockRunTest, ThePlanIsReadFromTheCommittedStateWhileAnotherConnectionWrites) {
    std::unique_ptr<vaultdb::Database> reading;
    ASSERT_EQ(vaultdb::OpenVaultDatabase(vault_.db->File(), vaultdb::OpenMode::OpenExisting, reading), S_OK);
    const UnlockWorker worker{vault_.alice, winapi::GuidToString(kViewGuid), u"C:\\Views\\Demo"};
    const ItemAndFile made = AddItemWithFile(u"held");
    auto itemLock = [&] {
        const std::vector<PlannedGroup> plan = ReadUnlockPlan(*reading, worker, {{made.item, 0}});
        return plan.size() == 1 ? plan[0].head.lock : brevanne::LockPlace::kNone;
    };
    vaultdb::Transaction writing(*vault_.db);
    ASSERT_EQ(writing.Begin(), S_OK);
    Lock(made.item, vault_.alice);
    EXPECT_EQ(itemLock(), brevanne::LockPlace::kNone) << "the check-out is not committed yet";
    ASSERT_EQ(writing.Commit(), S_OK);
    EXPECT_EQ(itemLock(), brevanne::LockPlace::kHere);
}

// A local copy replaced by a symbolic link to a file outside the view, or
// lying in a folder of the view replaced by one, is never read: the file
// stays checked out and is named with the catalogue's text.
TEST_F(UnlockRunTest, ACopyReachedThroughASymbolicLinkIsRefused) {
    namespace fs = std::filesystem;
    const fs::path outside = LocalFile(u"").parent_path() / "private";
    fs::create_directories(outside);
    std::ofstream(outside / "secret.prt", std::ios::binary) << "private bytes";
    struct Case {
        const char* name;
        bool folderLinked;  // the file's folder is the link, else the file
    };
    for (const Case c : {Case{"file", false}, Case{"folder", true}}) {
        SCOPED_TRACE(c.name);
        const std::u16string folderName = winapi::ToUtf16(std::string("Links-") + c.name);
        const LONG folder =
            LONG(Scalar("INSERT INTO folders (parent_id, name, vault_path, path_key) VALUES (?, ?, ?, ?) RETURNING id",
                        {vaultdb::kRootFolderId, folderName, u"\\" + folderName + u"\\",
                         vaultdb::FoldKey(u"\\" + folderName + u"\\")}));
        const LONG file = AddFileWithContents(folder, u"secret.prt", {"stored"});
        Lock(file, vault_.alice);
        const fs::path local = LocalFile(u"\\" + folderName + u"\\secret.prt");
        if (c.folderLinked) {
            fs::create_directories(local.parent_path().parent_path());
            fs::create_directory_symlink(outside, local.parent_path());
        } else {
            fs::create_directories(local.parent_path());
            fs::create_symlink(outside / "secret.prt", local);
        }

        ScriptedCallback callback;
        EXPECT_EQ(RunCommand(kCommandCheckIn, {{file, 0}}, &callback), E_OXN_LOCK_ERRORS);
        EXPECT_NE(runError_.find(ErrorText(E_FVC_CANT_OPEN_LOCAL_FILE)), std::u16string::npos)
            << winapi::ToUtf8(runError_);
        EXPECT_EQ(LatestVersion(file), 1);
        EXPECT_EQ(Stored(file, 1), "stored");
        EXPECT_EQ(LockHolder(file), vault_.alice);
        EXPECT_TRUE(callback.questions.empty());
    }
}

// A checked-out copy its user may not read (mode 0000) is not taken for one
// of an unknown format: the question names the system's reason, and the
// file stays as it is when the user leaves it.
TEST_F(UnlockRunTest, ACopyThatCannotBeReadIsAskedAboutWithTheSystemsReason) {
    const std::u16string path = u"\\Cad\\sealed.prt";
    const LONG file = AddFileWithContents(vault_.cadFolder, u"sealed.prt", {"stored"});
    Lock(file, vault_.alice);
    Write(LocalFile(path), "changed");
    ASSERT_EQ(::chmod(LocalFile(path).c_str(), 0), 0);

    ScriptedCallback callback;
    callback.replies = {kReplySkipFile};
    {
        testsupport::WithoutReadOverride unprivileged;
        // The premise: this thread cannot open the copy.
        const int probe = ::open(LocalFile(path).c_str(), O_RDONLY | O_CLOEXEC);
        const int error = errno;
        if (probe >= 0) ::close(probe);
        ASSERT_EQ(probe, -1);
        ASSERT_EQ(error, EACCES);
        EXPECT_EQ(RunCommand(kCommandCheckIn, {{file, 0}}, &callback), S_OK) << winapi::ToUtf8(runError_);
    }
    ::chmod(LocalFile(path).c_str(), 0600);

    ASSERT_EQ(callback.questions.size(), 1u);
    const ScriptedCallback::Asked& asked = callback.questions[0];
    EXPECT_EQ(asked.kind, kQuestionUnknownFormat);
    EXPECT_EQ(asked.path, ViewPath(path));
    ASSERT_TRUE(asked.hasDetail);
    EXPECT_EQ(asked.detailKind, kQuestionUnknownFormat);
    EXPECT_EQ(asked.first, ErrorText(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)));
    EXPECT_EQ(asked.first, u"Access is denied.");
    EXPECT_EQ(asked.second, u"");
    EXPECT_EQ(LockHolder(file), vault_.alice);
    EXPECT_EQ(LatestVersion(file), 1);
}

// A failure of the vault database reaches the caller with the database's
// own text.
TEST_F(UnlockRunTest, AFailingDatabaseKeepsItsOwnText) {
    const LONG mine = AddFileWithContents(vault_.cadFolder, u"kept.prt", {"kept"});
    Lock(mine, vault_.alice);
    Scalar("CREATE TRIGGER keep_locks BEFORE DELETE ON locks BEGIN SELECT RAISE(ABORT, 'locks are kept here'); END");

    ScriptedCallback callback;
    EXPECT_TRUE(FAILED(RunCommand(kCommandCheckIn, {{mine, 0}}, &callback)));
    EXPECT_NE(runError_.find(u"locks are kept here"), std::u16string::npos) << winapi::ToUtf8(runError_);
    EXPECT_EQ(LockHolder(mine), vault_.alice);
}

// The link changes of a checked-in item reach the vault's links with the end
// of its check-out: a dynamic link moved from one file to another, a new
// file and a new sub-item linked, a removed link gone. An undo writes none.
TEST_F(UnlockRunTest, CheckInWritesTheItemsLinkChangesWithItsCheckIn) {
    const ItemAndFile made = AddItemWithFile(u"frame");
    const LONG drawing = AddFileWithContents(vault_.cadFolder, u"frame.drw", {"drawing 1"});
    const LONG note = AddFileWithContents(vault_.cadFolder, u"frame.txt", {"note 1", "note 2"});
    const LONG old = AddFileWithContents(vault_.cadFolder, u"frame-old.drw", {"old 1"});
    const LONG sub = AddItem(vault_.partsFolder, u"screw");
    Link(made.item, vaultdb::kObjectFile, drawing, vaultdb::kLinkStatic);
    Link(made.item, vaultdb::kObjectFile, old, vaultdb::kLinkStatic);
    const std::vector<UnlockLinkChange> changes = {
        {made.item, vaultdb::kObjectFile, made.file, -1, vaultdb::kLinkStatic, vaultdb::kLinkOpSwitch},
        {made.item, vaultdb::kObjectFile, drawing, -1, vaultdb::kLinkDynamic, vaultdb::kLinkOpSwitch},
        {made.item, vaultdb::kObjectFile, note, -1, vaultdb::kLinkStatic, vaultdb::kLinkOpNew},
        {made.item, vaultdb::kObjectItem, sub, -1, vaultdb::kLinkBom, vaultdb::kLinkOpNew},
        {made.item, vaultdb::kObjectFile, old, -1, vaultdb::kLinkStatic, vaultdb::kLinkOpRemove},
        // Another item's change is not this item's.
        {sub, vaultdb::kObjectFile, note, -1, vaultdb::kLinkStatic, vaultdb::kLinkOpNew},
    };
    auto linkType = [&](LONG childType, LONG child) {
        return Scalar(
            "SELECT COALESCE(MAX(link_type), 0) FROM links WHERE parent_id = ? AND child_type = ? AND "
            "child_id = ?",
            {made.item, childType, child});
    };

    Lock(made.item, vault_.alice);
    ScriptedCallback undoCallback;
    EXPECT_EQ(RunCommand(kCommandUndoCheckOut, {{made.item, 0}}, &undoCallback, nullptr, changes), S_OK);
    EXPECT_EQ(linkType(vaultdb::kObjectFile, note), 0);
    EXPECT_EQ(linkType(vaultdb::kObjectFile, old), vaultdb::kLinkStatic);

    Lock(made.item, vault_.alice);
    ScriptedCallback callback;
    EXPECT_EQ(RunCommand(kCommandCheckIn, {{made.item, 0}}, &callback, nullptr, changes), S_OK);
    EXPECT_EQ(LockHolder(made.item), 0);
    EXPECT_EQ(linkType(vaultdb::kObjectFile, made.file), vaultdb::kLinkStatic);
    EXPECT_EQ(linkType(vaultdb::kObjectFile, drawing), vaultdb::kLinkDynamic);
    EXPECT_EQ(linkType(vaultdb::kObjectFile, note), vaultdb::kLinkStatic);
    EXPECT_EQ(linkType(vaultdb::kObjectItem, sub), vaultdb::kLinkBom);
    EXPECT_EQ(linkType(vaultdb::kObjectFile, old), 0);
    EXPECT_EQ(Scalar("SELECT attached_version FROM links WHERE parent_id = ? AND child_id = ?", {made.item, note}), 2);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM links WHERE parent_id = ?", {made.item}), 4);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM links WHERE parent_id = ?", {sub}), 0);
}

// A change the vault cannot take leaves the item whole: none of its link
// changes is written, it stays checked out and is named with the reason.
TEST_F(UnlockRunTest, ALinkChangeTheVaultCannotTakeLeavesTheItemCheckedOutAndItsLinksAsTheyWere) {
    struct Case {
        const char* what;
        LONG childType;
        LONG child;  // 0: the item's own file; -1: a second file
        LONG linkType;
        LONG operation;
        const char16_t* reason;
    };
    const Case cases[] = {
        {"a file the vault no longer has", vaultdb::kObjectFile, 99999, vaultdb::kLinkStatic, vaultdb::kLinkOpNew,
         u"no longer has"},
        {"a second dynamic link", vaultdb::kObjectFile, -1, vaultdb::kLinkDynamic, vaultdb::kLinkOpNew, nullptr},
        {"an item linked as a file", vaultdb::kObjectItem, 0, vaultdb::kLinkStatic, vaultdb::kLinkOpNew, nullptr},
        {"an operation a link cannot have", vaultdb::kObjectFile, -1, vaultdb::kLinkStatic, vaultdb::kLinkOpDelete,
         nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string name = u"bracket" + winapi::ToUtf16(std::to_string(++n));
        const ItemAndFile made = AddItemWithFile(name);
        const LONG second = AddFileWithContents(vault_.cadFolder, name + u".drw", {"drawing 1"});
        Link(made.item, vaultdb::kObjectFile, second, vaultdb::kLinkStatic);
        Lock(made.item, vault_.alice);
        const LONG child = c.child == 0 ? made.file : c.child == -1 ? second : c.child;
        const std::vector<UnlockLinkChange> changes = {
            // Written first, rolled back with the rest.
            {made.item, vaultdb::kObjectFile, second, -1, vaultdb::kLinkStatic, vaultdb::kLinkOpRemove},
            {made.item, c.childType, child, -1, c.linkType, c.operation},
        };

        ScriptedCallback callback;
        EXPECT_EQ(RunCommand(kCommandCheckIn, {{made.item, 0}}, &callback, nullptr, changes), E_OXN_LOCK_ERRORS);
        EXPECT_NE(runError_.find(ItemPath(name)), std::u16string::npos) << winapi::ToUtf8(runError_);
        if (c.reason) {
            EXPECT_NE(runError_.find(c.reason), std::u16string::npos) << winapi::ToUtf8(runError_);
        }
        EXPECT_EQ(LockHolder(made.item), vault_.alice);
        EXPECT_EQ(History(vaultdb::kHistoryCheckIn, made.item), 0);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM links WHERE parent_id = ?", {made.item}), 2);
        EXPECT_EQ(Scalar("SELECT link_type FROM links WHERE parent_id = ? AND child_id = ?", {made.item, made.file}),
                  vaultdb::kLinkDynamic);
    }
}

}  // namespace
}  // namespace brevanne_test
