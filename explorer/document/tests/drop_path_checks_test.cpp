// The drop rules for file paths: what a folder and an item take, what stays
// outside the vault's view, and the local paths and vault state they read.
#include "explorer/document/drop_path_checks.h"

#include "explorer_testing/logged_in_document.h"

#include "explorer_testing/item_objects.h"

#include "common/error_codes.h"

#include "ui/framework/view.h"
#include "winapi/path_mapping.h"
#include "winapi/text.h"

#include <filesystem>

using namespace BellquistLib;

namespace {

class DropPathChecksTest : public LoggedInDocumentTest {
protected:
    void SetUp() override {
        LoggedInDocumentTest::SetUp();
        if (HasFatalFailure()) return;
        root_ = node_->moRootPath;
        while (!root_.empty() && (root_.back() == u'\\' || root_.back() == u'/')) root_.pop_back();
    }
    // A local path below the vault's view folder, written as the desktop
    // writes it (slashes).
    std::u16string Local(const std::u16string& relative) const { return root_ + u"/" + relative; }

    std::u16string root_;  // the view folder without its trailing separator
};

TEST_F(DropPathChecksTest, EachPathRuleRefusesWithItsCode) {
    std::filesystem::create_directories(winapi::ToPosixPath(Local(u"plain dir")));
    const RefPtr<CTreeNode> pumps = NodeOf(item_objects::Folder(5, 1, u"Pumps"));
    const RefPtr<CTreeNode> item = NodeOf(item_objects::Item(7, 5, u"ITM-7"));
    item_objects::ObjectRecord pumpsItem = item_objects::ItemRecord(8, 5, u"ITM-8");
    pumpsItem.path = u"\\<items>\\Pumps\\ITM-8.<item>";
    const RefPtr<CTreeNode> inPumps = NodeOf(item_objects::Make(pumpsItem));  // local path ends in a separator
    struct Case {
        const char* what;
        RefPtr<CTreeNode> target;
        std::vector<std::u16string> paths;
        HRESULT expected;
    } cases[] = {
        {"an item from another folder onto a folder", pumps, {Local(u"<items>/Seals/ITM-9.<item>")}, S_OK},
        {"an item already in the folder", pumps, {Local(u"<items>/Pumps/ITM-8.<item>")}, E_ITEM_INVALID_TARGET},
        {"the same as a local item path", pumps, {GetNodeLocalPath(inPumps, doc_.get())}, E_ITEM_INVALID_TARGET},
        {"the same, in another case and with backslashes",
         pumps,
         {root_ + u"\\<ITEMS>\\pumps\\ITM-8.<item>"},
         E_ITEM_INVALID_TARGET},
        {"an item folder of the folder, one level up from itself", pumps, {Local(u"<items>/Pumps/Impellers")}, S_OK},
        {"a plain file onto a folder", pumps, {Local(u"parts/pump.part")}, E_ITEM_INVALID_SOURCE},
        {"a directory that is no item folder", item, {Local(u"plain dir")}, E_ITEM_INVALID_SOURCE},
        {"an empty path", item, {u""}, E_ITEM_INVALID_SOURCE},
        {"no paths", item, {}, E_ITEM_INVALID_SOURCE},
        {"a path outside the view folder", item, {u"/elsewhere/pump.part"}, E_ITEM_INVALID_TARGET},
        {"a plain file onto an item", item, {Local(u"parts/pump.part")}, S_OK},
        {"another item's file onto an item", item, {Local(u"<items>/Pumps/ITM-8.<item>")}, S_OK},
        {"the item's own file onto it", item, {Local(u"<items>/Pumps/itm-7.<ITEM>")}, E_ITEM_INVALID_TARGET},
        {"the item's own path onto it", item, {Local(u"<items>/Pumps/ITM-7.<item>/")}, E_ITEM_INVALID_TARGET},
        {"the first bad path decides",
         item,
         {Local(u"parts/pump.part"), u"/elsewhere/x.part", Local(u"plain dir")},
         E_ITEM_INVALID_TARGET},
        {"a file is no target",
         NodeOf(item_objects::File(61, 5, 2, u"pump.part")),
         {Local(u"parts/a.part")},
         E_ITEM_INVALID_TARGET},
        {"a node of no vault",
         NodeOfNoVault(item_objects::Item(8, 5, u"ITM-8")),
         {Local(u"parts/a.part")},
         E_ITEM_INVALID_TARGET},
    };
    for (const Case& c : cases) EXPECT_EQ(CanDropPathsOnNode(doc_.get(), c.paths, c.target, -1), c.expected) << c.what;

    EXPECT_EQ(CanDropPathsOnNode(nullptr, {Local(u"parts/a.part")}, item, -1), E_ITEM_INVALID_TARGET);
    // A limit checks only the first paths.
    EXPECT_EQ(CanDropPathsOnNode(doc_.get(), {Local(u"parts/a.part"), u"/elsewhere/b.part"}, item, 1), S_OK);
}

// A view without a window.
class PlainView : public CView {
public:
    void OnDraw(CDC*) override {}
};

TEST_F(DropPathChecksTest, AViewDropsThroughItsDocument) {
    const RefPtr<CTreeNode> item = NodeOf(item_objects::Item(7, 5, u"ITM-7"));
    PlainView view;
    EXPECT_EQ(CanDropPaths(nullptr, {Local(u"parts/a.part")}, item), E_ITEM_INVALID_TARGET);
    EXPECT_EQ(CanDropPaths(&view, {Local(u"parts/a.part")}, item), E_ITEM_INVALID_TARGET) << "no document";
    doc_->m_bAutoDelete = FALSE;  // the fixture owns the document
    doc_->AddView(&view);
    EXPECT_EQ(CanDropPaths(&view, {Local(u"parts/a.part")}, item), S_OK);
    EXPECT_EQ(CanDropPaths(&view, {u"/elsewhere/a.part"}, item), E_ITEM_INVALID_TARGET);
    doc_->RemoveView(&view);
}

TEST_F(DropPathChecksTest, ALocalPathPutsTheViewFolderBeforeAVaultPath) {
    item_objects::ObjectRecord absolute = item_objects::FileRecord(61, 5, 2, u"pump.part");  // "C:\View\pump.part"
    item_objects::ObjectRecord noSeparator = item_objects::FolderRecord(6, 5, u"Seals");
    noSeparator.path = u"\\<items>\\Seals";
    struct Case {
        const char* what;
        item_objects::ObjectRecord record;
        std::u16string expected;
    } cases[] = {
        {"a folder", item_objects::FolderRecord(5, 1, u"Pumps"), root_ + u"\\<items>\\Pumps\\"},
        {"an item ends in one backslash", item_objects::ItemRecord(7, 5, u"ITM-7"),
         root_ + u"\\<items>\\ITM-7.<item>\\"},
        {"an item folder without its separator gets one", noSeparator, root_ + u"\\<items>\\Seals\\"},
        {"a local path stays", absolute, u"C:\\View\\pump.part"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetNodeLocalPath(NodeOf(item_objects::Make(c.record)), doc_.get()), c.expected) << c.what;

    const RefPtr<CTreeNode> item = NodeOf(item_objects::Item(7, 5, u"ITM-7"));
    EXPECT_EQ(GetNodeLocalPath(item, nullptr), u"");
    EXPECT_EQ(GetNodeLocalPath(NodeOfNoVault(item_objects::Item(8, 5, u"ITM-8")), doc_.get()), u"")
        << "the vault unknown";
    EXPECT_EQ(GetNodeLocalPath(RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>())), doc_.get()), u"") << "no object";
}

TEST_F(DropPathChecksTest, AVaultIsConnectedOnceItHoldsAnItemManager) {
    const RefPtr<CTreeNode> item = NodeOf(item_objects::Item(7, 5, u"ITM-7"));
    EXPECT_TRUE(IsNodeVaultConnected(item, doc_.get()));
    EXPECT_FALSE(IsNodeVaultConnected(item, nullptr));
    EXPECT_FALSE(IsNodeVaultConnected(NodeOfNoVault(item_objects::Item(8, 5, u"ITM-8")), doc_.get()));
    ASSERT_EQ(node_->mhReset(), S_OK);
    EXPECT_FALSE(IsNodeVaultConnected(item, doc_.get()));
}

}  // namespace
