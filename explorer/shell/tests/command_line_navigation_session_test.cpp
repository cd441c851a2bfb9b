// Command lines applied to a real main frame over the demo vault, as a
// later start's line reaches a new window: where each form of the line
// leaves the item-folder view's selection and the action pane's.
#include "apply_command_line.h"
#include "main_frame_session_fixture.h"

#include "explorer/views/placeholder_record.h"

#include "bellquist/enums.h"
#include "ui/toolkit/report/report_records.h"
#include "winapi/guid_text.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace BellquistLib;

class CommandLineNavigationTest : public main_frame_testing::MainFrameSessionTest {
protected:
    static void SetUpTestSuite() { SeedOncePerSuite(); }
    static void TearDownTestSuite() { DropSuiteSeed(); }

    void SetUp() override {
        MainFrameSessionTest::SetUp();
        if (HasFatalFailure()) return;
        // The folder with the most items, its items in id order.
        folder_ = Number(
            "SELECT folder_id FROM documents WHERE doc_type = 4 AND deleted = 0 GROUP BY folder_id "
            "ORDER BY COUNT(*) DESC LIMIT 1");
        items_ = Numbers("SELECT id FROM documents WHERE doc_type = 4 AND deleted = 0 AND folder_id = " +
                         std::to_string(folder_) + " ORDER BY id");
        ASSERT_GE(items_.size(), 3u);
    }

    // Applies `line` with "{view}" the vault's view GUID in braces, "{folder}"
    // the folder's id; the login dialog answered when `logIn`.
    void Apply(std::u16string line, bool logIn = true) {
        auto replace = [&](const std::u16string& key, const std::u16string& value) {
            for (size_t at; (at = line.find(key)) != std::u16string::npos;) line.replace(at, key.size(), value);
        };
        replace(u"{view}", winapi::GuidToString(vault_.viewId));
        replace(u"{folder}", Text(folder_));
        if (logIn) ExpectLoginDialog();
        gvApplyCommandLine(line.c_str(), *frame_);
        ui::PumpWaitingMessages();
    }
    static std::u16string Text(LONG number) { return winapi::ToUtf16(std::to_string(number)); }

    // The one selected row of a control, which is also its focused row;
    // null otherwise.
    static CXTPReportRow* SelectedAndFocused(CXTPReportControl* control) {
        if (!control || control->GetSelectedRows()->GetCount() != 1) return nullptr;
        CXTPReportRow* row = control->GetSelectedRows()->GetAt(0);
        return row == control->GetFocusedRow() ? row : nullptr;
    }
    // The type and id of the folder view's one selected and focused row.
    std::pair<LONG, LONG> TreeSelection() {
        const CCacheObjInner* object = ObjectOf(SelectedAndFocused(FolderTree()));
        return object ? std::pair<LONG, LONG>{object->meType, object->mlID} : std::pair<LONG, LONG>{-1, -1};
    }
    // The id of the object the action pane lists; -1 when none.
    LONG ShownFolder() {
        CActionPaneView* pane = Pane();
        RefPtr<CTreeNode> shown = pane ? pane->mpoGetShownNode() : RefPtr<CTreeNode>();
        return shown && shown->moCacheObj ? shown->moCacheObj->moInner->mlID : -1;
    }

    LONG folder_ = 0;
    std::vector<LONG> items_;
};

// A vault's GUID selects and focuses its row, the vault attached and its
// folders loaded under the opened row; the action pane lists the vault. A
// vault's name is no GUID: such a line does nothing.
TEST_F(CommandLineNavigationTest, AVaultGuidSelectsTheVaultRowWithItsFoldersLoaded) {
    Apply(u"Halvaran /v Demo", false);
    EXPECT_EQ(FolderTree()->GetSelectedRows()->GetCount(), 0);
    EXPECT_FALSE(node_->mbIsLoggedIn());

    Apply(u"Halvaran /v {view}");
    CXTPReportRow* row = SelectedAndFocused(FolderTree());
    ASSERT_NE(row, nullptr) << "one row selected and focused";
    auto* record = DYNAMIC_DOWNCAST(CReportRecord, row->GetRecord());
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->moNode == node_->moTreeNode) << "the vault's row";
    EXPECT_TRUE(node_->mbIsLoggedIn());
    EXPECT_FALSE(gbHasPlaceholderChild(record)) << "its children loaded";
    EXPECT_GT(record->GetChilds()->GetCount(), 0);
    EXPECT_TRUE(row->IsExpanded());
    EXPECT_EQ(ObjectOf(row)->meType, ItmObjectType_Vault);
    EXPECT_EQ(ShownFolder(), ObjectOf(row)->mlID);
}

// A folder id selects the folder's row (its parents opened on the way); the
// action pane lists the folder with nothing selected in it.
TEST_F(CommandLineNavigationTest, AFolderIdSelectsTheFolder) {
    Apply(u"Halvaran /v {view} /f {folder}");
    EXPECT_EQ(TreeSelection(), std::make_pair(static_cast<LONG>(ItmObjectType_ItemFolder), folder_));
    EXPECT_EQ(ShownFolder(), folder_);
    EXPECT_EQ(SelectedItems(Pane()), std::set<LONG>{});
}

// Items in the folder: the folder selected in the tree, exactly those items
// in the action pane, the last of their rows focused.
TEST_F(CommandLineNavigationTest, ItemIdsSelectExactlyThoseItemsTheLastFocused) {
    const LONG a = items_[0], b = items_[2];
    Apply(u"Halvaran /v {view} /f {folder} /i " + Text(b) + u"," + Text(a));
    EXPECT_EQ(TreeSelection(), std::make_pair(static_cast<LONG>(ItmObjectType_ItemFolder), folder_));
    EXPECT_EQ(ShownFolder(), folder_);
    EXPECT_EQ(SelectedItems(Pane()), (std::set<LONG>{a, b}));

    CXTPReportControl* pane = ControlOf(Pane());
    int last = -1;
    for (int index = 0; index < pane->GetRows()->GetCount(); ++index) {
        const CCacheObjInner* object = ObjectOf(pane->GetRows()->GetAt(index));
        if (object && object->meType == ItmObjectType_Item && (object->mlID == a || object->mlID == b)) last = index;
    }
    ASSERT_GE(last, 1) << "both rows listed";
    ASSERT_NE(pane->GetFocusedRow(), nullptr);
    EXPECT_EQ(pane->GetFocusedRow()->GetIndex(), last);
}

// One item: its own row is selected in the tree (below its folder's), and the
// action pane lists its folder with its row selected.
TEST_F(CommandLineNavigationTest, OneItemIdSelectsTheItemsPath) {
    const LONG item = items_[1];
    Apply(u"Halvaran /v {view} /f {folder} /i " + Text(item));
    EXPECT_EQ(TreeSelection(), std::make_pair(static_cast<LONG>(ItmObjectType_Item), item));
    CXTPReportRow* row = SelectedAndFocused(FolderTree());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(ObjectOf(row->GetParentRow())->mlID, folder_);
    EXPECT_EQ(ShownFolder(), folder_);
    EXPECT_TRUE(Pane()->mbShowsTreeItem());
    EXPECT_EQ(SelectedItems(Pane()), std::set<LONG>{item});
}

// A path in the vault's view folder - as a user of this system writes it,
// with '/', or as the vault client does, with '\' - selects the folder; the
// action pane's first row is focused and selected.
TEST_F(CommandLineNavigationTest, AnItemPathSelectsTheFolderAndTheFirstItem) {
    std::u16string vaultPath = FolderPath(folder_).substr(ViewFolder().size());
    while (!vaultPath.empty() && vaultPath.back() == u'\\') vaultPath.pop_back();
    std::u16string slashed = vaultPath;
    for (char16_t& c : slashed)
        if (c == u'\\') c = u'/';
    bool loggedIn = false;
    for (const std::u16string& path : {ViewFolder() + slashed, ViewFolder() + vaultPath + u"\\"}) {
        SCOPED_TRACE(winapi::ToUtf8(path));
        // Elsewhere first: the vault's row.
        Apply(u"Halvaran /v {view}", !loggedIn);
        loggedIn = true;
        ASSERT_NE(TreeSelection().second, folder_);

        Apply(u"Halvaran /itempath \"" + path + u"\"", false);
        EXPECT_EQ(TreeSelection(), std::make_pair(static_cast<LONG>(ItmObjectType_ItemFolder), folder_));
        EXPECT_EQ(ShownFolder(), folder_);
        CXTPReportControl* pane = ControlOf(Pane());
        CXTPReportRow* first = SelectedAndFocused(pane);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetIndex(), 0);
    }
}

}  // namespace
