// The demo vault as a document meets it, for the end-to-end tests of the
// document and the layers above it: a fresh machine with the vault client's
// servers, the vault "Demo" made and seeded with the demo content, one more
// user with the check-in right ("Alice"), a document over the machine's vault
// list attached to the vault by a login typed into the login dialog (as
// Alice unless a derived fixture names another user; unless it asks to
// attach by itself), and helpers that read
// the vault's database and open its folders through the document.
//
// Seeding stores hundreds of archive files, each flushed to disk: a suite
// whose cases only need the seeded vault as it starts seeds it once
// (SeedOncePerSuite in its SetUpTestSuite, DropSuiteSeed in its
// TearDownTestSuite, and the suite named in SHARED_FIXTURE_SUITES). Each of
// its cases still has a machine of its own and starts from the vault as
// seeded (SharedDemoSeed).
#pragma once

#include "explorer_testing/fake_application.h"
#include "explorer_testing/shared_demo_seed.h"
#include "explorer_testing/vault_list_fixture.h"

#include "explorer/data/cache.h"
#include "explorer/data/tree_node.h"
#include "explorer/document/halvaran_doc.h"

#include "com/error_info.h"
#include "pruvane_login_dialog.h"
#include "ui_testing/scripted_prompter.h"
#include "ui_testing/ui_test.h"
#include "vaultadmin/demo_seeding.h"
#include "vaultadmin/user_admin.h"
#include "vaultdb/database.h"
#include "vaultdb/statement.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace explorer_testing {

class DemoDocumentTest : public VaultListTest {
protected:
    static constexpr char16_t kVault[] = u"Demo";
    // A user with the check-in right whom the seeding does not make.
    static constexpr char16_t kAlice[] = u"Alice";
    static constexpr char16_t kAlicePassword[] = u"wonderland";

    // The vault client's servers the document's operations use; a fixture
    // whose commands reach one more names it in `moreServers`.
    explicit DemoDocumentTest(std::vector<const char16_t*> moreServers = {})
        : VaultListTest(WithVaultClient(std::move(moreServers))) {}

    static std::vector<const char16_t*> WithVaultClient(std::vector<const char16_t*> servers) {
        servers.insert(servers.end(), {u"VaultServer.dll", u"Dunmorrow.dll", u"TavroskClient.dll", u"OxnVault.dll",
                                       u"Brevanne.dll", u"Castavy.dll"});
        return servers;
    }

    // The suite's seeded vault, on a machine of its own that lives as long
    // as the suite.
    static void SeedOncePerSuite() {
        LONG alice = 0;
        suiteSeed_ = std::make_unique<SharedDemoSeed>(kVault, "view Demo", [&](vaultdb::Database& database) {
            vaultadmin::SeedDemoVault(database);
            alice = vaultadmin::AddUser(database, kAlice, kAlicePassword, {vaultadmin::kCheckInRight});
        });
        suiteAliceId_ = alice;
    }
    static void DropSuiteSeed() { suiteSeed_.reset(); }

    void SetUp() override {
        VaultListTest::SetUp();
        ui_testing::EnsureApplication();
        if (suiteSeed_) {
            PutBackSuiteSeed();
        } else {
            vault_ = Create(kVault);
            auto database = vaultadmin::OpenRegisteredVault(kVault);
            vaultadmin::SeedDemoVault(*database);
            aliceId_ = vaultadmin::AddUser(*database, kAlice, kAlicePassword, {vaultadmin::kCheckInRight});
        }
        MakeLoginTable();

        app_ = MakeApplication();
        ASSERT_TRUE(app_->OpenMainWindow());
        app_->vaults = Load();
        doc_ = std::make_unique<CHalvaranDoc>();
        doc_->moVaultManager = app_->vaults;
        node_ = app_->vaults->FindVaultNode(vault_.viewId);
        ASSERT_TRUE(node_);

        if (!attachInSetUp_) return;
        ExpectLoginDialog();
        ASSERT_EQ(doc_->attachVault(vault_.viewId), S_OK);
        cache_ = doc_->GetVaultCache(vault_.viewId);
        ASSERT_NE(cache_, nullptr);
    }
    void TearDown() override {
        cache_ = nullptr;
        node_ = nullptr;
        doc_.reset();
        app_.reset();
        SetErrorInfo(0, nullptr);
        VaultListTest::TearDown();
    }

    // The suite's vault as it was seeded, registered on this case's machine.
    void PutBackSuiteSeed() {
        vault_ = suiteSeed_->Vault();
        aliceId_ = suiteAliceId_;
        suiteSeed_->PutBack();
    }

    // The next question is the login dialog: the user and password typed,
    // OK pressed.
    void ExpectLoginDialog() {
        prompter_.DriveDialog(pruvane::kLoginDialogId,
                              [user = user_, password = password_](ui::PromptedDialog& dialog) {
                                  dialog.SetControlText(pruvane::kUserNameControl, user.c_str());
                                  dialog.SetControlText(pruvane::kPasswordControl, password.c_str());
                                  dialog.PressButton(IDOK);
                              });
    }

    LONG Number(const std::string& sql, const std::u16string& parameter = u"") {
        auto database = vaultadmin::OpenRegisteredVault(kVault);
        std::unique_ptr<vaultdb::Statement> row;
        EXPECT_EQ(database->Prepare(sql, row), S_OK) << sql;
        if (!row) return 0;
        if (!parameter.empty()) row->BindText(1, parameter);
        return row->Step() == S_OK ? row->ColumnInt32(0) : 0;
    }
    std::vector<LONG> Numbers(const std::string& sql) {
        std::vector<LONG> values;
        auto database = vaultadmin::OpenRegisteredVault(kVault);
        std::unique_ptr<vaultdb::Statement> row;
        EXPECT_EQ(database->Prepare(sql, row), S_OK) << sql;
        while (row && row->Step() == S_OK) values.push_back(row->ColumnInt32(0));
        return values;
    }
    LONG DocumentId(const std::u16string& name) { return Number("SELECT id FROM documents WHERE name = ?", name); }
    LONG FolderOf(LONG document) {
        return Number("SELECT folder_id FROM documents WHERE id = " + std::to_string(document));
    }
    LONG LockHolder(LONG document) {
        return Number("SELECT user_id FROM locks WHERE document_id = " + std::to_string(document));
    }

    RefPtr<CCacheObj> Cached(LONG type, LONG id, LONG config = -1) {
        RefPtr<CCacheObj> found;
        cache_->mbFindObject({type, id, config}, found);
        return found;
    }
    static RefPtr<CTreeNode> NodeOf(RefPtr<CCacheObj> object) {
        return RefPtr<CTreeNode>(new CTreeNode(std::move(object)));
    }
    // Lists the item folders from the root down to `folder` through the
    // document, as the item-folder tree does when the user opens them; the
    // folder's node.
    RefPtr<CTreeNode> OpenFolder(LONG folder) {
        std::vector<LONG> chain;
        for (LONG id = folder; id != node_->mlGetRootID() && id != 0;
             id = Number("SELECT parent_id FROM folders WHERE id = " + std::to_string(id)))
            chain.insert(chain.begin(), id);
        RefPtr<CTreeNode> open = NodeOf(Cached(BellquistLib::ItmObjectType_Vault, node_->mlGetRootID()));
        EXPECT_EQ(doc_->mhEnumItemFolder(vault_.viewId, open), S_OK);
        for (LONG id : chain) {
            RefPtr<CCacheObj> next = Cached(BellquistLib::ItmObjectType_ItemFolder, id);
            EXPECT_TRUE(next) << "folder " << id << " listed";
            if (!next) return nullptr;
            open = NodeOf(next);
            EXPECT_EQ(doc_->mhEnumItemFolder(vault_.viewId, open), S_OK);
        }
        return open;
    }

    ui_testing::ScriptedPrompter prompter_;
    // Set while a suite shares one seeded vault (SeedOncePerSuite).
    static inline std::unique_ptr<SharedDemoSeed> suiteSeed_;
    static inline LONG suiteAliceId_ = 0;
    vaultadmin::CreatedVault vault_;
    LONG aliceId_ = 0;
    // Who the document logs in as: a derived fixture may set them in its
    // constructor.
    std::u16string user_ = kAlice;
    std::u16string password_ = kAlicePassword;
    // Whether SetUp attaches the document to the vault (cache_ set then); a
    // derived fixture that lets the code under test attach clears it in its
    // constructor.
    bool attachInSetUp_ = true;
    // The stand-in application SetUp makes: a derived fixture whose code
    // needs more of it (the payload) makes its own.
    virtual std::unique_ptr<FakeApplication> MakeApplication() { return std::make_unique<FakeApplication>(); }
    std::unique_ptr<FakeApplication> app_;
    std::unique_ptr<CHalvaranDoc> doc_;
    RefPtr<CVaultNode> node_;
    CCache* cache_ = nullptr;
};

}  // namespace explorer_testing
