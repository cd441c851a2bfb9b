// The rows of the report views over real item objects in a vault cache:
// what each cell shows (text, colour, bold, icon), how cells sort, what an
// edit sends to the view, when a row gets a placeholder, and the name of a
// new folder.
#include "explorer/views/action_pane_view_record.h"
#include "explorer/views/item_folder_item.h"
#include "explorer/views/item_folder_report_record.h"
#include "explorer/views/item_text.h"
#include "explorer/views/placeholder_record.h"

#include "explorer/support/shell_settings.h"

#include "explorer_testing/cache_fixture.h"

#include "ui/framework/wnd.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/window.h"
#include "ui_testing/ui_test.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace BellquistLib;
using namespace item_objects;

namespace {

std::string U8(const CString& text) { return winapi::ToUtf8(text.GetString()); }

// The action pane as its records see it: a document (none here) and one row
// icon for every node, its own numbering.
class PaneStandIn : public ActionPaneLink {
public:
    explicit PaneStandIn(int icon) : icon_(icon) {}
    CHalvaranDoc* mpoGetDocument() const override { return nullptr; }
    int mlOnNodeRefreshed(const RefPtr<CTreeNode>&) override { return icon_; }

private:
    int icon_;
};

// A record list owner for the records a test makes (each freed with it).
struct Records {
    ~Records() {
        for (CXTPReportRecord* record : made) record->InternalRelease();
    }
    template <class R>
    R* Keep(R* record) {
        made.push_back(record);
        return record;
    }
    std::vector<CXTPReportRecord*> made;
};

// The folder Parts (5) under the vault (1) with the item Bracket (7); the
// item links its part plate.zvkprt dynamically (61) and the files b.txt
// (62), A.zvkasm (63) and c.dwg (64) statically; all are cached.
class ReportCellsTest : public cache_testing::CacheTest {
protected:
    static void SetUpTestSuite() { ui_testing::EnsureApplication(); }
    void SetUp() override {
        CacheTest::SetUp();
        vault_ = Vault(kRoot);
        parts_ = Folder(5, kRoot, u"Parts");
        ObjectRecord bracket = ItemRecord(7, 5, u"Bracket");
        bracket.path = u"\\<items>\\Parts\\Bracket.<item>";
        bracket.localVersion = 0;
        bracket.latestVersion = 3;
        item_ = LinkedItem(bracket);
        plate_ = Make(UnderItem(FileRecord(61, 5, -1, u"plate.zvkprt"), 7));
        for (auto [id, name] : {std::pair{62, u"b.txt"}, {63, u"A.zvkasm"}, {64, u"c.dwg"}})
            statics_.push_back(Make(UnderItem(FileRecord(id, 5, -1, name), 7)));
        ASSERT_EQ(Link(item_, plate_, LinkType_Dynamic), S_OK);
        for (IItmObject* file : statics_) ASSERT_EQ(Link(item_, file, LinkType_Static), S_OK);
        for (IItmObject* object :
             {vault_.GetInterfacePtr(), parts_.GetInterfacePtr(), item_.GetInterfacePtr(), plate_.GetInterfacePtr()})
            Add(object);
        for (IItmObject* file : statics_) Add(file);
        gvSetShellHidesExtensions(false);
    }
    void TearDown() override {
        gvSetShellHidesExtensions(false);
        vault_ = parts_ = item_ = plate_ = nullptr;
        statics_.clear();
        CacheTest::TearDown();
    }

    RefPtr<CTreeNode> NodeOf(const CacheObjKey& key) { return RefPtr<CTreeNode>(new CTreeNode(Find(key))); }
    RefPtr<CTreeNode> NodeUnder(const CacheLinkKey& key) { return RefPtr<CTreeNode>(new CTreeNode(FindLink(key))); }
    std::string Cell(CXTPReportRecord* record, int column) { return U8(record->GetItem(column)->GetCaption(nullptr)); }

    CComPtr<IItmObject> vault_, parts_, item_, plate_;
    std::vector<CComPtr<IItmObject>> statics_;
};

TEST_F(ReportCellsTest, AnItemRowShowsItsNameVersionFileAndPlace) {
    PaneStandIn pane(4);
    Records records;
    auto* row = records.Keep(new CActionPaneViewRecord(&pane, NodeOf({ItmObjectType_Item, 7, -1})));
    ASSERT_EQ(row->GetItemCount(), kActionPaneColumnCount);
    EXPECT_EQ(row->mlKind, kRecordKindActionPane);
    EXPECT_EQ(row->moNode->mpoLastRecord, row);
    EXPECT_EQ(Cell(row, kColumnItemId), "Bracket");
    EXPECT_EQ(Cell(row, kColumnVersion), "-/3");
    EXPECT_EQ(Cell(row, kColumnFile), "plate.zvkprt");  // the dynamic link wins
    EXPECT_EQ(Cell(row, kColumnConfiguration), "");     // files only
    EXPECT_EQ(Cell(row, kColumnFoundIn), "\\Parts");
    EXPECT_EQ(row->GetItem(kColumnItemId)->GetIconIndex(), 4);
    EXPECT_EQ(row->GetItem(kColumnName)->GetIconIndex(), XTP_REPORT_NOICON);
    EXPECT_TRUE(row->GetItem(kColumnItemId)->IsEditable());
    EXPECT_FALSE(row->GetItem(kColumnState)->IsEditable());
    EXPECT_EQ(row->GetItem(kColumnItemId)->GetTextColor(), kPlainColour);

    gvSetShellHidesExtensions(true);
    EXPECT_EQ(Cell(row, kColumnItemId), "Bracket");
    EXPECT_EQ(Cell(row, kColumnFile), "plate");
}

TEST_F(ReportCellsTest, TheFileNameIsTheFirstCadNameOfTheStaticLinks) {
    // Without the dynamic link: b.txt, A.zvkasm and c.dwg - the CAD names
    // win, and A.zvkasm orders before c.dwg without regard to case.
    CComPtr<IItmLinkManager> links = LinkManagerOf(item_);
    ItmUniqueID dynamic{};
    dynamic.meObjectType = ItmObjectType_File;
    dynamic.mlObjectID = 61;
    dynamic.mlConfigID = -1;
    ASSERT_EQ(links->RemoveLink(&dynamic), S_OK);
    EXPECT_EQ(winapi::ToUtf8(goLinkedFileName(Find({ItmObjectType_Item, 7, -1}))), "A.zvkasm");
    gvSetShellHidesExtensions(true);
    EXPECT_EQ(winapi::ToUtf8(ghItemTextValue(Find({ItmObjectType_Item, 7, -1}), kColumnFile)), "A");
}

TEST_F(ReportCellsTest, FileNamesLoseTheirExtensionOnlyWhenTheShellHidesThem) {
    RefPtr<CCacheObj> plate = FindLink({ItmObjectType_File, ItmObjectType_Item, 7, 61, -1});
    ASSERT_TRUE(plate);
    EXPECT_EQ(winapi::ToUtf8(ghItemTextValue(plate, kColumnItemId)), "plate.zvkprt");
    gvSetShellHidesExtensions(true);
    EXPECT_EQ(winapi::ToUtf8(ghItemTextValue(plate, kColumnItemId)), "plate");
    EXPECT_EQ(winapi::ToUtf8(ghItemTextValue(plate, kColumnFoundIn)), "C:\\View");
}

TEST_F(ReportCellsTest, OnlyTheDynamicallyLinkedFileOfItsItemIsBold) {
    EXPECT_TRUE(gbItemTextBold(FindLink({ItmObjectType_File, ItmObjectType_Item, 7, 61, -1})));
    EXPECT_FALSE(gbItemTextBold(FindLink({ItmObjectType_File, ItmObjectType_Item, 7, 63, -1})));
    EXPECT_FALSE(gbItemTextBold(Find({ItmObjectType_Item, 7, -1})));  // files only
}

TEST_F(ReportCellsTest, AnItemNotUpToDateIsRedWithTheRefreshIconInEveryViewThatShowsIt) {
    ObjectRecord stale = ItemRecord(8, 5, u"Shaft");
    stale.upToDate = false;
    stale.localVersion = 2;
    stale.latestVersion = 3;
    stale.dirty = true;
    CComPtr<IItmObject> item = LinkedItem(stale);
    Add(item);
    RefPtr<CTreeNode> node = NodeOf({ItmObjectType_Item, 8, -1});
    // Two views number their icons differently; neither disturbs the other,
    // however often they draw.
    PaneStandIn first(4), second(10);
    Records records;
    auto* a = records.Keep(new CActionPaneViewRecord(&first, node));
    auto* b = records.Keep(new CActionPaneViewRecord(&second, node));
    for (int draw = 0; draw < 3; ++draw) {
        EXPECT_EQ(Cell(a, kColumnItemId), "Shaft");
        EXPECT_EQ(Cell(b, kColumnItemId), "Shaft");
        EXPECT_EQ(a->GetItem(kColumnItemId)->GetIconIndex(), 5);
        EXPECT_EQ(b->GetItem(kColumnItemId)->GetIconIndex(), 11);
    }
    EXPECT_EQ(a->GetItem(kColumnItemId)->GetTextColor(), kOutOfDateColour);
    EXPECT_EQ(Cell(a, kColumnVersion), "-/3");             // a dirty item has no local version
    EXPECT_EQ(node->moCacheObj->moInner->mlIconIndex, 0);  // the shared object keeps none

    // A cell made while the item was up to date flips at its next draw.
    CItemText cell(kColumnItemId, node->moCacheObj, true, 20);
    EXPECT_EQ(cell.GetIconIndex(), 20);
    cell.GetCaption(nullptr);
    EXPECT_EQ(cell.GetIconIndex(), 21);
    item = nullptr;
}

TEST_F(ReportCellsTest, CellsSortByTheirCaptionsWithoutRegardToCase) {
    CComPtr<IItmObject> upper = LinkedItem(ItemRecord(9, 5, u"ABD"));
    CComPtr<IItmObject> lower = LinkedItem(ItemRecord(10, 5, u"abc"));
    Add(upper);
    Add(lower);
    CItemText a(kColumnItemId, Find({ItmObjectType_Item, 10, -1}), true);
    CItemText b(kColumnItemId, Find({ItmObjectType_Item, 9, -1}), true);
    EXPECT_EQ(a.Compare(nullptr, &b), -1);
    EXPECT_EQ(b.Compare(nullptr, &a), 1);
    EXPECT_EQ(a.Compare(nullptr, &a), 0);
    upper = lower = nullptr;
}

TEST_F(ReportCellsTest, ThePlaceholderFollowsTheLinkManager) {
    struct Case {
        bool forFolder;
        LONG recordKind;
        bool unloadedChildren;
        bool hasLinks;
        LONG placeholder;  // 0: none
    };
    const Case cases[] = {
        {false, kRecordKindActionPane, false, false, 0},
        {false, kRecordKindActionPane, true, false, kRecordKindUnloadedChildren},
        {false, kRecordKindActionPane, true, true, 0},
        {true, kRecordKindFolderTree, false, true, kRecordKindFolderWithLinks},
        {true, kRecordKindFolderTree, false, false, kRecordKindUnloadedChildren},
        {true, kRecordKindNone, false, false, 0},
        {true, kRecordKindNone, true, false, kRecordKindUnloadedChildren},
    };
    LONG id = 100;
    for (const Case& c : cases) {
        ObjectRecord record = c.forFolder ? FolderRecord(id, kRoot, u"F") : ItemRecord(id, 5, u"I");
        record.hasChildren = c.unloadedChildren;
        CComPtr<IItmObject> object = c.forFolder ? Make(record) : LinkedItem(record);
        CComPtr<IItmObject> child = Make(FileRecord(id + 1, 5, -1, u"x.txt"));
        if (c.hasLinks) ASSERT_EQ(Link(object, child), S_OK);
        Records records;
        auto* owner = records.Keep(new CReportRecord());
        owner->mlKind = c.recordKind;
        CFakeRecord* placeholder = nullptr;
        EXPECT_EQ(ghMakePlaceholderRecord(owner, LinkManagerOf(object), c.forFolder, &placeholder), S_OK);
        EXPECT_EQ(placeholder ? placeholder->mlKind : 0, c.placeholder)
            << "folder " << c.forFolder << " kind " << c.recordKind << " unloaded " << c.unloadedChildren << " links "
            << c.hasLinks;
        if (placeholder) {
            owner->GetChilds()->Add(placeholder);
            EXPECT_TRUE(gbHasPlaceholderChild(owner));
        }
        id += 2;
    }
    EXPECT_EQ(ghMakePlaceholderRecord(nullptr, nullptr, true, nullptr), E_POINTER);
}

TEST_F(ReportCellsTest, ANewFolderTakesTheFirstFreeNumberedName) {
    Records records;
    auto* parent = records.Keep(new CReportRecord());
    EXPECT_EQ(winapi::ToUtf8(goNewFolderName(parent)), "New Item Folder");
    for (const char16_t* name : {u"New Item Folder", u"New Item Folder 1", u"Other"}) {
        RefPtr<CCacheObjInner> inner(new CCacheObjInner(nullptr, ItmObjectType_ItemFolder, 0, nullptr, name));
        auto* child =
            new CReportRecord(RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>(new CCacheObj(inner)))), nullptr);
        parent->GetChilds()->Add(child);
    }
    CItemFolderReportRecord* made = records.Keep(CreateFolderRecord(nullptr, parent));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->newFolder, 1);
    EXPECT_EQ(made->mlKind, kRecordKindNone);
    ASSERT_EQ(made->GetItemCount(), 1);
    CXTPReportRecordItem* cell = made->GetItem(0);
    EXPECT_EQ(U8(cell->GetCaption(nullptr)), "New Item Folder 2");
    EXPECT_EQ(cell->GetIconIndex(), kFolderTreeFolderIcon);
    EXPECT_TRUE(cell->IsEditable());
    EXPECT_EQ(cell->GetEditOptions(nullptr)->m_nMaxLength, 255);
    EXPECT_EQ(made->moNode->moCacheObj->moInner->mlID, 0);
    EXPECT_EQ(made->moNode->moCacheObj->moInner->meType, ItmObjectType_ItemFolder);
}

// The view under the folder tree's control: the edit messages it is sent.
class EditRecorder : public ui::Window {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kFolderNameEditMessage || message == kItemNameEditMessage)
            edits.push_back(std::to_string(message) + " " + winapi::ToUtf8(reinterpret_cast<LPCWSTR>(lParam)));
        return ui::Window::WindowProc(message, wParam, lParam);
    }
    std::vector<std::string> edits;
};

TEST_F(ReportCellsTest, TheFolderTreeShowsNamesAndIconsAndSendsEditsToItsView) {
    EditRecorder view;
    ASSERT_TRUE(view.Create(nullptr, u"EditRecorder", RECT{0, 0, 300, 200}, 0));
    CXTPReportControl control;
    control.AddColumn(new CXTPReportColumn(0, u"Name", 200));
    ASSERT_TRUE(
        control.CWnd::Create(nullptr, nullptr, WS_CHILD, RECT{0, 0, 300, 200}, CWnd::FromHandle(view.Handle()), 100));

    auto* vault = new CItemFolderReportRecord(NodeOf({ItmObjectType_Vault, kRoot, -1}), nullptr);
    auto* folder = new CItemFolderReportRecord(NodeOf({ItmObjectType_ItemFolder, 5, -1}), nullptr);
    auto* item = new CItemFolderReportRecord(NodeOf({ItmObjectType_Item, 7, -1}), nullptr);
    control.AddRecord(vault);
    vault->GetChilds()->Add(folder);
    folder->GetChilds()->Add(item);
    EXPECT_EQ(vault->mlKind, kRecordKindFolderTree);
    EXPECT_EQ(vault->GetItem(0)->GetIconIndex(), kFolderTreeVaultIcon);
    EXPECT_EQ(folder->GetItem(0)->GetIconIndex(), kFolderTreeFolderIcon);
    EXPECT_EQ(item->GetItem(0)->GetIconIndex(), kFolderTreeItemIcon);
    EXPECT_EQ(U8(item->GetItem(0)->GetCaption(nullptr)), "Bracket");
    EXPECT_FALSE(vault->GetItem(0)->IsEditable());
    EXPECT_TRUE(folder->GetItem(0)->IsEditable());

    XTP_REPORTRECORDITEM_ARGS args;
    args.pControl = &control;
    folder->GetItem(0)->OnEditChanged(&args, u"Parts 2");
    item->GetItem(0)->OnEditChanged(&args, u"Bracket 2");
    folder->GetItem(0)->OnEditCanceled(&args);  // confirms the name as it stands
    item->GetItem(0)->OnEditCanceled(&args);    // sends nothing
    EXPECT_EQ(view.edits, (std::vector<std::string>{"1025 Parts 2", "1028 Bracket 2", "1025 Parts"}));
    control.DestroyWindow();
    view.edits.clear();
}

}  // namespace
