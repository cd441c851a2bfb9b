// Command lines applied to a frame over the demo vault: what each line reads
// and where the navigation goes, through the vault list, the attach and the
// vault client's vault object, with a frame that records what it is asked.
#include "apply_command_line.h"
#include "frame_navigation.h"

#include "explorer/data/tree_node.h"
#include "explorer/data/vault_manager.h"

#include "explorer_testing/demo_vault_fixture.h"

#include "com/ccom_ptr.h"
#include "oxnvault/interfaces.h"
#include "oxnvault/vault_object.h"
#include "vaultdb/database.h"
#include "vaultdb/statement.h"
#include "winapi/files.h"
#include "winapi/guid_text.h"
#include "winapi/profile.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using explorer_testing::DemoVaultTest;

// A frame that logs each navigation step, paths shown below "<view>".
class RecordingFrame : public FrameNavigation {
public:
    RefPtr<CVaultManager> mpoGetVaultManager() override { return hasDocument ? vaults : nullptr; }
    void mvSetCurrentVault(const GUID& viewId) override {
        RefPtr<CVaultNode> node = vaults->FindVaultNode(viewId);
        log.push_back(u"current " + (node ? node->moName : u"<unknown>"));
    }
    HRESULT mhAttachVault(const GUID& viewId) override {
        log.push_back(u"attach");
        return attach ? attach(viewId) : E_FAIL;
    }
    bool mbHasVaultRow(CVaultNode&) override { return hasVaultRow; }
    bool mbVaultRowChildrenLoaded(CVaultNode&) override { return childrenLoaded; }
    HRESULT mhLoadVaultRowChildren(CVaultNode&) override {
        log.push_back(u"load children");
        childrenLoaded = true;
        return S_OK;
    }
    void mvFocusVaultRow(CVaultNode& vault) override { log.push_back(u"focus row " + vault.moName); }
    void mvSelectItems(const std::u16string& path, const std::set<LONG>& ids) override {
        std::u16string text = u"select items " + Shown(path);
        for (LONG id : ids) text += u" " + winapi::ToUtf16(std::to_string(id));
        log.push_back(text);
    }
    void mvSelectPathAndFocusRow(const std::u16string& path) override { log.push_back(u"select " + Shown(path)); }
    void mvFocus(int mode) override { log.push_back(u"focus " + winapi::ToUtf16(std::to_string(mode))); }
    void mvFocusActionPaneFirstRow() override { log.push_back(u"focus first row"); }

    std::u16string Shown(const std::u16string& path) const {
        return path.rfind(view, 0) == 0 ? u"<view>" + path.substr(view.size()) : path;
    }

    RefPtr<CVaultManager> vaults;
    std::u16string view;
    bool hasDocument = true;
    bool hasVaultRow = true;
    bool childrenLoaded = false;
    std::function<HRESULT(const GUID&)> attach;
    std::vector<std::u16string> log;
};

class NavigationTest : public DemoVaultTest {
protected:
    void SetUp() override {
        DemoVaultTest::SetUp();
        frame_.vaults = new CVaultManager;
        frame_.vaults->LoadVaults();
        frame_.view = ViewPath();
        frame_.attach = [this](const GUID& viewId) { return Attach(viewId); };
        vault_ = frame_.vaults->FindVaultNode(created_.viewId);
        ASSERT_TRUE(vault_) << "the vault list holds the demo vault";
        // The folder view shows the vault's row.
        RefPtr<CCacheObj> root;
        vault_->mpoGetCache()->mbFindObject(CacheObjKey{BellquistLib::ItmObjectType_Vault, 1, -1}, root);
        vault_->moTreeNode = new CTreeNode(std::move(root));

        // An item folder of the demo content with two items in it.
        std::unique_ptr<vaultdb::Database> database = vaultadmin::OpenRegisteredVault(kVault);
        std::unique_ptr<vaultdb::Statement> row;
        ASSERT_EQ(database->Prepare("SELECT d.folder_id, f.vault_path, d.id, d.name FROM documents d JOIN folders f "
                                    "ON f.id = d.folder_id WHERE d.doc_type = 4 AND d.deleted = 0 AND "
                                    "(SELECT COUNT(*) FROM documents e WHERE e.folder_id = d.folder_id AND "
                                    "e.doc_type = 4) >= 2 ORDER BY d.folder_id, d.id LIMIT 2",
                                    row),
                  S_OK);
        for (int index = 0; index < 2; ++index) {
            ASSERT_EQ(row->Step(), S_OK);
            folder_ = row->ColumnInt32(0);
            folderPath_ = row->ColumnText(1);
            items_[index] = row->ColumnInt32(2);
            itemNames_[index] = row->ColumnText(3);
        }
        folderPath_.pop_back();  // its trailing "\"
        row.reset();
        // A folder whose name is not ASCII.
        ASSERT_EQ(database->Prepare("UPDATE folders SET vault_path = ? WHERE id = ?", row), S_OK);
        row->BindText(1, kForeignFolder);
        row->BindInt32(2, foreignFolder_ = folder_ + 1);
        ASSERT_EQ(row->Step(), S_FALSE);

        // The view as a folder on a drive, as the paths of "/itempath" name it
        // (the fixture's view folder lies outside the machine's drives).
        ASSERT_TRUE(CreateDirectoryW(kDriveView, nullptr));
        const std::u16string viewId = winapi::GuidToString(created_.viewId);
        ASSERT_TRUE(WritePrivateProfileStringW(u"Tavrosk", u"ViewID", viewId.c_str(),
                                               (std::u16string(kDriveView) + u"\\desktop.ini").c_str()));
    }
    void TearDown() override {
        vault_ = nullptr;
        frame_.vaults = nullptr;  // its nodes hold their item managers and vault objects
        DemoVaultTest::TearDown();
    }

    // The attach as the document does it: the item manager logged in, the
    // root re-keyed, the vault object opened as the same user.
    HRESULT Attach(const GUID& viewId) {
        RefPtr<CVaultNode> node = frame_.vaults->FindVaultNode(viewId);
        if (!node) return E_FAIL;
        if (node->mbIsLoggedIn()) return S_OK;
        CComPtr<BellquistLib::IItmManager2> manager = LogIn();
        if (!manager) return E_FAIL;
        HRESULT hr = node->mhBeginAttach(manager);
        CComPtr<BellquistLib::IItmObject> root;
        root.Attach(node->CreateItemsRootFolder(rootFolderId_));
        if (SUCCEEDED(hr)) hr = node->mhSetRootObject(root, rootFolderId_);
        oxnvault::VaultObjectLogin login{created_.databaseFile, kDesigner,  kDesignerPassword,
                                         created_.viewId,       ViewPath(), kComputer};
        CComPtr<OxnVaultLib::IOxnVault11> vault;
        if (SUCCEEDED(hr)) hr = oxnvault::OpenVaultObject(login, &vault);
        if (SUCCEEDED(hr)) hr = node->mhSetVault(vault);
        if (SUCCEEDED(hr)) hr = node->mhEndAttach();
        return hr;
    }

    // The line with "{view}" (the vault's view GUID in braces), "<view>" (its
    // view folder), "{folder}", "{foreign}", "{item}" and "{item2}" filled in.
    std::u16string Line(std::u16string text) const {
        auto replace = [&](const std::u16string& key, const std::u16string& value) {
            for (size_t at; (at = text.find(key)) != std::u16string::npos;) text.replace(at, key.size(), value);
        };
        replace(u"{view}", winapi::GuidToString(created_.viewId));
        replace(u"<view>", ViewPath());
        replace(u"{folder}", winapi::ToUtf16(std::to_string(folder_)));
        replace(u"{foreign}", winapi::ToUtf16(std::to_string(foreignFolder_)));
        replace(u"{item}", winapi::ToUtf16(std::to_string(items_[0])));
        replace(u"{item2}", winapi::ToUtf16(std::to_string(items_[1])));
        return text;
    }
    std::vector<std::u16string> Expected(const std::vector<std::u16string>& lines) const {
        std::vector<std::u16string> filled;
        for (const std::u16string& line : lines) {
            std::u16string text = line;
            auto replace = [&](const std::u16string& key, const std::u16string& value) {
                for (size_t at; (at = text.find(key)) != std::u16string::npos;) text.replace(at, key.size(), value);
            };
            replace(u"{folderPath}", folderPath_);
            replace(u"{itemName}", itemNames_[0]);
            replace(u"{item}", winapi::ToUtf16(std::to_string(items_[0])));
            replace(u"{item2}", winapi::ToUtf16(std::to_string(items_[1])));
            filled.push_back(text);
        }
        return filled;
    }

    static constexpr char16_t kDriveView[] = u"C:\\Ansicht \u00dcbersicht";
    static constexpr char16_t kForeignFolder[] = u"\\<items>\\Gerät Größe ✓\\";

    RecordingFrame frame_;
    RefPtr<CVaultNode> vault_;
    LONG folder_ = 0, foreignFolder_ = 0;
    std::u16string folderPath_;  // "\<items>\..." without the trailing "\"
    LONG items_[2] = {};
    std::u16string itemNames_[2];
};

TEST_F(NavigationTest, EachLineNavigatesWhereItSays) {
    const std::u16string vaultSteps[] = {u"current Demo", u"attach", u"load children", u"focus row Demo"};
    auto withVault = [&](std::vector<std::u16string> after) {
        std::vector<std::u16string> steps(std::begin(vaultSteps), std::end(vaultSteps));
        steps.insert(steps.end(), after.begin(), after.end());
        return steps;
    };
    struct Case {
        const char16_t* line;
        std::vector<std::u16string> steps;
    } const cases[] = {
        // Nothing asked: the folder view takes the focus.
        {u"", {u"focus 1"}},
        {u"\"C:\\Program Files\\prog.exe\"", {u"focus 1"}},
        // A vault, with braces or without, the option in any case.
        {u"prog \"/V\" \"{view}\"", withVault({u"focus 1"})},
        {u"prog /v {view}", withVault({u"focus 1"})},
        // A folder, items in it, one item.
        {u"prog /v {view} /f {folder}", withVault({u"select <view>{folderPath}", u"focus 2"})},
        {u"prog /v {view} /F {folder} /i {item},{item2}",
         withVault({u"select items <view>{folderPath} {item} {item2}", u"focus 2"})},
        {u"prog /v {view} /f {folder} /i ,{item},x", withVault({u"select <view>{folderPath}\\{itemName}", u"focus 2"})},
        {u"prog /v {view} /f {foreign}", withVault({u"select <view>\\<items>\\Gerät Größe ✓", u"focus 2"})},
        // An item that is not in the folder, a folder the vault does not hold.
        {u"prog /v {view} /f {foreign} /i {item}", withVault({u"focus 2"})},
        {u"prog /v {view} /f 999999", withVault({u"focus 2"})},
        // Items without a folder select nothing.
        {u"prog /v {view} /i {item}", withVault({u"focus 1"})},
        // A vault that is not configured, a vault text that is no GUID.
        {u"prog /v {11111111-2222-3333-4444-555555555555} /f {folder}", {}},
        {u"prog /v not-a-guid /itempath \"<view>\\<items>\\A\"", {}},
        // An unknown token swallows "/v"; the GUID is then an option itself.
        {u"prog x /v {view}", {u"focus 1"}},
        {u"prog /unknown 1 /v {view}", withVault({u"focus 1"})},
        // A path of the view folder, "<items>" in any case, names of any script.
        {u"prog /itempath \"C:\\Ansicht Übersicht\\<items>\\Parts\\Größe\"",
         {u"current Demo", u"attach", u"select C:\\Ansicht Übersicht\\<items>\\Parts\\Größe", u"focus 2",
          u"focus first row"}},
        {u"prog /ITEMPATH \"C:\\Ansicht Übersicht\\<ITEMS>\\A\"",
         {u"current Demo", u"attach", u"select C:\\Ansicht Übersicht\\<ITEMS>\\A", u"focus 2", u"focus first row"}},
        // The view folder where it lies, from the Linux root, with either separator.
        {u"prog /itempath \"<view>\\<items>\\A\"",
         {u"current Demo", u"attach", u"select <view>\\<items>\\A", u"focus 2", u"focus first row"}},
        {u"prog /itempath \"<view>/<items>/A/B\"",
         {u"current Demo", u"attach", u"select <view>/<items>/A/B", u"focus 2", u"focus first row"}},
        // Paths that are no vault's: network, relative, without "<items>", outside the view folder.
        {u"prog /itempath \\\\server\\view\\<items>\\A", {}},
        {u"prog /itempath //server/view/<items>/A", {}},
        {u"prog /itempath view/<items>/A", {}},
        {u"prog /itempath \"<view>\\Parts\"", {}},
        {u"prog /itempath \"C:\\Elsewhere\\<items>\\A\"", {}},
    };
    for (const Case& c : cases) {
        const std::u16string line = Line(c.line);
        frame_.log.clear();
        frame_.childrenLoaded = false;
        gvApplyCommandLine(line.c_str(), frame_);
        EXPECT_EQ(frame_.log, Expected(c.steps)) << winapi::ToUtf8(line);
    }
}

TEST_F(NavigationTest, AFrameWithoutItsViewsOrAVaultRowGoesOnlyAsFarAsItCan) {
    const std::u16string line = Line(u"prog /v {view} /f {folder}");
    frame_.hasDocument = false;
    gvApplyCommandLine(line.c_str(), frame_);
    EXPECT_EQ(frame_.log, std::vector<std::u16string>{}) << "no document: nothing";

    // Without the vault's row the vault is not attached; the folder needs
    // the vault object, which only the attach brings.
    frame_.hasDocument = true;
    frame_.hasVaultRow = false;
    gvApplyCommandLine(line.c_str(), frame_);
    EXPECT_EQ(frame_.log, (std::vector<std::u16string>{u"current Demo", u"focus 2"}));

    // A failed attach: the vault is current, nothing is focused in it.
    frame_.log.clear();
    frame_.hasVaultRow = true;
    frame_.attach = [](const GUID&) { return E_FAIL; };
    gvApplyCommandLine(u"prog /itempath \"C:\\Ansicht Übersicht\\<items>\\A\"", frame_);
    EXPECT_EQ(frame_.log, (std::vector<std::u16string>{u"current Demo", u"attach"}));
}

}  // namespace
