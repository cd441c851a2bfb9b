// The GUI update objects on the demo vault: carried as the hint of the
// document's UpdateAllViews, they reach the item-folder view and then the
// action pane, each applying its own part - an expansion that loads a
// folder's children, selections in the tree, a new item, a rename, items to
// select, and a log-out.
#include "explorer/views/command_gui_objects.h"
#include "explorer/views/fake_record.h"
#include "explorer/views/placeholder_record.h"

#include "explorer/document/report_record.h"
#include "explorer/document/view_roles.h"

#include "explorer/data/cache.h"

#include "explorer_testing/demo_document.h"
#include "explorer_testing/item_objects.h"

#include "ui/framework/create_context.h"
#include "ui/framework/frame_wnd.h"
#include "ui/framework/view.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/toolkit/report/report_columns.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_record_item_text.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "ui/window_functions.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace BellquistLib;

namespace {

std::string U8(const std::u16string& text) { return winapi::ToUtf8(text); }

std::string NameOf(const CXTPReportRecord* record) {
    auto* own = DYNAMIC_DOWNCAST(CReportRecord, const_cast<CXTPReportRecord*>(record));
    if (!own || !own->moNode || !own->moNode->moCacheObj) return "placeholder";
    return U8(own->moNode->moCacheObj->moInner->moName);
}

// A report view that records each GUI update object it applies and what the
// object asked of it, into one log shared by the document's views.
class RecordingUpdateView : public CView {
public:
    void OnUpdate(CView*, LPARAM, CObject* hint) override {
        CCommandGUIObject* update = gpoAsCommandGUIObject(hint);
        if (!update) return;
        log->push_back(name + " " + update->GetRuntimeClass()->m_lpszClassName);
        if (!Apply(*update)) log->push_back(name + " failed");
    }
    // Its control, one editable name column, in a window of the view.
    void MakeControl() {
        column = control.AddColumn(new CXTPReportColumn(0, u"Name", 200));
        column->SetTreeColumn(TRUE);
        column->SetEditable(TRUE);
        control.CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 300}, this, 100);
    }
    // A record of `node` with its name as its one cell.
    CReportRecord* Record(RefPtr<CTreeNode> node, LONG kind) {
        const std::u16string name = node->moCacheObj->moInner->moName;
        auto* record = new CReportRecord(std::move(node), static_cast<CHalvaranDoc*>(GetDocument()));
        record->mlKind = kind;
        record->AddItem(new CXTPReportRecordItemText(name.c_str()))->SetEditable(TRUE);
        return record;
    }
    std::vector<std::string> RowNames() {
        std::vector<std::string> names;
        for (int index = 0; index < control.GetRows()->GetCount(); ++index)
            names.push_back(NameOf(control.GetRows()->GetAt(index)->GetRecord()));
        return names;
    }
    std::vector<std::string> SelectedNames() {
        std::vector<std::string> names;
        for (int index = 0; index < control.GetSelectedRows()->GetCount(); ++index)
            names.push_back(NameOf(control.GetSelectedRows()->GetAt(index)->GetRecord()));
        return names;
    }

    std::vector<std::string>* log = nullptr;  // Not owned.
    std::string name;
    CXTPReportControl control;
    CXTPReportColumn* column = nullptr;  // owned by the control

protected:
    virtual bool Apply(CCommandGUIObject& update) = 0;
    void OnDraw(CDC*) override {}
    void PostNcDestroy() override {}  // the test owns the view
};

class FolderUpdateView : public RecordingUpdateView, public ItemFolderViewRole, public ItemFolderUpdateLink {
public:
    CXTPReportControl* mpoGetReportControl() const override { return const_cast<CXTPReportControl*>(&control); }
    CXTPReportColumn* mpoGetNameColumn() const override { return column; }
    void mvAlignSelection(CReportRecord* record) override { log->push_back(name + " aligns " + NameOf(record)); }
    CReportRecord* mpoAddNodeRecord(CReportRecord* parent, RefPtr<CTreeNode> node) override {
        CReportRecord* record = Record(std::move(node), kRecordKindFolderTree);
        log->push_back(name + " adds " + NameOf(record) + " under " + NameOf(parent));
        (parent ? parent->GetChilds() : control.GetRecords())->Add(record);
        return record;
    }
    void mvSetExpandHandling(bool on) override { log->push_back(name + " expand handling " + (on ? "on" : "off")); }

protected:
    bool Apply(CCommandGUIObject& update) override { return update.mbApplyToItemFolderView(*this); }
};

class PaneUpdateView : public RecordingUpdateView, public ActionPaneViewRole, public ActionPaneUpdateLink {
public:
    CXTPReportControl* mpoGetReportControl() const override { return const_cast<CXTPReportControl*>(&control); }
    CXTPReportColumn* mpoGetNameColumn() const override { return column; }
    void mvSetShown(LONG folderId, const CString& path, bool showsItem) override {
        log->push_back(name + " shows " + std::to_string(folderId) + (path.IsEmpty() ? " no path" : " a path") +
                       (showsItem ? " for an item" : ""));
    }
    // The cached objects of the folder, by id.
    bool mbBuildRows(const RefPtr<CTreeNode>& folderNode) override {
        const RefPtr<CCacheObj>& folder = folderNode->moCacheObj;
        CCache* cache = folder->moInner->mpoCache;
        std::vector<RefPtr<CCacheObj>> children;
        cache->GetObjectsInFolder(folder->moInner->mlID, children);
        for (RefPtr<CCacheObj>& child : children)
            if (gbIsActionPaneRow(child->moInner->meType, cache->mlHideFiles != 0))
                control.GetRecords()->Add(
                    Record(RefPtr<CTreeNode>(new CTreeNode(std::move(child))), kRecordKindActionPane));
        return true;
    }
    CReportRecord* mpoAddNodeRow(RefPtr<CTreeNode> node) override {
        CReportRecord* record = Record(std::move(node), kRecordKindActionPane);
        log->push_back(name + " adds " + NameOf(record));
        control.GetRecords()->Add(record);
        return record;
    }
    void mvOnSelectionChanged() override { log->push_back(name + " selection changed"); }
    void mvReset() override { log->push_back(name + " reset"); }

protected:
    bool Apply(CCommandGUIObject& update) override { return update.mbApplyToActionPane(*this); }
};

class GuiUpdateObjectsTest : public explorer_testing::DemoDocumentTest {
protected:
    void SetUp() override {
        DemoDocumentTest::SetUp();
        if (HasFatalFailure()) return;
        doc_->m_bAutoDelete = FALSE;
        ASSERT_TRUE(frame_.Create(nullptr, u"views"));
        CCreateContext context;
        context.m_pCurrentDoc = doc_.get();
        // The pane first: the document puts the folder view first anyway.
        for (RecordingUpdateView* view : std::initializer_list<RecordingUpdateView*>{&pane_, &folder_}) {
            view->log = &log_;
            ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 300}, &frame_,
                                     view == &pane_ ? 2 : 1, &context));
            view->MakeControl();
        }
        folder_.name = "folder";
        pane_.name = "pane";
    }
    void TearDown() override {
        for (RecordingUpdateView* view : std::initializer_list<RecordingUpdateView*>{&folder_, &pane_}) {
            view->control.ResetContent();
            if (IsWindow(view->control.m_hWnd)) view->control.DestroyWindow();
            if (IsWindow(view->m_hWnd)) view->DestroyWindow();
        }
        if (IsWindow(frame_.m_hWnd)) frame_.DestroyWindow();
        DemoDocumentTest::TearDown();
    }
    void Update(CCommandGUIObject& update) { doc_->UpdateAllViews(nullptr, 0, &update); }
    std::vector<std::string> TakeLog() { return std::exchange(log_, {}); }

    class TestFrame : public CFrameWnd {
    protected:
        void PostNcDestroy() override {}
    };
    std::vector<std::string> log_;
    TestFrame frame_;
    FolderUpdateView folder_;
    PaneUpdateView pane_;
};

TEST_F(GuiUpdateObjectsTest, UpdatesReachTheFolderViewThenThePaneInOrder) {
    // The tree shows the vault with a placeholder, expanded by the user.
    RefPtr<CTreeNode> vaultNode = NodeOf(Cached(ItmObjectType_Vault, node_->mlGetRootID()));
    ASSERT_TRUE(vaultNode);
    const LONG bracket = DocumentId(u"ITM-00007.<item>");
    RefPtr<CTreeNode> bracketFolder = OpenFolder(FolderOf(bracket));  // lists the vault's folders too
    ASSERT_TRUE(bracketFolder);
    CReportRecord* vault = folder_.Record(vaultNode, kRecordKindFolderTree);
    vault->GetChilds()->Add(new CFakeRecord(kRecordKindUnloadedChildren));
    vault->SetExpanded(TRUE);
    folder_.control.AddRecord(vault);
    folder_.control.Populate();
    ASSERT_TRUE(gbHasPlaceholderChild(vault));

    // Expansion: the vault's children from its links, in link order, once.
    // The vault's link manager is given its listed folders, last id first.
    std::vector<RefPtr<CCacheObj>> subfolders;
    for (LONG id : Numbers("SELECT id FROM folders WHERE parent_id = " + std::to_string(node_->mlGetRootID())))
        if (RefPtr<CCacheObj> listed = Cached(ItmObjectType_ItemFolder, id)) subfolders.push_back(listed);
    ASSERT_GE(subfolders.size(), 2u);
    std::sort(subfolders.begin(), subfolders.end(), [](const RefPtr<CCacheObj>& a, const RefPtr<CCacheObj>& b) {
        return a->moInner->mlID > b->moInner->mlID;
    });
    for (const RefPtr<CCacheObj>& subfolder : subfolders)
        ASSERT_EQ(item_objects::Link(vaultNode->moCacheObj->moInner->mpoItem, subfolder->moInner->mpoItem), S_OK);
    std::vector<CacheObjKey> links;
    ASSERT_EQ(GetChildKeys(vaultNode->moCacheObj->moInner, links), S_OK);
    ASSERT_EQ(links.size(), subfolders.size());
    std::vector<std::string> expected{"folder CGUIExpand"};
    for (const CacheObjKey& key : links) {
        RefPtr<CCacheObj> child;
        ASSERT_TRUE(cache_->mbFindObject(key, child));
        expected.push_back("folder adds " + U8(child->moInner->moName) + " under " + NameOf(vault));
    }
    expected.insert(expected.end(), {"folder aligns " + NameOf(vault), "pane CGUIExpand"});
    CGUIExpand expand(cache_, vault);
    Update(expand);
    EXPECT_EQ(TakeLog(), expected);
    EXPECT_FALSE(gbHasPlaceholderChild(vault));
    // Again, now that the children are there: the row expands, the view's
    // own expand handling kept out meanwhile.
    CGUIExpand again(cache_, vault);
    Update(again);
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"folder CGUIExpand", "folder expand handling off", "folder expand handling on",
                                        "folder aligns " + NameOf(vault), "pane CGUIExpand"}));

    // A folder selected in the tree: the pane shows its items; an item
    // selected: its folder, for the item.
    // The item's folder, shown under the first of them.
    auto* top = DYNAMIC_DOWNCAST(CReportRecord, vault->GetChilds()->GetAt(0));
    CReportRecord* folderRecord = folder_.mpoAddNodeRecord(top, bracketFolder);
    top->SetExpanded(TRUE);
    folderRecord->SetExpanded(TRUE);
    folder_.control.Populate();
    TakeLog();
    const std::string folderId = std::to_string(bracketFolder->moCacheObj->moInner->mlID);
    CGUIIFVSelChange selectFolder(cache_, folderRecord, true);
    Update(selectFolder);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"folder CGUIIFVSelChange", "folder aligns " + NameOf(folderRecord),
                                                   "pane CGUIIFVSelChange", "pane shows " + folderId + " a path",
                                                   "pane selection changed"}));
    const std::vector<std::string> paneRows = pane_.RowNames();
    ASSERT_FALSE(paneRows.empty());
    EXPECT_NE(std::find(paneRows.begin(), paneRows.end(), "ITM-00007.<item>"), paneRows.end());

    // Items to select: the rows of the ids shown; ids not shown select none.
    CGUIAPVSelectItems selectBracket(std::set<LONG>{bracket, 999999});
    Update(selectBracket);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"folder CGUIAPVSelectItems", "pane CGUIAPVSelectItems",
                                                   "pane selection changed"}));
    EXPECT_EQ(pane_.SelectedNames(), std::vector<std::string>{"ITM-00007.<item>"});
    CGUIAPVSelectItems selectNone(std::set<LONG>{999999});
    Update(selectNone);
    TakeLog();
    EXPECT_TRUE(pane_.SelectedNames().empty());

    // A new item under the folder: one row in the folder view, which the
    // pane does not add again.
    RefPtr<CCacheObj> bracketObject = Cached(ItmObjectType_Item, bracket);
    ASSERT_TRUE(bracketObject);
    const std::size_t paneCount = pane_.RowNames().size();
    CGUINewItem newItem(cache_, folderRecord, bracketObject);
    Update(newItem);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"folder CGUINewItem",
                                                   "folder adds ITM-00007.<item> under " + NameOf(folderRecord),
                                                   "pane CGUINewItem"}));
    EXPECT_TRUE(newItem.mbDone);
    EXPECT_EQ(folderRecord->GetChilds()->GetCount(), 1);
    EXPECT_EQ(pane_.RowNames().size(), paneCount);
    EXPECT_TRUE(folder_.control.IsEditMode()) << "the new row's name is being edited";
    folder_.control.EndEditItem(FALSE);
    // Without the folder view, the pane adds the row itself.
    CGUINewItem paneOnly(cache_, folderRecord, bracketObject);
    EXPECT_TRUE(paneOnly.mbApplyToActionPane(pane_));
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"pane adds ITM-00007.<item>"});
    EXPECT_EQ(pane_.RowNames().size(), paneCount + 1);
    pane_.control.EndEditItem(FALSE);

    // A rename: both views redraw, the pane reacts to its selection.
    CGUIRename rename(cache_, nullptr, folderRecord, CString(u"Mechanics"));
    Update(rename);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"folder CGUIRename", "pane CGUIRename", "pane selection changed"}));

    // An item selected in the tree: the pane shows the item's folder.
    CReportRecord* itemRecord = DYNAMIC_DOWNCAST(CReportRecord, folderRecord->GetChilds()->GetAt(0));
    CGUIIFVSelChange selectItem(cache_, itemRecord, false);
    Update(selectItem);
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"folder CGUIIFVSelChange", "pane CGUIIFVSelChange",
                                        "pane shows " + folderId + " a path for an item", "pane selection changed"}));

    // A log-out of another vault leaves the pane alone; of this vault, the
    // vault row keeps one placeholder and the pane is emptied.
    const std::size_t shownRows = pane_.RowNames().size();
    {
        RefPtr<CCacheObjInner> otherInner(new CCacheObjInner(nullptr, ItmObjectType_Vault, 1, nullptr, u"Other"));
        RefPtr<CTreeNode> otherNode(new CTreeNode(RefPtr<CCacheObj>(new CCacheObj(otherInner, 0, 0))));
        CReportRecord* other = folder_.Record(otherNode, kRecordKindFolderTree);
        folder_.control.AddRecord(other);
        CGUILogout otherLogout(other);
        EXPECT_TRUE(otherLogout.mbApplyToActionPane(pane_));
        EXPECT_EQ(pane_.RowNames().size(), shownRows);
    }
    CGUILogout logout(vault);
    Update(logout);
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"folder CGUILogout", "pane CGUILogout", "pane shows 0 no path", "pane reset"}));
    EXPECT_TRUE(gbHasPlaceholderChild(vault));
    EXPECT_FALSE(vault->IsExpanded());
    EXPECT_TRUE(pane_.RowNames().empty());
}

}  // namespace

namespace {

TEST(ActionPaneRowsTest, ItemsAlwaysFilesAndBomsUnlessHiddenNothingElse) {
    const struct {
        LONG type;
        bool shown;
        bool shownWhileHidden;
    } kCases[] = {
        {ItmObjectType_Item, true, true},    {ItmObjectType_File, true, false},
        {ItmObjectType_BOM, true, false},    {ItmObjectType_ItemFolder, false, false},
        {ItmObjectType_Vault, false, false}, {ItmObjectType_Root_ItemFolder, false, false},
    };
    for (const auto& item : kCases) {
        EXPECT_EQ(gbIsActionPaneRow(item.type, false), item.shown) << item.type;
        EXPECT_EQ(gbIsActionPaneRow(item.type, true), item.shownWhileHidden) << item.type;
    }
}

}  // namespace
