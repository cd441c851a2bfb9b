// An item chosen in the item-folder view, with the action pane beside it:
// the pane lists the item's folder and selects the item's own row (its first
// row only when it has none for the item) and reacts to it; with the user's
// "RefreshOnExpand" on, the item is first brought up to date from the item
// server through the frame, and only an item is.
#include "explorer/views/command_gui_objects.h"
#include "explorer/views/gui_update_links.h"
#include "explorer/views/placeholder_record.h"

#include "item_folder_view_fixture.h"
#include "refresh_test_pane.h"

#include "testsupport/registry_values.h"
#include "vaultadmin/demo_seeding.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace BellquistLib;
using namespace item_folder_view_testing;

namespace {

constexpr char16_t kExplorerKey[] = u"Software\\Zentraviko\\Applications\\Halquist Morvantile\\Halvaran";

// The pane as the tree's selection update reaches it: it lists the folder's
// items and counts its reactions to its selection.
class ListingPane : public refresh_testing::TestPane, public ActionPaneUpdateLink {
public:
    CXTPReportControl* mpoGetReportControl() const override { return TestPane::mpoGetReportControl(); }
    CXTPReportColumn* mpoGetNameColumn() const override { return nullptr; }
    void mvSetShown(LONG, const CString& path, bool showsItemNow) override {
        shownPath = path;
        showsItem = showsItemNow;
    }
    bool mbBuildRows(const RefPtr<CTreeNode>& folderNode) override {
        const RefPtr<CCacheObj>& folder = folderNode->moCacheObj;
        std::vector<RefPtr<CCacheObj>> children;
        folder->moInner->mpoCache->mvGetChildren(*folder->moInner, children);
        for (RefPtr<CCacheObj>& child : children)
            if (child->moInner->meType == ItmObjectType_Item)
                mpoAddNodeRecord(RefPtr<CTreeNode>(new CTreeNode(std::move(child))), nullptr);
        return true;
    }
    CReportRecord* mpoAddNodeRow(RefPtr<CTreeNode> node) override { return mpoAddNodeRecord(std::move(node), nullptr); }
    void mvOnSelectionChanged() override { ++selectionReactions; }
    void mvReset() override {}
    void OnUpdate(CView*, LPARAM, CObject* hint) override {
        if (CCommandGUIObject* update = gpoAsCommandGUIObject(hint)) update->mbApplyToActionPane(*this);
    }

    int selectionReactions = 0;
};

class ItemFolderSelectionTest : public ItemFolderViewTest {
protected:
    ItemFolderSelectionTest() { attachInSetUp_ = true; }

    void SetUp() override {
        ItemFolderViewTest::SetUp();
        if (HasFatalFailure()) return;
        doc_->AddView(&pane_);
        vaultRow_ = DYNAMIC_DOWNCAST(CReportRecord, control_->GetRecords()->GetAt(0));
        ASSERT_TRUE(vaultRow_);
        Open(vaultRow_);
    }
    void TearDown() override {
        pane_.control.ResetContent();
        if (doc_) doc_->RemoveView(&pane_);
        ItemFolderViewTest::TearDown();
    }
    static void SetRefreshOnExpand(std::optional<DWORD> value) {
        testsupport::CreateKey(HKEY_CURRENT_USER, kExplorerKey);
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kExplorerKey, 0, KEY_WRITE, &key), ERROR_SUCCESS);
        RegDeleteValueW(key, u"RefreshOnExpand");
        RegCloseKey(key);
        if (value)
            testsupport::WriteValue(HKEY_CURRENT_USER, kExplorerKey, u"RefreshOnExpand", REG_DWORD,
                                    testsupport::DwordBytes(*value));
    }
    std::vector<std::string> PaneSelection() {
        std::vector<std::string> names;
        for (int index = 0; index < pane_.control.GetSelectedRows()->GetCount(); ++index)
            names.push_back(NameOf(pane_.control.GetSelectedRows()->GetAt(index)->GetRecord()));
        return names;
    }
    std::string PaneFirstRow() {
        return pane_.control.GetRows()->GetCount() ? NameOf(pane_.control.GetRows()->GetAt(0)->GetRecord()) : "";
    }

    ListingPane pane_;
    CReportRecord* vaultRow_ = nullptr;
};

TEST_F(ItemFolderSelectionTest, AChosenItemIsSelectedInThePaneAndRefreshedFirstWithTheSettingOn) {
    SetRefreshOnExpand(1);
    CReportRecord* assemblies = ChildNamed(vaultRow_, u"Assemblies");
    ASSERT_TRUE(assemblies);
    Open(assemblies);
    const std::string assembly = winapi::ToUtf8(vaultadmin::DemoItemName(20));
    CReportRecord* item = ChildNamed(assemblies, vaultadmin::DemoItemName(20));
    ASSERT_TRUE(item);

    Select(item);
    ASSERT_EQ(frame_->refreshedObjects.size(), 1u) << "the item was refreshed from the server";
    ASSERT_EQ(frame_->refreshedObjects[0].size(), 1u);
    EXPECT_EQ(frame_->refreshedObjects[0][0]->moInner, item->moNode->moCacheObj->moInner);
    EXPECT_TRUE(pane_.showsItem);
    EXPECT_EQ(winapi::ToUtf8(pane_.shownPath.GetString()), "Demo\\Assemblies");
    ASSERT_NE(PaneFirstRow(), assembly) << "the chosen item must not be the pane's first row to tell them apart";
    EXPECT_EQ(PaneSelection(), std::vector<std::string>{assembly}) << "the chosen item's row, not the first";
    EXPECT_GE(pane_.selectionReactions, 1);

    // A folder chosen: nothing refreshed, the pane lists it without a
    // selection.
    const int reactions = pane_.selectionReactions;
    Select(assemblies);
    EXPECT_EQ(frame_->refreshedObjects.size(), 1u);
    EXPECT_FALSE(pane_.showsItem);
    EXPECT_TRUE(PaneSelection().empty());
    EXPECT_GT(pane_.selectionReactions, reactions);

    // With the setting off, or without it, an item is not refreshed and its
    // row is selected all the same.
    for (std::optional<DWORD> value : {std::optional<DWORD>(0), std::optional<DWORD>()}) {
        SetRefreshOnExpand(value);
        const int number = value ? 30 : 10;
        CReportRecord* other = ChildNamed(assemblies, vaultadmin::DemoItemName(number));
        ASSERT_TRUE(other);
        Select(other);
        EXPECT_EQ(frame_->refreshedObjects.size(), 1u) << (value ? "setting 0" : "no setting");
        EXPECT_EQ(PaneSelection(), std::vector<std::string>{winapi::ToUtf8(vaultadmin::DemoItemName(number))});
    }
}

}  // namespace

namespace {

// A folder chosen before its row was ever opened (by the keys, or by a
// selection the views make): its items are loaded for the pane, which lists
// them, and the row stays closed.
TEST_F(ItemFolderSelectionTest, AFolderChosenBeforeItWasOpenedIsListedWithItsItems) {
    CReportRecord* purchased = ChildNamed(vaultRow_, u"Purchased");
    ASSERT_TRUE(purchased);
    ASSERT_TRUE(gbHasPlaceholderChild(purchased));
    ASSERT_EQ(purchased->moNode->moCacheObj->moInner->mbEnumerated, 0);

    Select(purchased);
    EXPECT_EQ(winapi::ToUtf8(pane_.shownPath.GetString()), "Demo\\Purchased");
    std::vector<std::string> listed;
    for (int index = 0; index < pane_.control.GetRows()->GetCount(); ++index)
        listed.push_back(NameOf(pane_.control.GetRows()->GetAt(index)->GetRecord()));
    EXPECT_FALSE(listed.empty());
    EXPECT_FALSE(control_->GetRows()->Find(purchased)->IsExpanded());
    // The same items the row shows when it is opened.
    Open(purchased);
    std::vector<std::string> items;
    for (const std::string& name : ChildNames(purchased))
        if (name.find(".<item>") != std::string::npos) items.push_back(name);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), std::set<std::string>(items.begin(), items.end()));
}

}  // namespace
