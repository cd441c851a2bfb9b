// The workflow-icon library as the explorer loads it: its path from the
// machine's install folder, its exports and their arguments, the module kept
// while an export is; the icons manager's map; the installed product's code.
#include "explorer/support/icons_manager.h"
#include "explorer/support/related_product_code.h"
#include "explorer/support/workflow_icons.h"

#include "common/ref_ptr.h"
#include "common/settings_light.h"
#include "testsupport/child_process.h"
#include "testsupport/fresh_machine.h"
#include "testsupport/registry_values.h"
#include "ui/gdiplus.h"
#include "ui/icons.h"
#include "ui_testing/ui_test.h"
#include "winapi/installer.h"
#include "winapi/modules.h"
#include "winapi/path_mapping.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The folder of a stand-in library (fake_pelliwick_<variant>), as the
// machine names folders, with its backslash.
std::u16string FakeFolder(const char* variant) {
    return winapi::FromPosixPath(testsupport::SiblingProgram(std::string("fake_pelliwick_") + variant).string()) +
           u"\\";
}

// The calls a stand-in library recorded since the last read.
class CallLog {
public:
    explicit CallLog(const std::u16string& libraryPath) : module_(LoadLibraryW(libraryPath.c_str())) {
        take_ = reinterpret_cast<const char* (*)()>(GetProcAddress(module_, "FakeTakeCalls"));
    }
    ~CallLog() {
        if (module_) FreeLibrary(module_);
    }
    std::string Take() { return take_ ? take_() : "<no log>"; }

private:
    HMODULE module_;
    const char* (*take_)() = nullptr;
};

class WorkflowIconsTest : public testsupport::FreshMachineTest {
protected:
    void SetUp() override { ui_testing::EnsureApplication(); }
};

TEST_F(WorkflowIconsTest, IdsFrom400To950ArePngIconsAndOthersIconsById) {
    const std::u16string path = FakeFolder("full") + u"Pelliwick.dll";
    WorkflowIconLibrary library(path);
    CallLog log(path);
    struct Case {
        int id;
        std::string call;
    };
    const Case cases[] = {{399, "icon(399,1,32768,16,24);"},
                          {400, "png(400,32768,0,0);"},
                          {950, "png(950,32768,0,0);"},
                          {951, "icon(951,1,32768,16,24);"}};
    for (const Case& c : cases) {
        HICON icon = library.mhLoadWorkflowIcon(c.id, 16, 24);
        EXPECT_NE(icon, nullptr) << c.id;
        EXPECT_EQ(log.Take(), c.call);
        DestroyIcon(icon);
    }
    HICON icon = library.mhLoadPngIconAsPerDpi(u"PNG_WORKFLOW", 3);
    EXPECT_EQ(log.Take(), "byName(PNG_WORKFLOW,3);");
    DestroyIcon(icon);
}

TEST_F(WorkflowIconsTest, TheLibraryLiesInTheWholeInstallFolder) {
    EXPECT_EQ(WorkflowIconLibraryPath(), u"Pelliwick.dll");  // no "Location": the bare name
    testsupport::WriteText(HKEY_LOCAL_MACHINE, kProductKeyPath, u"Location", u"");
    EXPECT_EQ(WorkflowIconLibraryPath(), u"Pelliwick.dll");
    struct Case {
        std::u16string location;
        std::u16string path;
    };
    // A folder longer than 130 characters is still the whole folder.
    const std::u16string deep = u"C:\\" + std::u16string(200, u'd');
    const Case cases[] = {{u"C:\\Prog", u"C:\\Prog\\Pelliwick.dll"},
                          {u"C:\\Prog\\", u"C:\\Prog\\Pelliwick.dll"},
                          {deep, deep + u"\\Pelliwick.dll"}};
    for (const Case& c : cases) {
        testsupport::WriteText(HKEY_LOCAL_MACHINE, kProductKeyPath, u"Location", c.location);
        EXPECT_EQ(WorkflowIconLibraryPath(), c.path);
    }
}

// Without an install folder the bare name finds the library beside the
// program (the build's own), not a library of that name in the current
// folder.
TEST_F(WorkflowIconsTest, WithoutAnInstallFolderTheLibraryBesideTheProgramLoadsNeverOneInTheCurrentFolder) {
    const std::u16string planted = FakeFolder("full") + u"Pelliwick.dll";
    CallLog log(planted);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(winapi::ToPosixPath(FakeFolder("full")));
    WorkflowIconLibrary library(WorkflowIconLibraryPath());
    HICON icon = library.mhLoadPngIconAsPerDpi(u"PNG_WORKFLOW", 3);
    std::filesystem::current_path(before);
    EXPECT_NE(icon, nullptr);
    EXPECT_TRUE(library.mbIsLoaded());
    EXPECT_EQ(log.Take(), "");  // the planted library was never asked
    DestroyIcon(icon);
}

TEST_F(WorkflowIconsTest, NoLibraryGivesNoIcon) {
    WorkflowIconLibrary library(u"");
    EXPECT_EQ(library.mhLoadPngIconAsPerDpi(u"PNG_WORKFLOW", 3), nullptr);
    EXPECT_EQ(library.mhLoadWorkflowIcon(400, 16, 16), nullptr);
    EXPECT_EQ(library.mhLoadWorkflowIcon(359, 16, 16), nullptr);
    EXPECT_FALSE(library.mbIsLoaded());
}

TEST_F(WorkflowIconsTest, AMissingExportFreesTheModuleOnlyWhenNoOtherExportHoldsIt) {
    const std::u16string path = FakeFolder("without_icon_by_id") + u"Pelliwick.dll";
    WorkflowIconLibrary library(path);
    EXPECT_EQ(library.mhLoadWorkflowIcon(359, 16, 16), nullptr);
    EXPECT_FALSE(library.mbIsLoaded());

    HICON first = library.mhLoadWorkflowIcon(400, 16, 16);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(library.mbIsLoaded());
    // Looked up again, still missing: the PNG export found before must stay
    // callable, so the module stays.
    EXPECT_EQ(library.mhLoadWorkflowIcon(359, 16, 16), nullptr);
    EXPECT_TRUE(library.mbIsLoaded());
    HICON second = library.mhLoadWorkflowIcon(400, 16, 16);
    EXPECT_NE(second, nullptr);
    DestroyIcon(first);
    DestroyIcon(second);
}

// A loader that counts its calls and answers real icons.
struct CountingLoader {
    std::vector<std::u16string>* names;
    HICON operator()(const WCHAR* name, int) const {
        names->push_back(name);
        Gdiplus::Bitmap bitmap(2, 2);
        HICON icon = nullptr;
        bitmap.GetHICON(&icon);
        return icon;
    }
};

TEST_F(WorkflowIconsTest, TheIconsManagerLoadsEachIdOnceAndOwnsItsIcons) {
    std::vector<std::u16string> loads;
    RefPtr<IconsManager> manager(new IconsManager(CountingLoader{&loads}));
    HICON named = manager->GetIcon(419, u"PNG_WORKFLOW", 3);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(manager->GetIcon(419, u"PNG_WORKFLOW", 3), named);
    EXPECT_EQ(manager->GetIcon(419, nullptr, 3), named);

    // Asked for without a name first: null is entered; a later request with
    // a name loads the icon and keeps it in place of the null.
    EXPECT_EQ(manager->GetIcon(460, nullptr, 3), nullptr);
    EXPECT_EQ(manager->GetIcon(460, u"", 3), nullptr);
    HICON late = manager->GetIcon(460, u"PNG_HALVARAN", 3);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(manager->GetIcon(460, u"PNG_HALVARAN", 3), late);
    EXPECT_EQ((std::vector<std::u16string>{u"PNG_WORKFLOW", u"PNG_HALVARAN"}), loads);

    manager = nullptr;
    EXPECT_EQ(ui::IconSize(named).cx, 0);  // destroyed with the manager
    EXPECT_EQ(ui::IconSize(late).cx, 0);
}

// Registers `product` under `upgradeCode` as the installer does.
void RegisterProduct(const char16_t* upgradeCode, const std::u16string& product) {
    testsupport::WriteText(HKEY_LOCAL_MACHINE, std::u16string(kInstallerUpgradeCodesKey) + u"\\" + upgradeCode,
                           product.c_str(), u"");
}

TEST_F(WorkflowIconsTest, TheOlderProductFamilyIsAskedOnlyWhenTheNewerHasNoProduct) {
    EXPECT_EQ(std::u16string(GetRelatedProductCode().GetString()), u"");
    const std::u16string older = u"{11111111-2222-3333-4444-555555555555}";
    RegisterProduct(kOlderVaultClientUpgradeCode, older);
    EXPECT_EQ(std::u16string(GetRelatedProductCode().GetString()), older);
    const std::u16string newer = u"{AAAAAAAA-2222-3333-4444-555555555555}";
    RegisterProduct(kVaultClientUpgradeCode, newer);
    EXPECT_EQ(std::u16string(GetRelatedProductCode().GetString()), newer);
}

TEST_F(WorkflowIconsTest, ABrokenRegistrationOfTheNewerFamilyIsNotPassedOver) {
    RegisterProduct(kOlderVaultClientUpgradeCode, u"{11111111-2222-3333-4444-555555555555}");
    RegisterProduct(kVaultClientUpgradeCode, u"not a product code");
    WCHAR product[39] = {};
    EXPECT_EQ(MsiEnumRelatedProductsW(kVaultClientUpgradeCode, 0, 0, product), UINT{ERROR_BAD_CONFIGURATION});
    EXPECT_EQ(std::u16string(GetRelatedProductCode().GetString()), u"");
}

TEST_F(WorkflowIconsTest, RelatedProductsAreEnumeratedByIndex) {
    const std::u16string product = u"{AAAAAAAA-2222-3333-4444-555555555555}";
    RegisterProduct(kVaultClientUpgradeCode, product);
    WCHAR buffer[39] = {};
    EXPECT_EQ(MsiEnumRelatedProductsW(kVaultClientUpgradeCode, 0, 0, buffer), UINT{ERROR_SUCCESS});
    EXPECT_EQ(std::u16string(buffer), product);
    EXPECT_EQ(MsiEnumRelatedProductsW(kVaultClientUpgradeCode, 0, 1, buffer), UINT{ERROR_NO_MORE_ITEMS});
    EXPECT_EQ(MsiEnumRelatedProductsW(u"{bad}", 0, 0, buffer), UINT{ERROR_INVALID_PARAMETER});
    EXPECT_EQ(MsiEnumRelatedProductsW(kVaultClientUpgradeCode, 1, 0, buffer), UINT{ERROR_INVALID_PARAMETER});
}

}  // namespace
