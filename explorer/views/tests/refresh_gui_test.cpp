// The refresh of a frame's two report views over a cache of real item
// objects: only the rows of changed objects change, rows whose children were
// never loaded stay as they are, each view changed is populated once and
// keeps its selection, and a vault logged out reaches the tree once.
#include "refresh_gui.h"
#include "refresh_test_pane.h"

#include "explorer/views/action_pane_refresh_link.h"
#include "explorer/views/command_gui_objects.h"
#include "explorer/views/fake_record.h"
#include "explorer/views/gui_update_links.h"
#include "explorer/views/master_view.h"

#include "explorer/document/report_record.h"

#include "explorer/data/item_path_iterator.h"

#include "explorer_testing/cache_fixture.h"
#include "explorer_testing/item_objects.h"

#include "ui/framework/document.h"
#include "ui/framework/view.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace BellquistLib;
using namespace item_objects;

namespace {

std::string NameOf(const CXTPReportRecord* record) {
    auto* own = DYNAMIC_DOWNCAST(CReportRecord, const_cast<CXTPReportRecord*>(record));
    if (!own || !own->moNode || !own->moNode->moCacheObj) return "placeholder";
    return winapi::ToUtf8(own->moNode->moCacheObj->moInner->moName);
}

CReportRecord* NewRecord(const RefPtr<CCacheObj>& object, LONG kind) {
    auto* record = new CReportRecord(RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>(object))), nullptr);
    record->mlKind = kind;
    return record;
}

using FakePane = refresh_testing::TestPane;
using refresh_testing::CountingControl;

// The item-folder view without a window: its lookups are the master view's.
class FakeTree : public CMasterView, public ItemFolderUpdateLink {
public:
    CXTPReportControl* mpoGetReportControl() const override { return const_cast<CountingControl*>(&control); }
    CXTPReportColumn* mpoGetNameColumn() const override { return nullptr; }
    void mvAlignSelection(CReportRecord*) override {}
    CReportRecord* mpoAddNodeRecord(CReportRecord* parent, RefPtr<CTreeNode> node) override {
        CReportRecord* record = NewRecord(node->moCacheObj, kRecordKindFolderTree);
        (parent ? parent->GetChilds() : control.GetRecords())->Add(record);
        return record;
    }
    void mvSetExpandHandling(bool) override {}

    CountingControl control;

protected:
    void PostNcDestroy() override {}  // the test owns it
};

// A view of the document that counts the log-out hints it receives.
class HintCountingView : public CView {
public:
    void OnUpdate(CView*, LPARAM, CObject* hint) override {
        if (DYNAMIC_DOWNCAST(CGUILogout, hint)) ++logouts;
    }
    int logouts = 0;

protected:
    void OnDraw(CDC*) override {}
    void PostNcDestroy() override {}
};

// The vault root "<items>" with the folders Parts (items A and P, A linking
// the file a.prt) and Later (never opened). The tree shows the root, Parts
// with A and P, and Later with its placeholder; the pane lists Parts: A with
// a.prt under it, and P, never opened.
class RefreshGUITest : public cache_testing::CacheTest {
protected:
    void SetUp() override {
        CacheTest::SetUp();
        root_ = Vault(kRoot);
        parts_ = Folder(10, kRoot, u"Parts");
        later_ = Folder(11, kRoot, u"Later");
        a_ = Item(20, 10, u"A");
        p_ = Item(21, 10, u"P");
        aFile_ = Make(UnderItem(FileRecord(60, 10, 0, u"a.prt"), 20));
        ASSERT_EQ(Link(a_, aFile_), S_OK);
        for (IItmObject* object : {root_.GetInterfacePtr(), parts_.GetInterfacePtr(), later_.GetInterfacePtr(),
                                   a_.GetInterfacePtr(), p_.GetInterfacePtr(), aFile_.GetInterfacePtr()})
            Add(object);

        CXTPReportRecord* root =
            tree_.control.GetRecords()->Add(NewRecord(Find({ItmObjectType_Vault, kRoot, -1}), kRecordKindFolderTree));
        treeParts_ = NewRecord(Find({ItmObjectType_ItemFolder, 10, -1}), kRecordKindFolderTree);
        root->GetChilds()->Add(treeParts_);
        CXTPReportRecord* later =
            root->GetChilds()->Add(NewRecord(Find({ItmObjectType_ItemFolder, 11, -1}), kRecordKindFolderTree));
        later->GetChilds()->Add(new CFakeRecord(kRecordKindUnloadedChildren));
        treeA_ = NewRecord(Find({ItmObjectType_Item, 20, -1}), kRecordKindFolderTree);
        treeParts_->GetChilds()->Add(treeA_);
        treeParts_->GetChilds()->Add(NewRecord(Find({ItmObjectType_Item, 21, -1}), kRecordKindFolderTree));
        root->SetExpanded(TRUE);
        treeParts_->SetExpanded(TRUE);
        tree_.control.Populate();

        pane_.shownPath = u"<items>\\Parts";
        paneA_ = NewRecord(Find({ItmObjectType_Item, 20, -1}), kRecordKindActionPane);
        pane_.control.GetRecords()->Add(paneA_);
        RefPtr<CCacheObj> fileUnderA;
        ASSERT_TRUE(cache_->mbFindLink(Find({ItmObjectType_Item, 20, -1}), aFile_, fileUnderA));
        paneA_->GetChilds()->Add(NewRecord(fileUnderA, kRecordKindActionPane));
        paneP_ = NewRecord(Find({ItmObjectType_Item, 21, -1}), kRecordKindActionPane);
        paneP_->GetChilds()->Add(new CFakeRecord(kRecordKindItemChildren));
        pane_.control.GetRecords()->Add(paneP_);
        paneA_->SetExpanded(TRUE);
        pane_.control.Populate();
        tree_.control.populates = pane_.control.populates = 0;
    }
    void TearDown() override {
        tree_.control.ResetContent();
        pane_.control.ResetContent();
        root_ = parts_ = later_ = a_ = p_ = aFile_ = nullptr;
        CacheTest::TearDown();
    }

    RefreshGUI* NewReceiver(CDocument* document = nullptr) { return new RefreshGUI(&tree_, &pane_, document); }
    // The record of `object` presented at `path`.
    ItemPathIterator At(const RefPtr<CCacheObj>& object, const std::u16string& path) {
        ItemPathIterator record;
        record.SetItem(object, cache_.get(), 0);
        record.SetCurrentPath(CString(path.c_str()));
        return record;
    }
    // A new child of the object at `path`, as a producer presents it.
    ItemPathIterator Child(const RefPtr<CCacheObj>& object, const std::u16string& parentPath) {
        return At(object, parentPath);
    }
    static std::vector<std::string> RowNames(CXTPReportControl& control) {
        std::vector<std::string> names;
        for (int index = 0; index < control.GetRows()->GetCount(); ++index)
            names.push_back(NameOf(control.GetRows()->GetAt(index)->GetRecord()));
        return names;
    }
    static std::vector<std::string> SelectedNames(CXTPReportControl& control) {
        std::vector<std::string> names;
        for (int index = 0; index < control.GetSelectedRows()->GetCount(); ++index)
            names.push_back(NameOf(control.GetSelectedRows()->GetAt(index)->GetRecord()));
        return names;
    }
    void Select(CXTPReportControl& control, std::initializer_list<CXTPReportRecord*> records) {
        control.GetSelectedRows()->Clear();
        for (CXTPReportRecord* record : records) control.GetSelectedRows()->Add(control.GetRows()->Find(record));
    }

    CComPtr<IItmObject> root_, parts_, later_, a_, p_, aFile_;
    FakeTree tree_;
    FakePane pane_;
    CReportRecord* treeParts_ = nullptr;  // Not owned: the tree's records.
    CReportRecord* treeA_ = nullptr;
    CReportRecord* paneA_ = nullptr;  // Not owned: the pane's records.
    CReportRecord* paneP_ = nullptr;
};

TEST_F(RefreshGUITest, AFolderNeverOpenedIsLeftAsItIs) {
    CComPtr<IItmObject> inLater = Folder(12, 11, u"Inside");
    RefPtr<CCacheObj> inside = Add(inLater);
    RefreshGUI* receiver = NewReceiver();
    const ItemPathIterator later = At(Find({ItmObjectType_ItemFolder, 11, -1}), u"<items>\\Later");
    EXPECT_EQ(receiver->mbBeginObject(later), 0) << "its children were never loaded: not shown";
    receiver->mvEndObject(later, 0);
    // Nor is an item whose children the pane never loaded.
    const ItemPathIterator p = At(Find({ItmObjectType_Item, 21, -1}), u"<items>\\Parts\\P.<item>");
    EXPECT_EQ(receiver->mbBeginObject(p), 1) << "the tree shows P's links (none)";
    EXPECT_EQ(receiver->mhChildAdded(Child(inside, u"<items>\\Parts\\P.<item>")), S_OK);
    receiver->mvEndObject(p, 0);
    receiver->mvFinish();
    EXPECT_EQ(pane_.control.populates, 0) << "the pane was not touched";
    EXPECT_EQ(RowNames(pane_.control), (std::vector<std::string>{"A.<item>", "a.prt", "P.<item>"}));
    CXTPReportRecord* laterRecord = tree_.control.GetRecords()->GetAt(0)->GetChilds()->GetAt(1);
    ASSERT_EQ(laterRecord->GetChilds()->GetCount(), 1);
    EXPECT_EQ(NameOf(laterRecord->GetChilds()->GetAt(0)), "placeholder");
}

TEST_F(RefreshGUITest, ARemovedSelectedItemGoesAndTheOtherSelectedRowsStayWithOneRepaintEach) {
    pane_.control.SetMultipleSelection(TRUE);
    Select(pane_.control, {paneA_, paneP_});
    Select(tree_.control, {treeA_});

    RefreshGUI* receiver = NewReceiver();
    const ItemPathIterator parts = At(Find({ItmObjectType_ItemFolder, 10, -1}), u"<items>\\Parts");
    ASSERT_EQ(receiver->mbBeginObject(parts), 1);
    ItemPathIterator removed;
    removed.SetRemovedChild(CString(u"a.<ITEM>"), ItmObjectType_Item, 20, 10);
    // Twice, as the producer may tell it at each path: one update still.
    EXPECT_EQ(receiver->mhChildRemoved(removed), S_OK);
    EXPECT_EQ(receiver->mhChildRemoved(removed), S_OK);
    receiver->mvEndObject(parts, 0);
    EXPECT_TRUE(tree_.control.IsUpdating());
    EXPECT_TRUE(pane_.control.IsUpdating());
    receiver->mvFinish();

    EXPECT_EQ(RowNames(pane_.control), (std::vector<std::string>{"P.<item>"}));
    EXPECT_EQ(SelectedNames(pane_.control), (std::vector<std::string>{"P.<item>"}));
    EXPECT_EQ(RowNames(tree_.control), (std::vector<std::string>{"<items>", "Parts", "P.<item>", "Later"}));
    EXPECT_EQ(SelectedNames(tree_.control), (std::vector<std::string>{"Parts"}))
        << "the tree's focus falls back on the removed row's parent";
    for (CountingControl* control : {&tree_.control, &pane_.control}) {
        EXPECT_EQ(control->populates, 1);
        EXPECT_FALSE(control->IsUpdating());
    }
}

TEST_F(RefreshGUITest, ANewFileUnderAnItemShowsInThePaneAndANewFolderInTheTree) {
    Select(tree_.control, {treeParts_});
    CComPtr<IItmObject> second = Make(UnderItem(FileRecord(61, 10, 0, u"b.drw"), 20));
    ASSERT_EQ(Link(a_, second), S_OK);
    Add(second);
    RefPtr<CCacheObj> fileUnderA;
    ASSERT_TRUE(cache_->mbFindLink(Find({ItmObjectType_Item, 20, -1}), second, fileUnderA));
    CComPtr<IItmObject> newFolder = Folder(13, 10, u"Drawings");
    RefPtr<CCacheObj> drawings = Add(newFolder);

    RefreshGUI* receiver = NewReceiver();
    const ItemPathIterator a = At(Find({ItmObjectType_Item, 20, -1}), u"<items>\\Parts\\A.<item>");
    ASSERT_EQ(receiver->mbBeginObject(a), 1);
    EXPECT_EQ(receiver->mhChildAdded(Child(fileUnderA, u"<items>\\Parts\\A.<item>")), S_OK);
    receiver->mvEndObject(a, 0);
    const ItemPathIterator parts = At(Find({ItmObjectType_ItemFolder, 10, -1}), u"<items>\\Parts");
    ASSERT_EQ(receiver->mbBeginObject(parts), 1);
    EXPECT_EQ(receiver->mhChildAdded(Child(drawings, u"<items>\\Parts")), S_OK);
    // The same child told again keeps its one row.
    EXPECT_EQ(receiver->mhChildAdded(Child(drawings, u"<items>\\Parts")), S_OK);
    receiver->mvEndObject(parts, 0);
    receiver->mvFinish();

    EXPECT_EQ(RowNames(pane_.control), (std::vector<std::string>{"A.<item>", "a.prt", "b.drw", "P.<item>"}));
    EXPECT_EQ(RowNames(tree_.control),
              (std::vector<std::string>{"<items>", "Parts", "A.<item>", "P.<item>", "Drawings", "Later"}));
    EXPECT_EQ(SelectedNames(tree_.control), (std::vector<std::string>{"Parts"}));
    EXPECT_EQ(tree_.control.populates, 1);
    EXPECT_EQ(pane_.control.populates, 1);
}

TEST_F(RefreshGUITest, AVaultLoggedOutReachesTheTreeOnceAndNothingElseChanges) {
    CDocument document;
    document.m_bAutoDelete = FALSE;
    HintCountingView view;
    document.AddView(&view);
    RefreshGUI* receiver = NewReceiver(&document);
    receiver->mvVaultReset(u"Other");
    receiver->mvVaultReset(u"<ITEMS>");
    receiver->mvFinish();
    EXPECT_EQ(view.logouts, 1);
    EXPECT_EQ(tree_.control.populates, 0);
    EXPECT_EQ(pane_.control.populates, 0);
    document.RemoveView(&view);
}

TEST_F(RefreshGUITest, ChangedChildrenPutPlaceholdersInThePaneAndMarkTheViewsForRedraw) {
    RefreshGUI* receiver = NewReceiver();
    const ItemPathIterator a = At(Find({ItmObjectType_Item, 20, -1}), u"<items>\\Parts\\A.<item>");
    ASSERT_EQ(receiver->mbBeginObject(a), 1);
    EXPECT_EQ(receiver->mhChildrenChanged(
                  a, RefreshNs::RefreshItemI::kChildrenKnown | RefreshNs::RefreshItemI::kChildrenReplace),
              S_OK);
    receiver->mvEndObject(a, 0);
    receiver->mvMarkAllDirty();
    receiver->mvFinish();
    EXPECT_EQ(RowNames(pane_.control), (std::vector<std::string>{"A.<item>", "P.<item>"}))
        << "A's children give way to a placeholder and A closes";
    ASSERT_EQ(paneA_->GetChilds()->GetCount(), 1);
    EXPECT_EQ(NameOf(paneA_->GetChilds()->GetAt(0)), "placeholder");
    EXPECT_EQ(pane_.reactions, std::vector<bool>{true}) << "marked for reload: the pane's selection runs again";
}

TEST_F(RefreshGUITest, ARenamedFolderMovesThePanesShownPathFirst) {
    RefreshGUI* receiver = NewReceiver();
    ItemPathIterator renamed;
    renamed.Init(cache_.get(), Find({ItmObjectType_ItemFolder, 10, -1}), CString(u"Old"));
    EXPECT_EQ(renamed.ForEach(*receiver), 1);
    receiver->mvEndObject(renamed, 0);
    receiver->mvFinish();
    EXPECT_EQ(pane_.replaced, std::vector<std::string>{"<items>\\Old -> <items>\\Parts"});
}

}  // namespace
