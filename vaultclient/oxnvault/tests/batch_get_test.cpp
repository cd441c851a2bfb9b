// The batch get against a real vault database and archive: files land in the
// view folder at the asked version with the stored time, a check-out locks
// for this user, view and computer, files locked elsewhere are refused, and a
// cancel leaves every file either got or untouched.
#include "get_op_callback_base.h"

#include "com/ccom_bstr.h"
#include "com/ccom_ptr.h"
#include "com/record_info.h"
#include "com/safearray.h"
#include "com/variant.h"
#include "common/error_codes.h"
#include "oxnvault/ids.h"
#include "oxnvault/interfaces.h"
#include "oxnvault/selection.h"
#include "oxnvault/type_library.h"
#include "oxnvault/vault_object.h"
#include "tavrosk/feedback_interfaces.h"
#include "ui/message_box.h"
#include "ui_testing/scripted_prompter.h"
#include "ui_testing/ui_test.h"
#include "vaultadmin/user_admin.h"
#include "vaultdb/archive.h"
#include "vaultdb/database.h"
#include "vaultdb/schema.h"
#include "vaultdb/statement.h"
#include "vaultdb/transaction.h"
#include "winapi/guid_text.h"
#include "winapi/save_file.h"
#include "testsupport/child_process.h"
#include "winapi/text.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace OxnVaultLib;
namespace fs = std::filesystem;

constexpr GUID kViewGuid = com::MakeGuid("6A1B7C00-1111-4222-8333-944455556666");
constexpr double kTime1 = 46000.25;  // automation DATEs, UTC, whole seconds
constexpr double kTime2 = 46001.5;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Seconds since the Unix epoch of an automation DATE.
long long UnixSeconds(double date) { return static_cast<long long>(std::floor((date - 25569.0) * 86400.0 + 1e-4)); }

long long FileSeconds(const fs::path& file) {
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0) << file;
    return status.st_mtim.tv_sec;
}

struct Entry {
    std::u16string path;
    LONG fileId;
    LONG folderId;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> ReadList(IOxnBatchGet& get, LONG kind) {
    CComPtr<IOxnResultList> list;
    EXPECT_EQ(get.GetResultList(kind, &list), S_OK);
    std::vector<Entry> entries;
    CComPtr<IOxnListPosition> position;
    EXPECT_EQ(list->GetFirstPosition(&position), S_OK);
    VARIANT_BOOL atEnd = VARIANT_FALSE;
    while (SUCCEEDED(position->IsAtEnd(&atEnd)) && atEnd == VARIANT_FALSE) {
        BSTR path = nullptr;
        Entry entry{};
        EXPECT_EQ(list->GetNext(position, &path, &entry.fileId, &entry.folderId), S_OK);
        entry.path = path ? std::u16string(path) : std::u16string();
        SysFreeString(path);
        entries.push_back(entry);
    }
    return entries;
}

// A get-operation callback that records the steps and answers "stop" at the
// step given.
class StoppingCallback : public oxnvault_testing::GetOpCallbackBase {
public:
    explicit StoppingCallback(LONG stopAtStep) : stopAtStep_(stopAtStep) {}
    HRESULT STDMETHODCALLTYPE BeginPhase(LONG, LONG value) override {
        began_ = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Step(LONG, BSTR, LONG value, VARIANT_BOOL* goOn) override {
        steps_.push_back(value);
        *goOn = value == stopAtStep_ ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE FileMessage(LONG fileId, BSTR, HRESULT result, BSTR, VARIANT_BOOL* goOn) override {
        messages_.emplace_back(fileId, result);
        *goOn = VARIANT_TRUE;
        return S_OK;
    }

    LONG began_ = -1;
    std::vector<LONG> steps_;
    std::vector<std::pair<LONG, HRESULT>> messages_;

private:
    LONG stopAtStep_;
};

// A callback that asks whether to replace a checked-out file
// (TavroskClientLib::IConfirmReplace): records the paths and gives one answer.
class ConfirmingCallback : public StoppingCallback, public TavroskClientLib::IConfirmReplace {
public:
    enum Answer { kYes, kNo, kCancel };
    explicit ConfirmingCallback(Answer answer) : StoppingCallback(-1), answer_(answer) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out && iid == TavroskClientLib::IConfirmReplace::kIid) {
            *out = static_cast<TavroskClientLib::IConfirmReplace*>(this);
            AddRef();
            return S_OK;
        }
        return StoppingCallback::QueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return StoppingCallback::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return StoppingCallback::Release(); }
    HRESULT STDMETHODCALLTYPE ConfirmReplace(BSTR path, VARIANT_BOOL* replace) override {
        asked_.emplace_back(path ? path : u"");
        if (answer_ == kCancel) return S_FALSE;
        *replace = answer_ == kYes ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    std::vector<std::u16string> asked_;

private:
    Answer answer_;
};

class BatchGetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui_testing::EnsureApplication();
        char pattern[] = "/tmp/oxnvault-get-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        databaseFile_ = root_ / "demo.vault";
        view_ = root_ / "view";
        ASSERT_EQ(vaultdb::OpenVaultDatabase(databaseFile_, vaultdb::OpenMode::CreateNew, db_), S_OK);
        alice_ = vaultadmin::AddUser(*db_, u"alice", u"pw-alice", {});
        bob_ = vaultadmin::AddUser(*db_, u"bob", u"pw-bob", {});

        vaultdb::Transaction transaction(*db_);
        ASSERT_EQ(transaction.Begin(), S_OK);
        parts_ = Insert(
            "INSERT INTO folders (parent_id, name, vault_path, path_key) VALUES "
            "(1, 'Parts', '\\Parts\\', '\\parts\\') RETURNING id");
        bolts_ = Insert(
            "INSERT INTO folders (parent_id, name, vault_path, path_key) VALUES "
            "(" +
            std::to_string(parts_) + ", 'Bolts', '\\Parts\\Bolts\\', '\\parts\\bolts\\') RETURNING id");
        plate_ = AddFile(parts_, "plate.prt", {{kTime1, "plate v1"}, {kTime2, "plate v2"}});
        bolt_ = AddFile(bolts_, "bolt.prt", {{kTime1, "bolt v1"}});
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

    LONG AddFile(LONG folder, const std::string& name, const std::vector<std::pair<double, std::string>>& versions) {
        const LONG id = Insert("INSERT INTO documents (folder_id, name, name_key, doc_type, latest_version) VALUES (" +
                               std::to_string(folder) + ", '" + name + "', '" + name + "', 6, " +
                               std::to_string(versions.size()) + ") RETURNING id");
        for (size_t i = 0; i < versions.size(); ++i) {
            vaultdb::NewDocumentVersion version;
            version.documentId = id;
            version.version = static_cast<int32_t>(i + 1);
            version.modifiedUtc = versions[i].first;
            version.userId = alice_;
            EXPECT_EQ(
                vaultdb::StoreDocumentVersion(*db_, version, versions[i].second.data(), versions[i].second.size()),
                S_OK);
        }
        return id;
    }

    // A folder or file row whose names are taken as they stand, as a hostile
    // vault database may hold them.
    LONG AddRawFolder(const std::u16string& vaultPath) {
        std::unique_ptr<vaultdb::Statement> statement;
        EXPECT_EQ(db_->Prepare("INSERT INTO folders (parent_id, name, vault_path, path_key) VALUES (1, ?1, ?2, ?3) "
                               "RETURNING id",
                               statement),
                  S_OK);
        statement->BindText(1, u"x");
        statement->BindText(2, vaultPath.c_str());
        statement->BindText(3, vaultdb::FoldKey(vaultPath).c_str());
        EXPECT_EQ(statement->Step(), S_OK) << db_->LastErrorText();
        return statement->ColumnInt32(0);
    }
    LONG AddRawFile(LONG folder, const std::u16string& name, const std::string& contents) {
        std::unique_ptr<vaultdb::Statement> statement;
        EXPECT_EQ(db_->Prepare("INSERT INTO documents (folder_id, name, name_key, doc_type, latest_version) VALUES "
                               "(?1, ?2, ?3, 6, 1) RETURNING id",
                               statement),
                  S_OK);
        statement->BindInt32(1, folder);
        statement->BindText(2, name.c_str());
        statement->BindText(3, vaultdb::FoldKey(name).c_str());
        EXPECT_EQ(statement->Step(), S_OK) << db_->LastErrorText();
        const LONG id = statement->ColumnInt32(0);
        vaultdb::NewDocumentVersion version;
        version.documentId = id;
        version.version = 1;
        version.modifiedUtc = kTime1;
        version.userId = alice_;
        EXPECT_EQ(vaultdb::StoreDocumentVersion(*db_, version, contents.data(), contents.size()), S_OK);
        return id;
    }

    // An item in \Parts\ that links to `file`, checked out by `user` in this
    // view when `user` is not 0.
    LONG AddItemOver(LONG file, LONG user) {
        const LONG item =
            Insert("INSERT INTO documents (folder_id, name, name_key, doc_type, latest_version) VALUES (" +
                   std::to_string(parts_) + ", 'ITM-7.<item>', 'itm-7.<item>', 4, 1) RETURNING id");
        Run("INSERT INTO document_versions (document_id, version, modified_utc, user_id) VALUES (" +
            std::to_string(item) + ", 1, 46000, " + std::to_string(alice_) + ")");
        Run("INSERT INTO links (parent_id, child_type, child_id, link_type, attached_version) VALUES (" +
            std::to_string(item) + ", 6, " + std::to_string(file) + ", 2, 1)");
        if (user != 0)
            Run("INSERT INTO locks (document_id, user_id, view_guid, computer, locked_path) VALUES (" +
                std::to_string(item) + ", " + std::to_string(user) + ", '" +
                winapi::ToUtf8(winapi::GuidToString(kViewGuid)) + "', 'WS-7', 'x')");
        return item;
    }

    // Runs a get of `records` with the tree flags `flags`; the callback's
    // messages.
    std::vector<std::pair<LONG, HRESULT>> GetAs(const std::u16string& user, const std::u16string& password,
                                                std::vector<OxnSelection> records, LONG flags,
                                                HRESULT expected = S_OK) {
        CComPtr<IOxnVault11> vault = OpenVault(user, password);
        CComPtr<IOxnBatchGet> get = NewGet(*vault);
        EXPECT_EQ(Select(*vault, *get, std::move(records)), S_OK);
        EXPECT_EQ(get->BuildTree(0, flags), S_OK);
        StoppingCallback callback(-1);
        EXPECT_EQ(get->Run(0, &callback), expected);
        return callback.messages_;
    }

    CComPtr<IOxnVault11> OpenVault(const std::u16string& user = u"alice",
                                   const std::u16string& password = u"pw-alice") {
        oxnvault::VaultObjectLogin login;
        login.databaseFile = databaseFile_;
        login.userName = user;
        login.password = password;
        login.viewGuid = kViewGuid;
        login.viewPath = winapi::ToUtf16(view_.string());
        login.computer = u"WS-7";
        CComPtr<IOxnVault11> vault;
        EXPECT_EQ(oxnvault::OpenVaultObject(login, &vault), S_OK);
        return vault;
    }

    CComPtr<IOxnBatchGet> NewGet(IOxnVault11& vault) {
        CComPtr<IDispatch> utility;
        EXPECT_EQ(vault.CreateUtility(kUtilityBatchGet, &utility), S_OK);
        CComQIPtr<IOxnBatchGet> get(utility.GetInterfacePtr());
        EXPECT_TRUE(get);
        return CComPtr<IOxnBatchGet>(get.GetInterfacePtr());
    }

    static HRESULT Select(IOxnVault11& vault, IOxnBatchGet& get, std::vector<OxnSelection> records) {
        OxnVaultLib::RegisterRecords();
        IRecordInfo* info = nullptr;
        EXPECT_EQ(GetRecordInfoFromGuids(LIBID_OxnVaultLib, 5, 23, 9, OxnSelection::kRecordGuid, &info), S_OK);
        SAFEARRAY* array = SafeArrayCreateVectorEx(VT_RECORD, 0, static_cast<ULONG>(records.size()), info);
        info->Release();
        OxnSelection* data = nullptr;
        SafeArrayAccessData(array, reinterpret_cast<void**>(&data));
        for (size_t i = 0; i < records.size(); ++i) data[i] = records[i];
        SafeArrayUnaccessData(array);
        const HRESULT hr = get.AddSelection(&vault, array);
        SafeArrayDestroy(array);
        return hr;
    }

    std::u16string ViewPath(const std::string& relative) const {
        return winapi::ToUtf16(view_.string()) + u"\\" + winapi::ToUtf16(relative);
    }

    // The lock rows as "document:user:view:computer".
    std::vector<std::string> Locks() {
        std::unique_ptr<vaultdb::Statement> rows;
        EXPECT_EQ(
            db_->Prepare("SELECT document_id, user_id, view_guid, computer FROM locks ORDER BY document_id", rows),
            S_OK);
        std::vector<std::string> locks;
        while (rows->Step() == S_OK)
            locks.push_back(std::to_string(rows->ColumnInt32(0)) + ":" + std::to_string(rows->ColumnInt32(1)) + ":" +
                            winapi::ToUtf8(rows->ColumnText(2)) + ":" + winapi::ToUtf8(rows->ColumnText(3)));
        return locks;
    }

    std::string Lock(LONG document, LONG user) const {
        return std::to_string(document) + ":" + std::to_string(user) + ":" +
               winapi::ToUtf8(winapi::GuidToString(kViewGuid)) + ":WS-7";
    }

    fs::path root_;
    fs::path databaseFile_;
    fs::path view_;
    std::unique_ptr<vaultdb::Database> db_;
    LONG alice_ = 0;
    LONG bob_ = 0;
    LONG parts_ = 0;
    LONG bolts_ = 0;
    LONG plate_ = 0;
    LONG bolt_ = 0;
};

TEST_F(BatchGetTest, AFolderBringsEveryFileBelowItAtItsLatestVersionWithItsStoredTime) {
    CComPtr<IOxnVault11> vault = OpenVault();
    CComPtr<IOxnBatchGet> get = NewGet(*vault);
    ASSERT_EQ(Select(*vault, *get, {{0, parts_}}), S_OK);
    ASSERT_EQ(get->BuildTree(0, kTreeGetLatest), S_OK);
    LONG count = 0;
    ASSERT_EQ(get->GetFileCount(&count), S_OK);
    EXPECT_EQ(count, 2);

    ui_testing::ScriptedPrompter prompter;
    ui::ScopedPrompter scope(prompter);
    prompter.AnswerMessageBox(IDOK, [](const ui::MessageBoxQuestion& question) {
        EXPECT_NE(question.text.find(u"Get 2 files"), std::u16string::npos);
        EXPECT_NE(question.text.find(u"\\Parts\\Bolts\\bolt.prt"), std::u16string::npos);
    });
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(get->ShowDialog(0, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);

    StoppingCallback callback(-1);
    ASSERT_EQ(get->Run(0, &callback), S_OK);
    EXPECT_EQ(callback.began_, 2);
    EXPECT_EQ(callback.steps_, (std::vector<LONG>{0, 1}));
    EXPECT_EQ(ReadText(view_ / "Parts/plate.prt"), "plate v2");
    EXPECT_EQ(ReadText(view_ / "Parts/Bolts/bolt.prt"), "bolt v1");
    EXPECT_EQ(FileSeconds(view_ / "Parts/plate.prt"), UnixSeconds(kTime2));
    EXPECT_EQ(FileSeconds(view_ / "Parts/Bolts/bolt.prt"), UnixSeconds(kTime1));
    EXPECT_EQ(ReadList(*get, kListDone), (std::vector<Entry>{{ViewPath("Parts\\plate.prt"), plate_, parts_},
                                                             {ViewPath("Parts\\Bolts\\bolt.prt"), bolt_, bolts_}}));
    EXPECT_TRUE(ReadList(*get, kListProblems).empty());
    EXPECT_TRUE(Locks().empty());
    EXPECT_EQ(get->Run(0, nullptr), E_UNEXPECTED) << "a batch runs once";
}

TEST_F(BatchGetTest, AFileVersionReplacesTheLocalCopyWithThatVersionAndItsTime) {
    fs::create_directories(view_ / "Parts");
    std::ofstream(view_ / "Parts/plate.prt") << "local edits";
    CComPtr<IOxnVault11> vault = OpenVault();
    CComPtr<IOxnBatchGet> get = NewGet(*vault);
    VARIANT version;
    VariantInit(&version);
    version.vt = VT_I4;
    version.lVal = 1;
    ASSERT_EQ(get->AddFileVersion(vault, plate_, parts_, version), S_OK);
    ASSERT_EQ(get->BuildTree(0, kTreeGetLatest), S_OK);
    ASSERT_EQ(get->Run(0, nullptr), S_OK);
    EXPECT_EQ(ReadText(view_ / "Parts/plate.prt"), "plate v1");
    EXPECT_EQ(FileSeconds(view_ / "Parts/plate.prt"), UnixSeconds(kTime1));
    // Nothing but the file itself is left in its folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(view_ / "Parts"), fs::directory_iterator()), 1);
}

TEST_F(BatchGetTest, CheckOutLocksForThisUserViewAndComputerAndRefusesAFileLockedByAnotherUser) {
    Run("INSERT INTO locks (document_id, user_id, view_guid, computer, locked_path) VALUES (" + std::to_string(bolt_) +
        ", " + std::to_string(bob_) + ", '{00000000-0000-0000-0000-000000000001}', 'WS-9', 'x')");
    CComPtr<IOxnVault11> vault = OpenVault();
    CComPtr<IOxnBatchGet> get = NewGet(*vault);
    ASSERT_EQ(Select(*vault, *get, {{plate_, parts_}, {bolt_, bolts_}}), S_OK);
    ASSERT_EQ(get->BuildTree(0, kTreeCheckOut), S_OK);
    StoppingCallback callback(-1);
    ASSERT_EQ(get->Run(0, &callback), S_OK);

    EXPECT_EQ(ReadText(view_ / "Parts/plate.prt"), "plate v2");
    EXPECT_FALSE(fs::exists(view_ / "Parts/Bolts/bolt.prt")) << "a refused file is not taken";
    const std::string bobsLock =
        std::to_string(bolt_) + ":" + std::to_string(bob_) + ":{00000000-0000-0000-0000-000000000001}:WS-9";
    EXPECT_EQ(Locks(), (std::vector<std::string>{Lock(plate_, alice_), bobsLock}));
    EXPECT_EQ(ReadList(*get, kListDone), (std::vector<Entry>{{ViewPath("Parts\\plate.prt"), plate_, parts_}}));
    EXPECT_EQ(ReadList(*get, kListProblems), (std::vector<Entry>{{ViewPath("Parts\\Bolts\\bolt.prt"), bolt_, bolts_}}));
    EXPECT_EQ(callback.messages_, (std::vector<std::pair<LONG, HRESULT>>{{bolt_, E_OXN_LOCKED_BY_ANOTHER_USER}}));

    // A later get latest keeps the checked-out copy: it is done, with a notice.
    std::ofstream(view_ / "Parts/plate.prt") << "work in progress";
    CComPtr<IOxnBatchGet> again = NewGet(*vault);
    ASSERT_EQ(Select(*vault, *again, {{plate_, parts_}}), S_OK);
    ASSERT_EQ(again->BuildTree(0, kTreeGetLatest), S_OK);
    ASSERT_EQ(again->Run(0, nullptr), S_OK);
    EXPECT_EQ(ReadText(view_ / "Parts/plate.prt"), "work in progress");
    EXPECT_EQ(ReadList(*again, kListDone).size(), 1u);
    EXPECT_EQ(ReadList(*again, kListProblems).size(), 1u);
}

// The tree is read while another connection holds the write lock (another
// check-out under way): it is read at once from the last committed state,
// not after the writer ends. Only a check-out's run takes the write lock.
TEST_F(BatchGetTest, TheTreeIsReadFromTheCommittedStateWhileAnotherConnectionWrites) {
    CComPtr<IOxnVault11> vault = OpenVault();
    auto filesInParts = [&] {
        CComPtr<IOxnBatchGet> get = NewGet(*vault);
        EXPECT_EQ(Select(*vault, *get, {{0, parts_}}), S_OK);
        EXPECT_EQ(get->BuildTree(0, kTreeCheckOut), S_OK);
        LONG count = -1;
        EXPECT_EQ(get->GetFileCount(&count), S_OK);
        return count;
    };
    vaultdb::Transaction writing(*db_);
    ASSERT_EQ(writing.Begin(), S_OK);
    Run("UPDATE documents SET deleted = 1 WHERE id = " + std::to_string(bolt_));
    EXPECT_EQ(filesInParts(), 2) << "the deletion is not committed yet";
    ASSERT_EQ(writing.Commit(), S_OK);
    EXPECT_EQ(filesInParts(), 1);
}

TEST_F(BatchGetTest, ACancelledCheckOutStopsBetweenFilesLeavingEachGotAndLockedOrUntouched) {
    CComPtr<IOxnVault11> vault = OpenVault();
    CComPtr<IOxnBatchGet> get = NewGet(*vault);
    ASSERT_EQ(Select(*vault, *get, {{0, parts_}}), S_OK);
    ASSERT_EQ(get->BuildTree(0, kTreeCheckOut), S_OK);
    StoppingCallback callback(1);
    EXPECT_EQ(get->Run(0, &callback), E_OXN_CANCELLED_BY_USER);

    EXPECT_EQ(ReadText(view_ / "Parts/plate.prt"), "plate v2");
    EXPECT_FALSE(fs::exists(view_ / "Parts/Bolts/bolt.prt"));
    EXPECT_EQ(Locks(), (std::vector<std::string>{Lock(plate_, alice_)}));
    EXPECT_EQ(ReadList(*get, kListDone).size(), 1u);
    // No temporary file is left anywhere in the view.
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(view_)) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(BatchGetTest, TheRefreshOfLocalFilesTakesEveryFileWithALocalCopyAndNoOther) {
    fs::create_directories(view_ / "Parts");
    std::ofstream(view_ / "Parts/plate.prt") << "stale";
    CComPtr<IOxnVault11> vault = OpenVault();
    CComPtr<IOxnBatchGet> get = NewGet(*vault);
    ASSERT_EQ(get->BuildTree(0, kTreeRefreshLocal), S_OK);
    LONG count = 0;
    ASSERT_EQ(get->GetFileCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(get->Run(0, nullptr), S_OK);
    EXPECT_EQ(ReadText(view_ / "Parts/plate.prt"), "plate v2");
    EXPECT_FALSE(fs::exists(view_ / "Parts/Bolts/bolt.prt"));
}

TEST_F(BatchGetTest, TheDialogsCancelAndTheVaultsRefusalsAreAnswered) {
    CComPtr<IOxnVault11> vault = OpenVault();
    CComPtr<IOxnBatchGet> get = NewGet(*vault);
    ASSERT_EQ(Select(*vault, *get, {{plate_, parts_}}), S_OK);
    ASSERT_EQ(get->BuildTree(0, kTreeCheckOut), S_OK);
    ui_testing::ScriptedPrompter prompter;
    ui::ScopedPrompter scope(prompter);
    prompter.AnswerMessageBox(IDCANCEL, [](const ui::MessageBoxQuestion& question) {
        EXPECT_EQ(question.caption, u"Check Out");
        EXPECT_NE(question.text.find(u"Check out 1 file"), std::u16string::npos);
    });
    VARIANT_BOOL ok = VARIANT_TRUE;
    ASSERT_EQ(get->ShowDialog(0, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);

    EXPECT_EQ(get->BuildTree(0, 0x1234), E_INVALIDARG);
    CComPtr<IDispatch> utility;
    EXPECT_EQ(vault->CreateUtility(99, &utility), E_INVALIDARG);
    EXPECT_EQ(vault->Reserved20(), E_UNEXPECTED);

    oxnvault::VaultObjectLogin login;
    login.databaseFile = databaseFile_;
    login.userName = u"alice";
    login.password = u"wrong";
    CComPtr<IOxnVault11> refused;
    EXPECT_EQ(oxnvault::OpenVaultObject(login, &refused), E_OXN_LOGIN_FAILED);
    EXPECT_FALSE(refused);
}

TEST_F(BatchGetTest, AnItemBringsTheFilesItLinksToAndACheckOutLocksOnlyTheItem) {
    const LONG item = Insert("INSERT INTO documents (folder_id, name, name_key, doc_type, latest_version) VALUES (" +
                             std::to_string(parts_) + ", 'ITM-1.<item>', 'itm-1.<item>', 4, 1) RETURNING id");
    Run("INSERT INTO document_versions (document_id, version, modified_utc, user_id) VALUES (" + std::to_string(item) +
        ", 1, 46000, " + std::to_string(alice_) + ")");
    Run("INSERT INTO links (parent_id, child_type, child_id, link_type, attached_version) VALUES (" +
        std::to_string(item) + ", 6, " + std::to_string(bolt_) + ", 1, 1)");
    CComPtr<IOxnVault11> vault = OpenVault();
    CComPtr<IOxnBatchGet> get = NewGet(*vault);
    ASSERT_EQ(Select(*vault, *get, {{item, parts_}}), S_OK);
    ASSERT_EQ(get->BuildTree(0, kTreeCheckOut), S_OK);
    LONG count = 0;
    ASSERT_EQ(get->GetFileCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(get->Run(0, nullptr), S_OK);
    EXPECT_EQ(ReadText(view_ / "Parts/Bolts/bolt.prt"), "bolt v1");
    EXPECT_FALSE(fs::exists(view_ / "Parts/ITM-1.<item>")) << "the item's version has no file of its own";
    EXPECT_EQ(Locks(), (std::vector<std::string>{Lock(item, alice_)}));
    EXPECT_EQ(ReadList(*get, kListDone).size(), 2u);
}

TEST_F(BatchGetTest, ACopyThatCannotBePlacedTakesNoLockAndLeavesTheLocalFileAsItWas) {
    fs::create_directories(view_ / "Parts");
    std::ofstream(view_ / "Parts/plate.prt") << "old copy";
    CComPtr<IOxnVault11> vault = OpenVault();
    CComPtr<IOxnBatchGet> get = NewGet(*vault);
    ASSERT_EQ(Select(*vault, *get, {{plate_, parts_}}), S_OK);
    ASSERT_EQ(get->BuildTree(0, kTreeCheckOut), S_OK);
    StoppingCallback callback(-1);
    winapi::SetSaveFaultHook([](winapi::SaveStep step) { return step == winapi::SaveStep::kRename ? ENOSPC : 0; });
    const HRESULT hr = get->Run(0, &callback);
    winapi::SetSaveFaultHook(nullptr);
    ASSERT_EQ(hr, S_OK);

    EXPECT_EQ(ReadText(view_ / "Parts/plate.prt"), "old copy");
    EXPECT_TRUE(Locks().empty());
    EXPECT_TRUE(ReadList(*get, kListDone).empty());
    EXPECT_EQ(ReadList(*get, kListProblems).size(), 1u);
    EXPECT_EQ(callback.messages_,
              (std::vector<std::pair<LONG, HRESULT>>{{plate_, HRESULT_FROM_WIN32(ERROR_DISK_FULL)}}));
    EXPECT_EQ(std::distance(fs::directory_iterator(view_ / "Parts"), fs::directory_iterator()), 1);
}

TEST_F(BatchGetTest, APlainGetWhoseContentsCannotBeFlushedPlacesNoneOfThem) {
    fs::create_directories(view_ / "Parts");
    std::ofstream(view_ / "Parts/plate.prt") << "old copy";
    CComPtr<IOxnVault11> vault = OpenVault();
    CComPtr<IOxnBatchGet> get = NewGet(*vault);
    ASSERT_EQ(Select(*vault, *get, {{0, parts_}}), S_OK);
    ASSERT_EQ(get->BuildTree(0, kTreeGetLatest), S_OK);
    StoppingCallback callback(-1);
    // The copies of a plain get are flushed together, before any is placed.
    winapi::SetSaveFaultHook([](winapi::SaveStep step) { return step == winapi::SaveStep::kFlushData ? EIO : 0; });
    const HRESULT hr = get->Run(0, &callback);
    winapi::SetSaveFaultHook(nullptr);
    ASSERT_EQ(hr, S_OK);

    EXPECT_EQ(ReadText(view_ / "Parts/plate.prt"), "old copy");
    EXPECT_FALSE(fs::exists(view_ / "Parts/Bolts/bolt.prt"));
    EXPECT_TRUE(ReadList(*get, kListDone).empty());
    EXPECT_EQ(ReadList(*get, kListProblems).size(), 2u);
    EXPECT_EQ(callback.messages_.size(), 2u);
    // No temporary file is left beside the targets.
    EXPECT_EQ(std::distance(fs::directory_iterator(view_ / "Parts"), fs::directory_iterator()), 2);  // plate, Bolts
    EXPECT_EQ(std::distance(fs::directory_iterator(view_ / "Parts/Bolts"), fs::directory_iterator()), 0);
}

TEST_F(BatchGetTest, AFileVersionWithoutContentsIsAProblemAndTheOtherFilesAreStillGot) {
    const LONG empty = Insert("INSERT INTO documents (folder_id, name, name_key, doc_type, latest_version) VALUES (" +
                              std::to_string(parts_) + ", 'empty.prt', 'empty.prt', 6, 1) RETURNING id");
    Run("INSERT INTO document_versions (document_id, version, modified_utc, user_id) VALUES (" + std::to_string(empty) +
        ", 1, 46000, " + std::to_string(alice_) + ")");
    CComPtr<IOxnVault11> vault = OpenVault();
    CComPtr<IOxnBatchGet> get = NewGet(*vault);
    ASSERT_EQ(Select(*vault, *get, {{empty, parts_}, {plate_, parts_}}), S_OK);
    ASSERT_EQ(get->BuildTree(0, kTreeGetLatest), S_OK);
    StoppingCallback callback(-1);
    ASSERT_EQ(get->Run(0, &callback), S_OK);
    EXPECT_FALSE(fs::exists(view_ / "Parts/empty.prt"));
    EXPECT_EQ(ReadText(view_ / "Parts/plate.prt"), "plate v2");
    EXPECT_EQ(callback.messages_, (std::vector<std::pair<LONG, HRESULT>>{{empty, E_OXN_FILE_NOT_FOUND}}));
    EXPECT_EQ(ReadList(*get, kListProblems), (std::vector<Entry>{{ViewPath("Parts\\empty.prt"), empty, parts_}}));
}

TEST_F(BatchGetTest, NamesFromTheVaultThatLeaveTheViewFolderAreRefusedAndTheRestIsGot) {
    // Each lands in root_ (beside the view folder) or elsewhere out of the
    // view on a joined path; all carry "hostile" in their names.
    struct Case {
        const char* what;
        std::u16string folderPath;  // empty: \Parts\ as it is
        std::u16string name;
    } const cases[] = {
        {"relative parts in a file name", u"", u"..\\..\\hostile-1.prt"},
        {"relative parts with slashes", u"", u"../../hostile-2.prt"},
        {"a bare dot-dot folder", u"\\..\\", u"hostile-3.prt"},
        {"relative parts in a folder path", u"\\Parts\\..\\..\\hostile-4\\", u"a.prt"},
        {"an absolute file name", u"", u"/tmp/hostile-5.prt"},
        {"an absolute folder path", u"C:\\hostile-6\\", u"a.prt"},
        {"an empty folder in the path", u"\\Parts\\\\hostile-7\\", u"a.prt"},
        {"a control character in a file name", u"", u"hostile\n8.prt"},
        {"a control character in a folder name",
         u"\\hostile\x01"
         u"9\\",
         u"a.prt"},
    };
    std::vector<OxnSelection> records{{plate_, parts_}};
    std::vector<LONG> hostile;
    vaultdb::Transaction transaction(*db_);
    ASSERT_EQ(transaction.Begin(), S_OK);
    for (const Case& c : cases) {
        const LONG folder = c.folderPath.empty() ? parts_ : AddRawFolder(c.folderPath);
        hostile.push_back(AddRawFile(folder, c.name, "hostile contents"));
        records.push_back({hostile.back(), folder});
    }
    ASSERT_EQ(transaction.Commit(), S_OK);
    const auto messages = GetAs(u"alice", u"pw-alice", records, kTreeGetLatest);

    EXPECT_EQ(ReadText(view_ / "Parts/plate.prt"), "plate v2") << "the rest of the batch is got";
    std::vector<std::pair<LONG, HRESULT>> refused;
    for (LONG id : hostile) refused.emplace_back(id, E_OXN_INVALID_NAME);
    EXPECT_EQ(messages, refused);
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
        EXPECT_EQ(entry.path().filename().string().find("hostile"), std::string::npos) << entry.path();
        if (entry.is_regular_file() && !entry.path().string().starts_with(db_->ArchiveFolder().string())) {
            EXPECT_NE(ReadText(entry.path()), "hostile contents") << entry.path();
        }
    }
    EXPECT_FALSE(fs::exists("/tmp/hostile-5.prt"));
}

TEST_F(BatchGetTest, AFileOfAnItemCheckedOutInThisViewKeepsItsEditedCopyOnEveryPath) {
    const LONG item = AddItemOver(bolt_, alice_);
    fs::create_directories(view_ / "Parts/Bolts");
    std::ofstream(view_ / "Parts/Bolts/bolt.prt") << "edited";
    struct Case {
        const char* what;
        const char16_t* user;
        const char16_t* password;
        OxnSelection selected;
        LONG flags;
        std::vector<std::pair<LONG, HRESULT>> messages;
    } const cases[] = {
        {"a get latest of the item",
         u"alice",
         u"pw-alice",
         {item, parts_},
         kTreeGetLatest,
         {{bolt_, E_OXN_FILE_IS_LOCKED}}},
        {"a get latest of the file",
         u"alice",
         u"pw-alice",
         {bolt_, bolts_},
         kTreeGetLatest,
         {{bolt_, E_OXN_FILE_IS_LOCKED}}},
        {"a second check-out of the item",
         u"alice",
         u"pw-alice",
         {item, parts_},
         kTreeCheckOut,
         {{bolt_, E_OXN_FILE_IS_LOCKED}}},
        {"a check-out of the file", u"alice", u"pw-alice", {bolt_, bolts_}, kTreeCheckOut, {}},
        {"another user's refused check-out of the item",
         u"bob",
         u"pw-bob",
         {item, parts_},
         kTreeCheckOut,
         {{item, E_OXN_LOCKED_BY_ANOTHER_USER}, {bolt_, E_OXN_LOCKED_BY_ANOTHER_USER}}},
        {"another user's refused check-out of the file",
         u"bob",
         u"pw-bob",
         {bolt_, bolts_},
         kTreeCheckOut,
         {{bolt_, E_OXN_LOCKED_BY_ANOTHER_USER}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GetAs(c.user, c.password, {c.selected}, c.flags), c.messages);
        EXPECT_EQ(ReadText(view_ / "Parts/Bolts/bolt.prt"), "edited");
        EXPECT_EQ(Locks(), (std::vector<std::string>{Lock(item, alice_)})) << "the file is covered, not locked";
    }
}

// Two vault users in one view folder: the files of an item one of them
// checked out there hold that user's work, which the other's get replaces
// only when asked and answered so.
TEST_F(BatchGetTest, AnotherUsersGetInThisViewKeepsTheEditsOfAnItemCheckedOutHere) {
    // The other user may check in for others (1028): no right lets a get
    // replace another user's work unasked.
    vaultadmin::AddUser(*db_, u"carol", u"pw-carol", {1028});
    vaultdb::Transaction transaction(*db_);
    ASSERT_EQ(transaction.Begin(), S_OK);
    const LONG nut = AddFile(parts_, "nut.prt", {{kTime1, "nut v1"}});
    ASSERT_EQ(transaction.Commit(), S_OK);
    const LONG item = AddItemOver(bolt_, 0);
    for (LONG file : {plate_, nut})
        Run("INSERT INTO links (parent_id, child_type, child_id, link_type, attached_version) VALUES (" +
            std::to_string(item) + ", 6, " + std::to_string(file) + ", 2, 1)");
    const std::vector<fs::path> files{view_ / "Parts/plate.prt", view_ / "Parts/nut.prt",
                                      view_ / "Parts/Bolts/bolt.prt"};
    const std::vector<std::string> latest{"plate v2", "nut v1", "bolt v1"};
    ASSERT_TRUE(GetAs(u"alice", u"pw-alice", {{item, parts_}}, kTreeCheckOut).empty());
    ASSERT_EQ(Locks(), (std::vector<std::string>{Lock(item, alice_)}));
    auto edit = [&] {
        for (const fs::path& file : files) std::ofstream(file, std::ios::trunc) << "alice's edit";
    };
    auto edited = [&] {
        size_t kept = 0;
        for (const fs::path& file : files) kept += ReadText(file) == "alice's edit" ? 1 : 0;
        return kept;
    };

    enum class Feedback { kNone, kNoQuestion, kNo, kYes, kCancel };
    struct Case {
        const char* what;
        Feedback feedback;
        HRESULT result;
        size_t asked;
        size_t kept;
    } const cases[] = {
        {"no callback", Feedback::kNone, S_OK, 0, 3},
        {"a callback that cannot ask", Feedback::kNoQuestion, S_OK, 0, 3},
        {"answered no", Feedback::kNo, S_OK, 3, 3},
        {"answered yes", Feedback::kYes, S_OK, 3, 0},
        {"cancelled", Feedback::kCancel, E_OXN_CANCELLED_BY_USER, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edit();
        CComPtr<IOxnVault11> vault = OpenVault(u"carol", u"pw-carol");
        CComPtr<IOxnBatchGet> get = NewGet(*vault);
        ASSERT_EQ(Select(*vault, *get, {{item, parts_}}), S_OK);
        ASSERT_EQ(get->BuildTree(0, kTreeGetLatest), S_OK);
        ConfirmingCallback confirming(c.feedback == Feedback::kYes  ? ConfirmingCallback::kYes
                                      : c.feedback == Feedback::kNo ? ConfirmingCallback::kNo
                                                                    : ConfirmingCallback::kCancel);
        StoppingCallback plain(-1);
        IOxnGetOpCallback* callback = c.feedback == Feedback::kNone         ? nullptr
                                      : c.feedback == Feedback::kNoQuestion ? static_cast<IOxnGetOpCallback*>(&plain)
                                                                            : &confirming;
        EXPECT_EQ(get->Run(0, callback), c.result);
        EXPECT_EQ(confirming.asked_.size(), c.asked);
        if (!confirming.asked_.empty()) {
            EXPECT_EQ(confirming.asked_.front(), ViewPath("Parts\\Bolts\\bolt.prt"));
        }
        EXPECT_EQ(edited(), c.kept);
        if (c.kept == 0)
            for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(ReadText(files[i]), latest[i]);
        if (c.feedback == Feedback::kNoQuestion) {
            EXPECT_EQ(plain.messages_,
                      (std::vector<std::pair<LONG, HRESULT>>{
                          {bolt_, E_OXN_FILE_IS_LOCKED}, {plate_, E_OXN_FILE_IS_LOCKED}, {nut, E_OXN_FILE_IS_LOCKED}}));
        }
        EXPECT_EQ(Locks(), (std::vector<std::string>{Lock(item, alice_)}));
    }

    // A get whose tree was read before the check-out: the copies it wrote
    // meanwhile are placed only after the check-out is read again, under the
    // vault's write lock, and keep the edits.
    Run("DELETE FROM locks");
    CComPtr<IOxnVault11> vault = OpenVault(u"carol", u"pw-carol");
    CComPtr<IOxnBatchGet> get = NewGet(*vault);
    ASSERT_EQ(Select(*vault, *get, {{item, parts_}}), S_OK);
    ASSERT_EQ(get->BuildTree(0, kTreeGetLatest), S_OK);
    ASSERT_TRUE(GetAs(u"alice", u"pw-alice", {{item, parts_}}, kTreeCheckOut).empty());
    edit();
    StoppingCallback told(-1);
    EXPECT_EQ(get->Run(0, &told), S_OK);
    EXPECT_EQ(told.messages_.size(), 3u);
    EXPECT_EQ(edited(), 3u);
    EXPECT_EQ(ReadList(*get, kListDone).size(), 4u) << "the item and its kept copies are done";
}

// The view folder holds its users' checked-out work: the folders a get makes
// of it are the user's alone, whatever the umask.
TEST_F(BatchGetTest, TheFoldersAGetMakesInTheViewAreTheUsersAloneWhateverTheUmask) {
    const mode_t oldUmask = ::umask(0);
    const std::vector<std::pair<LONG, HRESULT>> messages = GetAs(u"alice", u"pw-alice", {{0, parts_}}, kTreeGetLatest);
    ::umask(oldUmask);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ReadText(view_ / "Parts/Bolts/bolt.prt"), "bolt v1");
    for (const fs::path& folder : {view_, view_ / "Parts", view_ / "Parts/Bolts"}) {
        struct stat status {};
        ASSERT_EQ(::stat(folder.c_str(), &status), 0) << folder;
        EXPECT_EQ(status.st_mode & 07777, 0700u) << folder;
    }
}

TEST_F(BatchGetTest, AnItemCheckedOutElsewhereCoversItsFilesAndAFreeItemDoesNot) {
    // Without a check-out the item covers nothing: the copy is replaced.
    const LONG item = AddItemOver(bolt_, 0);
    fs::create_directories(view_ / "Parts/Bolts");
    std::ofstream(view_ / "Parts/Bolts/bolt.prt") << "stale";
    EXPECT_TRUE(GetAs(u"alice", u"pw-alice", {{item, parts_}}, kTreeGetLatest).empty());
    EXPECT_EQ(ReadText(view_ / "Parts/Bolts/bolt.prt"), "bolt v1");

    // Checked out by alice in another view: her check-out of the file here is
    // refused as for a file she checked out there.
    Run("INSERT INTO locks (document_id, user_id, view_guid, computer, locked_path) VALUES (" + std::to_string(item) +
        ", " + std::to_string(alice_) + ", '{00000000-0000-0000-0000-000000000002}', 'WS-7', 'x')");
    EXPECT_EQ(GetAs(u"alice", u"pw-alice", {{bolt_, bolts_}}, kTreeCheckOut),
              (std::vector<std::pair<LONG, HRESULT>>{{bolt_, E_OXN_LOCKED_IN_OTHER_FOLDER}}));
    EXPECT_EQ(Locks().size(), 1u);
}

TEST_F(BatchGetTest, AGetRefusesToWriteThroughASymlinkedFolderOfTheView) {
    fs::create_directories(view_);
    fs::create_directories(root_ / "outside");
    fs::create_directory_symlink(root_ / "outside", view_ / "Parts");
    const auto messages = GetAs(u"alice", u"pw-alice", {{plate_, parts_}, {bolt_, bolts_}}, kTreeGetLatest);
    EXPECT_EQ(messages, (std::vector<std::pair<LONG, HRESULT>>{{plate_, E_OXN_COULD_NOT_CREATE_LOCAL_FOLDER},
                                                               {bolt_, E_OXN_COULD_NOT_CREATE_LOCAL_FOLDER}}));
    EXPECT_TRUE(fs::is_empty(root_ / "outside"));

    // A check-out through it takes no lock either.
    EXPECT_EQ(GetAs(u"alice", u"pw-alice", {{plate_, parts_}}, kTreeCheckOut),
              (std::vector<std::pair<LONG, HRESULT>>{{plate_, E_OXN_COULD_NOT_CREATE_LOCAL_FOLDER}}));
    EXPECT_TRUE(fs::is_empty(root_ / "outside"));
    EXPECT_TRUE(Locks().empty());
}

// A callback whose calls fail from the step given.
class FailingCallback : public StoppingCallback {
public:
    explicit FailingCallback(LONG failAtStep) : StoppingCallback(-1), failAtStep_(failAtStep) {}
    HRESULT STDMETHODCALLTYPE Step(LONG kind, BSTR text, LONG value, VARIANT_BOOL* goOn) override {
        StoppingCallback::Step(kind, text, value, goOn);
        return value == failAtStep_ ? E_ACCESSDENIED : S_OK;
    }

private:
    LONG failAtStep_;
};

TEST_F(BatchGetTest, AFailedCallbackStopsTheRunAndIsReported) {
    CComPtr<IOxnVault11> vault = OpenVault();
    CComPtr<IOxnBatchGet> get = NewGet(*vault);
    ASSERT_EQ(Select(*vault, *get, {{plate_, parts_}, {bolt_, bolts_}}), S_OK);
    ASSERT_EQ(get->BuildTree(0, kTreeCheckOut), S_OK);
    FailingCallback callback(0);
    EXPECT_EQ(get->Run(0, &callback), E_ACCESSDENIED);
    EXPECT_EQ(callback.steps_, (std::vector<LONG>{0})) << "nothing more is asked of a failed callback";
    EXPECT_FALSE(fs::exists(view_ / "Parts/plate.prt"));
    EXPECT_FALSE(fs::exists(view_ / "Parts/Bolts/bolt.prt"));
    EXPECT_TRUE(Locks().empty());
}

TEST_F(BatchGetTest, ACopyWhoseFolderCannotBeFlushedIsAProblemNotDone) {
    for (const LONG flags : {kTreeGetLatest, kTreeCheckOut}) {
        SCOPED_TRACE(flags);
        CComPtr<IOxnVault11> vault = OpenVault();
        CComPtr<IOxnBatchGet> get = NewGet(*vault);
        ASSERT_EQ(Select(*vault, *get, {{plate_, parts_}}), S_OK);
        ASSERT_EQ(get->BuildTree(0, flags), S_OK);
        StoppingCallback callback(-1);
        winapi::SetSaveFaultHook(
            [](winapi::SaveStep step) { return step == winapi::SaveStep::kFlushFolder ? EIO : 0; });
        const HRESULT hr = get->Run(0, &callback);
        winapi::SetSaveFaultHook(nullptr);
        EXPECT_EQ(hr, S_OK);
        EXPECT_TRUE(ReadList(*get, kListDone).empty());
        EXPECT_EQ(ReadList(*get, kListProblems).size(), 1u);
        EXPECT_EQ(callback.messages_,
                  (std::vector<std::pair<LONG, HRESULT>>{{plate_, HRESULT_FROM_WIN32(ERROR_WRITE_FAULT)}}));
        EXPECT_TRUE(Locks().empty()) << "a copy that may not last takes no lock";
    }
}

TEST_F(BatchGetTest, AGetSweepsTheTemporaryFilesOfAKilledGetAndKeepsALiveOnes) {
    const auto program = testsupport::SiblingProgram("batch_get_child");
    const std::vector<std::string> files{std::to_string(plate_) + ":" + std::to_string(parts_) + ":2",
                                         std::to_string(bolt_) + ":" + std::to_string(bolts_) + ":1"};
    auto arguments = [&](const char* mode) {
        std::vector<std::string> args{databaseFile_.string(), view_.string(), "alice", "pw-alice", mode};
        args.insert(args.end(), files.begin(), files.end());
        return args;
    };
    db_.reset();  // the children open the vault themselves
    {
        testsupport::ChildProcess killed(program, arguments("die"));
        ASSERT_EQ(killed.Wait(), 128 + SIGKILL);
    }
    auto temporaries = [&](const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().find(".save-") != std::string::npos)
                names.push_back(entry.path().filename().string());
        return names;
    };
    ASSERT_EQ(temporaries(view_ / "Parts").size(), 1u) << "the killed get left its copy";
    ASSERT_EQ(temporaries(view_ / "Parts/Bolts").size(), 1u);

    // A save of this process's, still running, is no litter.
    winapi::SaveFile live;
    ASSERT_EQ(live.Create((view_ / "Parts/notes.txt").string()), 0);
    testsupport::ChildProcess next(program, arguments("get"));
    ASSERT_EQ(next.Wait(), 0);

    const std::string liveName = fs::path(live.TemporaryPath()).filename().string();
    EXPECT_EQ(temporaries(view_ / "Parts"), (std::vector<std::string>{liveName}));
    EXPECT_TRUE(temporaries(view_ / "Parts/Bolts").empty());
    EXPECT_EQ(ReadText(view_ / "Parts/plate.prt"), "plate v2");
    EXPECT_EQ(ReadText(view_ / "Parts/Bolts/bolt.prt"), "bolt v1");
}

TEST_F(BatchGetTest, ACheckOutKilledAtAnyStepLeavesNoLockOrALockWithItsCopy) {
    const auto program = testsupport::SiblingProgram("batch_get_child");
    struct Case {
        const char* step;
        bool placed;  // the copies are in place
        bool locked;  // the locks are kept
    } const cases[] = {
        {"rename", false, false},
        {"check-out copies durable", true, false},
        {"check-out locks written", true, false},
        {"check-out committed", true, true},
    };
    db_.reset();  // the children open the vault themselves
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        ASSERT_EQ(vaultdb::OpenVaultDatabase(databaseFile_, vaultdb::OpenMode::OpenExisting, db_), S_OK);
        Run("DELETE FROM locks");
        db_.reset();
        std::error_code ignored;
        fs::remove_all(view_, ignored);
        testsupport::ChildProcess killed(
            program, {databaseFile_.string(), view_.string(), "alice", "pw-alice", std::string("check-out@") + c.step,
                      std::to_string(plate_) + ":" + std::to_string(parts_) + ":2",
                      std::to_string(bolt_) + ":" + std::to_string(bolts_) + ":1"});
        ASSERT_EQ(killed.Wait(), 128 + SIGKILL);

        ASSERT_EQ(vaultdb::OpenVaultDatabase(databaseFile_, vaultdb::OpenMode::OpenExisting, db_), S_OK);
        const std::vector<std::string> locks = Locks();
        db_.reset();
        // The copies are placed (and flushed) before the locks that name
        // them are written, and those are kept only whole.
        const std::vector<std::string> expected =
            c.locked ? std::vector<std::string>{Lock(plate_, alice_), Lock(bolt_, alice_)} : std::vector<std::string>{};
        EXPECT_EQ(locks, expected);
        EXPECT_EQ(fs::exists(view_ / "Parts/plate.prt"), c.placed);
        EXPECT_EQ(fs::exists(view_ / "Parts/Bolts/bolt.prt"), c.placed);
        if (c.placed) {
            EXPECT_EQ(ReadText(view_ / "Parts/plate.prt"), "plate v2");
            EXPECT_EQ(ReadText(view_ / "Parts/Bolts/bolt.prt"), "bolt v1");
        }
    }
}

}  // namespace
