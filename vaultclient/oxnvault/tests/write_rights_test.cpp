// The user's rights on the vault's writes of the vault object: a check-out,
// a change of state and a delete of what the rights table does not let the
// user change are refused with the catalogue's text, whatever the caller
// asks; the same writes elsewhere in the vault go on.
#include "get_op_callback_base.h"
#include "small_vault.h"

#include "batch_change_state.h"
#include "utilities.h"

#include "bellquist/menu_info.h"
#include "com/ccom_bstr.h"
#include "com/ccom_ptr.h"
#include "com_testing/pending_error_info.h"
#include "common/error_catalogue.h"
#include "common/error_codes.h"
#include "oxnvault/deletions.h"
#include "oxnvault/ids.h"
#include "oxnvault/interfaces.h"
#include "ui_testing/ui_test.h"
#include "vaultdb/schema.h"
#include "vennacle/user_rights.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace OxnVaultLib;
using oxnvault_testing::SmallVaultTest;

// Records the problems a get tells with their texts.
class ProblemCallback : public oxnvault_testing::GetOpCallbackBase {
public:
    HRESULT STDMETHODCALLTYPE FileMessage(LONG fileId, BSTR, HRESULT result, BSTR text, VARIANT_BOOL* goOn) override {
        problems.push_back({fileId, result, text ? std::u16string(text) : std::u16string()});
        *goOn = VARIANT_TRUE;
        return S_OK;
    }

    struct Problem {
        LONG fileId;
        HRESULT result;
        std::u16string text;
        bool operator==(const Problem&) const = default;
    };
    std::vector<Problem> problems;
};

class WriteRightsTest : public SmallVaultTest {
protected:
    void SetUp() override {
        ui_testing::EnsureApplication();
        SmallVaultTest::SetUp();
        if (HasFatalFailure()) return;
        // Me may read \Parts\ and what lies below it, and change nothing.
        Exec("INSERT INTO object_rights (user_id, object_type, object_id, rights) VALUES (?, 3, ?, 0)", {me_, parts_});
    }

    int64_t Locks(LONG document) { return Scalar("SELECT COUNT(*) FROM locks WHERE document_id = ?", {document}); }
    int64_t Deleted(LONG document) { return Scalar("SELECT deleted FROM documents WHERE id = ?", {document}); }

    static std::u16string Denied() { return ErrorText(E_OXN_PERMISSION_DENIED); }
};

TEST_F(WriteRightsTest, TheRightsTextIsTheCataloguesOwn) {
    EXPECT_EQ(vennacle::PermissionDeniedText(), u"You do not have permission to perform this operation.");
}

// A check-out of a file the user may not write takes no lock and no copy;
// a file they may write is checked out in the same run.
TEST_F(WriteRightsTest, ACheckOutWithoutTheRightToWriteIsRefused) {
    CComPtr<IDispatch> utility;
    ASSERT_EQ(oxnvault::CreateBatchGet(session_, &utility), S_OK);
    CComQIPtr<IOxnBatchGet> get(utility.GetInterfacePtr());
    ASSERT_TRUE(get);
    VARIANT latest;
    VariantInit(&latest);
    V_VT(&latest) = VT_I4;
    V_I4(&latest) = 1;
    ASSERT_EQ(get->AddFileVersion(nullptr, partA_, parts_, latest), S_OK);
    ASSERT_EQ(get->AddFileVersion(nullptr, otherC_, otherFolder_, latest), S_OK);
    ASSERT_EQ(get->BuildTree(0, kTreeCheckOut), S_OK);
    ProblemCallback callback;
    ASSERT_EQ(get->Run(0, &callback), S_OK);

    EXPECT_EQ(Locks(partA_), 0);
    EXPECT_EQ(Locks(otherC_), 1);
    EXPECT_EQ(callback.problems, (std::vector<ProblemCallback::Problem>{{partA_, E_OXN_PERMISSION_DENIED, Denied()}}));
}

// A change of state that would move a file the user may not write is
// refused whole, also when refused files are to be skipped.
TEST_F(WriteRightsTest, AChangeOfStateWithoutTheRightToWriteIsRefusedWhole) {
    for (const bool skipRefused : {false, true}) {
        SCOPED_TRACE(skipRefused ? "refused files skipped" : "refused files refuse");
        CComPtr<IDispatch> utility;
        ASSERT_EQ(oxnvault::CreateBatchChangeState(session_, &utility), S_OK);
        CComQIPtr<IOxnBatchChangeState2> change(utility.GetInterfacePtr());
        ASSERT_TRUE(change);
        ASSERT_EQ(change->SetOption(oxnvault::kChangeStateSkipRefused, skipRefused ? 1 : 0), S_OK);
        ASSERT_EQ(change->AddFile(partA_, parts_), S_OK);
        ASSERT_EQ(change->AddFile(otherC_, otherFolder_), S_OK);
        CComBSTR submit(u"Submit");
        VARIANT_BOOL found = VARIANT_FALSE;
        ASSERT_EQ(change->SetTransition(submit, &found), S_OK);
        ASSERT_EQ(found, VARIANT_TRUE);

        EXPECT_EQ(change->Run(0, 0), E_OXN_PERMISSION_DENIED);
        const std::u16string description = com_testing::TakePendingDescription();
        EXPECT_EQ(description.rfind(Denied(), 0), 0u) << winapi::ToUtf8(description);
        EXPECT_EQ(StateOf(partA_), working_);
        EXPECT_EQ(StateOf(otherC_), working_);
    }
}

// A delete refuses each document and folder the rights do not let go, and
// keeps the folders that hold them; what may go goes.
TEST_F(WriteRightsTest, ADeleteRefusesWhatTheRightsKeep) {
    using Errors = std::vector<std::pair<std::u16string, HRESULT>>;
    auto run = [&](oxnvault::Deletions& deletions) {
        EXPECT_EQ(deletions.Run(), S_OK);
        Errors errors;
        for (const oxnvault::DeletionError& error : deletions.Errors())
            errors.emplace_back(error.vaultPath, error.reason);
        return errors;
    };

    oxnvault::Deletions nothing(Db(), me_);
    nothing.AddFile(partA_, parts_);
    nothing.AddFolder(bolts_);
    nothing.AddFile(otherC_, otherFolder_);
    EXPECT_EQ(run(nothing), (Errors{{u"\\Parts\\a.prt", E_OXN_PERMISSION_DENIED},
                                    {u"\\Parts\\Bolts\\b.prt", E_OXN_PERMISSION_DENIED},
                                    {u"\\Parts\\Bolts\\", E_OXN_FOLDER_NOT_EMPTY}}));
    EXPECT_EQ(Deleted(partA_), 0);
    EXPECT_EQ(Deleted(boltB_), 0);
    EXPECT_EQ(Deleted(otherC_), 1);

    // Documents may go from \Parts\Bolts\, the folder itself may not.
    Exec("INSERT INTO object_rights (user_id, object_type, object_id, rights) VALUES (?, 3, ?, ?)",
         {me_, bolts_, BellquistLib::UserRight_DeleteDocuments});
    oxnvault::Deletions documentsOnly(Db(), me_);
    documentsOnly.AddFolder(bolts_);
    EXPECT_EQ(run(documentsOnly), (Errors{{u"\\Parts\\Bolts\\", E_OXN_PERMISSION_DENIED}}));
    EXPECT_EQ(Deleted(boltB_), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM folders WHERE id = ?", {bolts_}), 1);
}

}  // namespace
