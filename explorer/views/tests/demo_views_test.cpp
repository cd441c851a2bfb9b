// The report views' rows, selection queries and payloads over the demo
// vault as the item server gives it: records and cells of items, files and
// BOMs; the kinds of mixed selections; a copy taken in one window and
// pasted in another; files a file manager copied pasted on a row; and a
// picture of the action pane with its icons.
#include "explorer/views/action_pane_view_record.h"
#include "explorer/views/icon_cache.h"
#include "explorer/views/item_folder_report_record.h"
#include "explorer/views/item_text.h"
#include "explorer/views/master_view_helper.h"

#include "explorer/interaction/application_payload.h"
#include "explorer/interaction/halvaran_items_format.h"

#include "explorer/document/halvaran_doc.h"
#include "explorer/support/icons_manager.h"
#include "explorer/support/shell_settings.h"

#include "explorer_testing/payload_application.h"
#include "explorer_testing/item_cache_session_fixture.h"

#include "common/error_codes.h"

#include "bellquist/enums.h"
#include "com_testing/register_server.h"
#include "oxnvault/ids.h"
#include "com/bstr.h"
#include "com/bstr_t.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/toolkit/report/report_columns.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_header.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "ui/prompter.h"
#include "ui/window.h"
#include "ui_testing/scripted_prompter.h"
#include "winapi/text.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace BellquistLib;
using explorer_testing::demo::Drawing;
using explorer_testing::demo::Item;
using explorer_testing::demo::Part;

namespace {

std::string U8(const CString& text) { return winapi::ToUtf8(text.GetString()); }
std::string U8(const std::u16string& text) { return winapi::ToUtf8(text); }

using explorer_testing::PayloadApplication;

// A report view of a frame, as the records and the helper meet it: its
// control (in a window of its own), its document, its kind, what it shows;
// the action pane numbers its row icons in an icon cache.
class ViewStandIn : public MasterViewLink, public ActionPaneLink {
public:
    ViewStandIn(CHalvaranDoc* document, bool actionPane) : document_(document), actionPane_(actionPane) {
        frame.Create(nullptr, u"ViewStandIn", RECT{0, 0, 900, 320}, 0);
        for (LONG column = 0; column < (actionPane ? kActionPaneColumnCount : 1); ++column)
            control.AddColumn(new CXTPReportColumn(column, kCaptions[column], column == 0 ? 190 : 101));
        control.GetColumns()->GetAt(0)->SetTreeColumn(TRUE);
        control.GetReportHeader()->SetAutoColumnSizing(FALSE);
        control.CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 900, 320},
                             CWnd::FromHandle(frame.Handle()), 100);
    }
    ~ViewStandIn() { control.DestroyWindow(); }

    CXTPReportControl* mpoGetReportControl() const override { return const_cast<CXTPReportControl*>(&control); }
    CHalvaranDoc* mpoGetDocument() const override { return document_; }
    HWND mhGetWindow() const override { return frame.Handle(); }
    bool mbIsActionPane() const override { return actionPane_; }
    HRESULT mhSelectPath(const CString&, CReportRecord**, UINT) override { return E_NOTIMPL; }
    RefPtr<CTreeNode> mpoGetShownNode() const override { return shown; }
    // The row icons: an item's up-to-date icon (its refresh icon next), a
    // BOM's, and a file's by its type.
    int mlOnNodeRefreshed(const RefPtr<CTreeNode>& node) override {
        if (!icons || !node || !node->moCacheObj) return -1;
        switch (node->moCacheObj->moInner->meType) {
        case ItmObjectType_Item:
            return itemIcon;
        case ItmObjectType_BOM:
            return bomIcon;
        case ItmObjectType_File:
            return icons->mlGetFileIconIndex(node->moCacheObj->moInner->moName.c_str(), nullptr);
        default:
            return icons->mlGetResourceIcon(122, kIconPlain, u"PNG_FOLDER_GRAY", 3);
        }
    }

    // The row of `record` after a Populate.
    CXTPReportRow* RowOf(CXTPReportRecord* record) { return control.GetRows()->Find(record); }
    void Select(std::vector<CXTPReportRecord*> records) {
        control.GetSelectedRows()->Clear();
        for (CXTPReportRecord* record : records) control.GetSelectedRows()->Add(RowOf(record));
    }

    static constexpr const WCHAR* kCaptions[] = {u"Item ID",        u"Name", u"Version",       u"State",
                                                 u"Checked Out By", u"File", u"Configuration", u"Found In"};
    ui::Window frame;
    CXTPReportControl control;
    RefPtr<CTreeNode> shown;
    IconCache* icons = nullptr;  // Not owned.
    int itemIcon = -1;
    int bomIcon = -1;

private:
    CHalvaranDoc* document_;
    bool actionPane_;
};

class DemoViewsTest : public explorer_testing::ItemCacheSessionTest {
protected:
    // The cases share one seeded vault, put back before each.
    static void SetUpTestSuite() { SeedOncePerSuite(); }
    static void TearDownTestSuite() { DropSuiteSeed(); }
    void SetUp() override {
        ItemCacheSessionTest::SetUp();
        if (HasFatalFailure()) return;
        app_.reset();
        app_ = std::make_unique<PayloadApplication>();
        document_ = std::make_unique<CHalvaranDoc>();
        document_->moVaultManager = new CVaultManager;
        document_->moVaultManager->LoadVaults();
        document_->mvSetCurrentVault(created_.viewId);
        // The document's own node of the vault, attached as the document's
        // attach leaves it: logged in as the designer, whose id the item the
        // designer checked out names.
        RefPtr<CVaultNode> listed = document_->moVaultManager->FindVaultNode(created_.viewId);
        ASSERT_TRUE(listed) << "the demo vault is listed";
        ASSERT_TRUE(listed->mpoGetCache());  // the list made it
        ASSERT_EQ(listed->mhBeginAttach(manager_), S_OK);
        CComPtr<IItmObject> root;
        root.Attach(listed->CreateItemsRootFolder(rootFolderId_));
        ASSERT_TRUE(root);
        ASSERT_EQ(listed->mhSetRootObject(root, rootFolderId_), S_OK);
        // Its vault object, whose file-browse dialog the file pickers show.
        ASSERT_EQ(com_testing::RegisterServerLibrary(u"OxnVault.dll"), S_OK);
        CComPtr<IUnknown> vaultObject;
        ASSERT_EQ(CoCreateInstance(OxnVaultLib::CLSID_OxnVault, nullptr, CLSCTX_INPROC_SERVER, IUnknown::kIid,
                                   reinterpret_cast<void**>(&vaultObject)),
                  S_OK);
        ASSERT_EQ(listed->mhSetVault(vaultObject), S_OK);
        node_ = listed;
        cache_ = listed->mpoGetCache();
        gvSetShellHidesExtensions(false);
        // The folders of the items the tests use, listed as the tree does.
        mechanical_ = ListPath({u"Mechanical"});
        bearings_ = ListPath({u"Mechanical", u"Bearings"});
        ListPath({u"Electrical", u"Connectors"});
        assemblies_ = ListPath({u"Assemblies"});
        LONG designer = 0;
        const RefPtr<CCacheObj> checkedOut = CachedItem(Item(25));
        ASSERT_TRUE(checkedOut);
        ASSERT_EQ(checkedOut->moInner->mpoItem->get_UserID(&designer), S_OK);
        ASSERT_EQ(listed->mhTakeLogin(designer, _bstr_t(u"Designer"), nullptr), S_OK);
        ASSERT_EQ(listed->mhEndAttach(), S_OK);
    }
    void TearDown() override {
        gvSetClipboardContainer(nullptr);
        QGuiApplication::clipboard()->clear();
        gvSetShellHidesExtensions(false);
        mechanical_ = bearings_ = assemblies_ = nullptr;
        document_.reset();
        ItemCacheSessionTest::TearDown();
    }

    static RefPtr<CTreeNode> NodeOf(const RefPtr<CCacheObj>& object) {
        return RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>(object)));
    }
    // The object under `parent` of that type and name, as a node.
    RefPtr<CTreeNode> NodeUnder(const RefPtr<CCacheObj>& parent, ItmObjectType type, const std::u16string& name) {
        RefPtr<CCacheObj> object = Under(parent, type, name);
        EXPECT_TRUE(object) << U8(name);
        return object ? NodeOf(object) : RefPtr<CTreeNode>();
    }
    // The first BOM linked under `item`.
    RefPtr<CTreeNode> BomUnder(const RefPtr<CCacheObj>& item) {
        for (const auto& [key, occurrence] : cache_->Links())
            if (occurrence->moInner->meType == ItmObjectType_BOM && occurrence->meParentType == ItmObjectType_Item &&
                occurrence->mlParentID == item->moInner->mlID)
                return NodeOf(occurrence);
        return nullptr;
    }
    static std::string Cell(CXTPReportRecord* record, int column) {
        return U8(record->GetItem(column)->GetCaption(nullptr));
    }
    // A live property of the object's item.
    static std::string StateOf(const RefPtr<CCacheObj>& object) {
        BSTR state = nullptr;
        object->moInner->mpoItem->get_State(&state);
        std::string text = winapi::ToUtf8(com::BstrText(state));
        SysFreeString(state);
        return text;
    }

    std::unique_ptr<CHalvaranDoc> document_;
    RefPtr<CCacheObj> mechanical_, bearings_, assemblies_;
};

TEST_F(DemoViewsTest, RecordsShowItemsFilesAndBomsAsTheVaultHasThem) {
    const RefPtr<CCacheObj> item3 = CachedItem(Item(3));
    const RefPtr<CCacheObj> item10 = CachedItem(Item(10));
    const RefPtr<CCacheObj> item25 = CachedItem(Item(25));
    ASSERT_TRUE(item3 && item10 && item25);
    LoadTree(item3);
    LoadTree(item10);
    ViewStandIn pane(document_.get(), true);

    auto* item = new CActionPaneViewRecord(&pane, NodeOf(item3));
    auto* part = new CActionPaneViewRecord(&pane, NodeUnder(item3, ItmObjectType_File, Part(3)));
    auto* drawing = new CActionPaneViewRecord(&pane, NodeUnder(item3, ItmObjectType_File, Drawing(3)));
    auto* bom = new CActionPaneViewRecord(&pane, BomUnder(item10));
    auto* checkedOut = new CActionPaneViewRecord(&pane, NodeOf(item25));
    for (CXTPReportRecord* record : {item, part, drawing, bom, checkedOut}) pane.control.AddRecord(record);
    ASSERT_TRUE(bom->moNode) << "item 10 has a BOM";
    EXPECT_EQ(item->mpoDocument, document_.get());

    // The item: its name without the item extension, its version as local
    // (none here) over latest, its state, its part as its file, its folder.
    EXPECT_EQ(Cell(item, kColumnItemId), "ITM-00003");
    EXPECT_TRUE(std::regex_match(Cell(item, kColumnVersion), std::regex("-/[1-9][0-9]*")))
        << Cell(item, kColumnVersion);
    EXPECT_EQ(Cell(item, kColumnState), StateOf(item3));
    EXPECT_FALSE(Cell(item, kColumnState).empty());
    EXPECT_EQ(Cell(item, kColumnCheckedOutBy), "");
    EXPECT_EQ(Cell(item, kColumnFile), U8(Part(3)));
    EXPECT_EQ(Cell(item, kColumnFoundIn), winapi::ToUtf8(ViewPath()) + "\\Mechanical\\Bearings");
    EXPECT_EQ(item->GetItem(kColumnItemId)->GetTextColor(), kPlainColour);

    // Its files: names with extensions as the desktop shows them; the part,
    // its dynamic link, in bold.
    EXPECT_EQ(Cell(part, kColumnItemId), U8(Part(3)));
    EXPECT_EQ(Cell(drawing, kColumnItemId), U8(Drawing(3)));
    EXPECT_TRUE(part->GetItem(kColumnItemId)->IsBold());
    EXPECT_FALSE(drawing->GetItem(kColumnItemId)->IsBold());
    EXPECT_TRUE(std::regex_match(Cell(part, kColumnVersion), std::regex("[-0-9]+/[1-9][0-9]*")));
    gvSetShellHidesExtensions(true);
    EXPECT_EQ(Cell(part, kColumnItemId), "P-00003");
    EXPECT_EQ(Cell(item, kColumnItemId), "ITM-00003");
    EXPECT_EQ(Cell(item, kColumnFile), "P-00003");
    gvSetShellHidesExtensions(false);

    // The BOM of the assembly, and the checked-out item with its holder.
    EXPECT_EQ(Cell(bom, kColumnItemId), U8(bom->moNode->moCacheObj->moInner->moName));
    EXPECT_EQ(Cell(bom, kColumnConfiguration), "");
    EXPECT_EQ(Cell(checkedOut, kColumnItemId), "ITM-00025");
    EXPECT_NE(Cell(checkedOut, kColumnCheckedOutBy), "");

    // Every row becomes its node's record; the item's children are loaded,
    // so it needs no placeholder.
    EXPECT_EQ(part->moNode->mpoLastRecord, part);
    EXPECT_FALSE(item->HasChildren());
}

TEST_F(DemoViewsTest, SelectionQueriesTellMixedSelectionsApart) {
    const RefPtr<CCacheObj> item1 = CachedItem(Item(1));
    const RefPtr<CCacheObj> item3 = CachedItem(Item(3));
    const RefPtr<CCacheObj> item25 = CachedItem(Item(25));
    ASSERT_TRUE(item1 && item3 && item25);
    LoadTree(item3);

    // The folder tree: Mechanical with its sub-folder Bearings and items.
    ViewStandIn tree(document_.get(), false);
    auto* mechanical = new CItemFolderReportRecord(NodeOf(mechanical_), document_.get());
    auto* bearings = new CItemFolderReportRecord(NodeOf(bearings_), document_.get());
    auto* first = new CItemFolderReportRecord(NodeOf(item1), document_.get());
    auto* third = new CItemFolderReportRecord(NodeOf(item3), document_.get());
    tree.control.AddRecord(mechanical);
    mechanical->GetChilds()->Add(first);
    mechanical->GetChilds()->Add(bearings);
    bearings->GetChilds()->Add(third);
    mechanical->SetExpanded(TRUE);
    bearings->SetExpanded(TRUE);
    tree.control.Populate();
    CMasterViewHelper treeHelper(&tree);

    struct Case {
        std::vector<CXTPReportRecord*> selected;
        LONG countClass;
        LONG objectType;
    };
    for (const Case& c : {Case{{mechanical, third}, kSelectionMixed, ItmObjectType_Item},
                          Case{{first, third}, kSelectionSeveralOfOneKind, ItmObjectType_Item},
                          Case{{third}, kSelectionOne, ItmObjectType_Item},
                          Case{{mechanical, bearings}, kSelectionSeveralOfOneKind, ItmObjectType_ItemFolder},
                          Case{{}, kSelectionNothing, 0}}) {
        tree.Select(c.selected);
        LONG countClass = 0, objectType = -1;
        treeHelper.mvGetSelectionKind(countClass, objectType);
        EXPECT_EQ(countClass, c.countClass) << c.selected.size();
        EXPECT_EQ(objectType, c.objectType) << c.selected.size();
    }
    tree.Select({first, third});
    EXPECT_EQ(treeHelper.GetSelectedRecords(), nullptr);  // two rows: no single object
    std::vector<RefPtr<CTreeNode>> nodes;
    treeHelper.GetSelectedNodes(nodes, CViewHelper::kItemKind);
    EXPECT_EQ(nodes.size(), 2u);
    tree.Select({third});
    EXPECT_EQ(treeHelper.GetSelectedRecords(), third);
    RefPtr<CTreeNode> parent;
    ASSERT_TRUE(treeHelper.mbGetParentNode(third->moNode, parent));
    EXPECT_EQ(parent->moCacheObj, bearings_);
    EXPECT_EQ(treeHelper.mpoGetFolderRow(), tree.RowOf(bearings));  // the selected item's folder
    EXPECT_TRUE(treeHelper.GetViewVault());

    // The action pane: an item with its part, and the checked-out item.
    ViewStandIn pane(document_.get(), true);
    auto* item = new CActionPaneViewRecord(&pane, NodeOf(item3));
    auto* part = new CActionPaneViewRecord(&pane, NodeUnder(item3, ItmObjectType_File, Part(3)));
    auto* other = new CActionPaneViewRecord(&pane, NodeOf(item25));
    pane.control.AddRecord(item);
    item->GetChilds()->Add(part);
    pane.control.AddRecord(other);
    item->SetExpanded(TRUE);
    pane.control.Populate();
    CMasterViewHelper paneHelper(&pane);
    for (const Case& c :
         {Case{{item, part}, kSelectionMixed, ItmObjectType_Item}, Case{{part}, kSelectionOne, ItmObjectType_File},
          Case{{item, other}, kSelectionSeveralOfOneKind, ItmObjectType_Item}}) {
        pane.Select(c.selected);
        LONG countClass = 0, objectType = -1;
        paneHelper.mvGetSelectionKind(countClass, objectType);
        EXPECT_EQ(countClass, c.countClass) << c.selected.size();
        EXPECT_EQ(objectType, c.objectType) << c.selected.size();
    }
    // Files alone have no menu in the folder tree's kind of view.
    ViewStandIn files(document_.get(), false);
    auto* lone = new CActionPaneViewRecord(&files, NodeUnder(item3, ItmObjectType_File, Part(3)));
    files.control.AddRecord(lone);
    files.control.Populate();
    files.Select({lone});
    LONG countClass = 0, objectType = 0;
    CMasterViewHelper(&files).mvGetSelectionKind(countClass, objectType);
    EXPECT_EQ(countClass, kSelectionNothing);

    // With nothing selected the action pane offers what it shows, by mask.
    pane.Select({});
    pane.shown = NodeOf(item3);
    nodes.clear();
    paneHelper.mvGetSelectedNodesOrFolder(nodes, CViewHelper::kItemKind, true);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0], pane.shown);
    nodes.clear();
    paneHelper.mvGetSelectedNodesOrFolder(nodes, CViewHelper::kFolderKind, true);
    EXPECT_TRUE(nodes.empty());
    pane.shown = NodeOf(bearings_);
    paneHelper.mvGetSelectedNodesOrFolder(nodes, CViewHelper::kFolderKind, true);
    EXPECT_EQ(nodes.size(), 1u);
    nodes.clear();
    paneHelper.mvGetSelectedNodesOrFolder(nodes, CViewHelper::kFolderKind, false);
    EXPECT_TRUE(nodes.empty());

    // The expanded item rows of the pane.
    nodes.clear();
    paneHelper.mvGetAllRowNodes(nodes);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]->moCacheObj, item3);
    EXPECT_TRUE(CMasterViewHelper(nullptr).GetViewVault() == nullptr);
}

TEST_F(DemoViewsTest, ACopyTakenInOneWindowIsPastedInAnother) {
    const RefPtr<CCacheObj> item3 = CachedItem(Item(3));
    ASSERT_TRUE(item3);
    // The first window's action pane: the item, copied.
    ViewStandIn source(document_.get(), true);
    auto* item = new CActionPaneViewRecord(&source, NodeOf(item3));
    source.control.AddRecord(item);
    source.control.Populate();
    source.Select({item});
    RefPtr<CDragDropContainer> copied;
    ASSERT_EQ(CMasterViewHelper(&source).mhCreatePayload(kPayloadCopy, {}, nullptr, nullptr, copied), S_OK);
    ASSERT_TRUE(copied);
    EXPECT_EQ(GetClipboardContainer(), copied);  // published for every frame
    EXPECT_EQ(copied->mlKindFlags, static_cast<DWORD>(kHoldsItem));
    EXPECT_EQ(copied->mlSourceViewKind, 2);
    ASSERT_EQ(copied->moPaths.size(), 1u);
    EXPECT_EQ(U8(copied->moPaths[0]),
              winapi::ToUtf8(ViewPath()) + "\\<items>\\Mechanical\\Bearings\\ITM-00003.<item>\\");
    ASSERT_TRUE(gbPutHalvaranItemsOnClipboard(copied->moPaths));  // for other programs

    // The second window's folder tree pastes it into Mechanical.
    ViewStandIn target(document_.get(), false);
    auto* mechanical = new CItemFolderReportRecord(NodeOf(mechanical_), document_.get());
    target.control.AddRecord(mechanical);
    target.control.Populate();
    CMasterViewHelper paste(&target);
    const RefPtr<CDragDropContainer> published = GetClipboardContainer();
    published->mpoTargetView = &target;
    published->mlTargetViewKind = glViewKind(&target);
    published->mpoTargetRecord = mechanical;
    EXPECT_EQ(paste.mhCheckPasteOfPayload(), S_OK);
    EXPECT_TRUE(published->mbCanDropOn(mechanical->moNode));
    // An item is never pasted onto itself: its own path refuses it first.
    published->mpoTargetRecord = item;
    EXPECT_EQ(paste.mhCheckPasteOfPayload(), E_ITEM_INVALID_TARGET);
    EXPECT_FALSE(published->mbCanDropOn(item->moNode));

    // The private list on the clipboard becomes a file payload on the
    // selected row of the other window.
    target.Select({mechanical});
    ASSERT_TRUE(paste.PasteFromClipboard());
    const RefPtr<CDragDropContainer> files = GetClipboardContainer();
    ASSERT_TRUE(files && files != copied);
    EXPECT_EQ(files->mlOperation, kPayloadFiles);
    EXPECT_EQ(files->moPaths, copied->moPaths);
    EXPECT_EQ(files->mpoTargetRecord, mechanical);
    EXPECT_EQ(files->mlKindFlags, static_cast<DWORD>(kHoldsPathsOnly));
}

TEST_F(DemoViewsTest, FilesCopiedByAFileManagerArePastedOnTheSelectedRow) {
    const RefPtr<CCacheObj> item3 = CachedItem(Item(3));
    ASSERT_TRUE(item3);
    ViewStandIn tree(document_.get(), false);
    auto* item = new CItemFolderReportRecord(NodeOf(item3), document_.get());
    auto* folder = new CItemFolderReportRecord(NodeOf(mechanical_), document_.get());
    tree.control.AddRecord(folder);
    tree.control.AddRecord(item);
    tree.control.Populate();
    CMasterViewHelper helper(&tree);

    const std::string file = view_.string() + "/Projects/Conveyor/Parts/" + U8(Part(1));
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("x-special/gnome-copied-files"),
                  "copy\n" + QUrl::fromLocalFile(QString::fromStdString(file)).toEncoded() + "\n");
    QGuiApplication::clipboard()->setMimeData(mime);

    tree.Select({item, folder});
    EXPECT_FALSE(helper.PasteFromClipboard());  // no single target row
    tree.Select({item});
    ASSERT_TRUE(helper.PasteFromClipboard());
    const RefPtr<CDragDropContainer> payload = GetClipboardContainer();
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->mlOperation, kPayloadFiles);
    ASSERT_EQ(payload->moPaths.size(), 1u);
    EXPECT_EQ(U8(payload->moPaths[0]), file);
    EXPECT_EQ(payload->mpoTargetRecord, item);
    // A vault file may join an item; an item folder takes items only.
    EXPECT_EQ(payload->mhCheckTarget(item->moNode), S_OK);
    EXPECT_TRUE(payload->mbCanDropOn(item->moNode));
    EXPECT_EQ(payload->mhCheckTarget(folder->moNode), E_ITEM_INVALID_SOURCE);
    // A file outside the vault's view folder may land nowhere.
    const RefPtr<CDragDropContainer> outside(
        new CDragDropContainer(std::vector<std::u16string>{u"/home/ann/plate.zvkprt"}, kPayloadFiles, item, &tree));
    EXPECT_EQ(outside->mhCheckTarget(item->moNode), E_ITEM_INVALID_TARGET);
}

TEST_F(DemoViewsTest, ThePayloadLandsOnlyWhereItsKindAndPathsAllow) {
    const RefPtr<CCacheObj> item1 = CachedItem(Item(1));
    const RefPtr<CCacheObj> item3 = CachedItem(Item(3));
    ASSERT_TRUE(item1 && item3);
    LoadTree(item3);
    ViewStandIn tree(document_.get(), false);
    auto* folder = new CItemFolderReportRecord(NodeOf(mechanical_), document_.get());
    auto* first = new CItemFolderReportRecord(NodeOf(item1), document_.get());
    tree.control.AddRecord(folder);
    tree.control.AddRecord(first);
    tree.control.Populate();

    // The dragged rows, by name: the item ITM-00003, the folder Bearings,
    // the part under the item.
    const std::map<std::string, RefPtr<CTreeNode>> nodes{
        {"item", NodeOf(item3)},
        {"folder", NodeOf(bearings_)},
        {"file under item", NodeUnder(item3, ItmObjectType_File, Part(3))}};
    struct Case {
        std::string dragged;
        bool onFolder;
        bool onItem;
    };
    for (const Case& c :
         {Case{"item", true, true}, Case{"folder", true, false}, Case{"file under item", false, true}}) {
        CXTPReportRecords records;
        records.Add(new CReportRecord(nodes.at(c.dragged), document_.get()));
        const RefPtr<CDragDropContainer> payload(new CDragDropContainer(&records, kPayloadDrag, nullptr, &tree));
        EXPECT_EQ(payload->mbCanDropOn(folder->moNode), c.onFolder) << c.dragged;
        EXPECT_EQ(payload->mbCanDropOn(first->moNode), c.onItem) << c.dragged;
    }
    // Files of the vault land on any item or folder the flags allow; the
    // paths decide.
    const std::u16string part = winapi::FromPosixPath(view_.string()) + u"/Projects/Conveyor/Parts/" + Part(1);
    const RefPtr<CDragDropContainer> files(
        new CDragDropContainer(std::vector<std::u16string>{part}, kPayloadFiles, first, &tree));
    EXPECT_TRUE(files->mbCanDropOn(first->moNode));
    EXPECT_FALSE(files->mbCanDropOn(folder->moNode));  // a folder takes items only
    EXPECT_FALSE(files->mbCanDropOn(nullptr));
}

TEST_F(DemoViewsTest, ACutNeedsTheItemItLeavesCheckedOutByTheUser) {
    const RefPtr<CCacheObj> item1 = CachedItem(Item(1));
    const RefPtr<CCacheObj> item3 = CachedItem(Item(3));
    const RefPtr<CCacheObj> item25 = CachedItem(Item(25));
    ASSERT_TRUE(item1 && item3 && item25);
    LoadTree(item3);
    LoadTree(item25);
    ViewStandIn pane(document_.get(), true);
    CMasterViewHelper helper(&pane);
    struct Case {
        RefPtr<CTreeNode> node;
        LONG operation;
        HRESULT result;
        const char* what;
    };
    const Case cases[] = {
        {NodeUnder(item3, ItmObjectType_File, Part(3)), kPayloadCut, E_OXN_FILE_NOT_LOCKED_BY_YOU,
         "a file out of an item not checked out"},
        {NodeUnder(item25, ItmObjectType_File, Part(25)), kPayloadCut, S_OK, "a file out of the user's item"},
        {NodeOf(item1), kPayloadCut, S_OK, "an item out of its folder"},
        {NodeOf(item1), kPayloadRemoveFromItem, E_ITEM_INVALID_SOURCE, "an item removed from a folder"},
        {NodeUnder(item25, ItmObjectType_File, Part(25)), kPayloadChangeLinkType, S_OK, "the link of the user's file"},
        {NodeOf(item1), kPayloadChangeLinkType, E_ITEM_INVALID_SOURCE, "the link of an item in a folder"},
    };
    for (const Case& c : cases) {
        CXTPReportRecords records;
        records.Add(new CReportRecord(c.node, document_.get()));
        RefPtr<CDragDropContainer> payload;
        EXPECT_EQ(helper.mhCreatePayload(c.operation, {}, &records, nullptr, payload), c.result) << c.what;
        ASSERT_TRUE(payload) << c.what;
        // Published when it passes; cleared again when it fails.
        EXPECT_EQ(GetClipboardContainer() == payload, SUCCEEDED(c.result)) << c.what;
    }
    RefPtr<CDragDropContainer> none;
    EXPECT_EQ(helper.mhCreatePayload(8, {}, nullptr, nullptr, none), S_OK);  // no payload of that kind
    EXPECT_FALSE(none);
}

TEST_F(DemoViewsTest, TheFilePickersAskTheVaultsFileBrowseDialog) {
    ViewStandIn tree(document_.get(), false);
    CMasterViewHelper helper(&tree);
    ui_testing::ScriptedPrompter prompter;
    const std::u16string picked = ViewPath() + u"\\Projects\\Gearbox\\GB-1000 Gearbox.zvkasm";
    prompter.ChooseFiles({picked}, [](const ui::FileQuestion& question) {
        EXPECT_EQ(question.title, u"Select Files to Generate Items for");
        EXPECT_EQ(question.filter,
                  u"CAD Files (*.zvkasm;*.zvkprt;*.zvkdrw)|*.zvkasm;*.zvkprt;*.zvkdrw|All Files (*.*)|*.*||");
    });
    std::vector<std::u16string> paths{u"left over"};
    EXPECT_EQ(helper.GenerateItemsFromFiles(paths, true), S_OK);
    EXPECT_EQ(paths, std::vector<std::u16string>{picked});
    prompter.ChooseFiles({}, [](const ui::FileQuestion& question) { EXPECT_EQ(question.title, u"Add files to Item"); });
    EXPECT_EQ(helper.GenerateItemsFromFiles(paths, false), E_OXN_CANCELLED_BY_USER);
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(CMasterViewHelper(nullptr).GenerateItemsFromFiles(paths, true), E_POINTER);
}

TEST_F(DemoViewsTest, TheSelectionGoesToTheVaultClientsSelectionList) {
    const RefPtr<CCacheObj> item3 = CachedItem(Item(3));
    const RefPtr<CCacheObj> item10 = CachedItem(Item(10));
    ASSERT_TRUE(item3 && item10);
    LoadTree(item3);
    LoadTree(item10);
    ViewStandIn pane(document_.get(), true);
    auto* folder = new CActionPaneViewRecord(&pane, NodeOf(bearings_));
    auto* item = new CActionPaneViewRecord(&pane, NodeOf(item3));
    auto* part = new CActionPaneViewRecord(&pane, NodeUnder(item3, ItmObjectType_File, Part(3)));
    auto* bom = new CActionPaneViewRecord(&pane, BomUnder(item10));
    for (CXTPReportRecord* record : {folder, item, part, bom}) pane.control.AddRecord(record);
    pane.control.Populate();
    pane.Select({folder, item, part});

    CComPtr<OxnVaultLib::IOxnSelectionList> list;
    ASSERT_EQ(CMasterViewHelper(&pane).mhFillSelectionList(list), S_OK);
    ASSERT_TRUE(list);
    std::vector<std::string> entries;
    LONG count = 0;
    ASSERT_EQ(list->GetCount(&count), S_OK);
    for (LONG index = 0; index < count; ++index) {
        LONG kind = 0, id = 0, parent = 0;
        BSTR name = nullptr;
        ASSERT_EQ(list->GetEntry(index, &kind, &name, &id, &parent), S_OK);
        entries.push_back(std::to_string(kind) + " " + winapi::ToUtf8(com::BstrText(name)) + " " + std::to_string(id) +
                          " " + std::to_string(parent));
        SysFreeString(name);
    }
    const auto line = [](LONG kind, const RefPtr<CCacheObj>& object) {
        return std::to_string(kind) + " " + winapi::ToUtf8(object->moInner->moName) + " " +
               std::to_string(object->moInner->mlID) + " " + std::to_string(object->mlParentID);
    };
    const RefPtr<CCacheObj> partObject = part->moNode->moCacheObj;
    EXPECT_EQ(entries, (std::vector<std::string>{line(OxnVaultLib::kSelectionItemFolder, bearings_),
                                                 line(OxnVaultLib::kSelectionItem, item3),
                                                 line(OxnVaultLib::kSelectionFile, partObject)}));
    EXPECT_EQ(partObject->mlParentID, item3->moInner->mlID);  // listed under its item
    // A list made already is filled further; a BOM is no entry it takes.
    pane.Select({bom, item});
    EXPECT_EQ(CMasterViewHelper(&pane).mhFillSelectionList(list), S_OK);
    ASSERT_EQ(list->GetCount(&count), S_OK);
    EXPECT_EQ(count, 4);
    CComPtr<OxnVaultLib::IOxnSelectionList> none;
    EXPECT_EQ(CMasterViewHelper(nullptr).mhFillSelectionList(none), E_POINTER);
}

TEST_F(DemoViewsTest, APictureOfTheActionPaneWithItsIcons) {
    const RefPtr<CCacheObj> item3 = CachedItem(Item(3));
    const RefPtr<CCacheObj> item10 = CachedItem(Item(10));
    const RefPtr<CCacheObj> item25 = CachedItem(Item(25));
    ASSERT_TRUE(item3 && item10 && item25);
    LoadTree(item3);
    LoadTree(item10);

    // The pane's icons as the action pane sets them up: the application's
    // icons of the rows handed to the cache under their keys.
    IconCache icons;
    RefPtr<IconsManager> application(new IconsManager);
    const int size = glDesiredIconSize(3);
    ViewStandIn pane(document_.get(), true);
    pane.icons = &icons;
    pane.itemIcon = icons.mlAddIcon(application->GetIcon(501, u"PNG_ITEM", 3), 0, size);
    ASSERT_EQ(icons.mlAddIcon(application->GetIcon(901, u"PNG_ITEM_REFRESH", 3), 2, size), pane.itemIcon + 1);
    icons.mlAddIcon(application->GetIcon(483, u"PNG_WELDMENT_CUT_LIST", 3), 4, size);
    pane.bomIcon = icons.mlAddIcon(application->GetIcon(145, u"PNG_SAVE_BOM", 3), 8, size);
    ASSERT_GE(pane.itemIcon, 0);

    std::vector<CActionPaneViewRecord*> rows;
    for (const RefPtr<CCacheObj>& object : {item3, item10, item25}) {
        auto* record = new CActionPaneViewRecord(&pane, NodeOf(object));
        pane.control.AddRecord(record);
        rows.push_back(record);
    }
    for (const auto& [key, occurrence] : cache_->Links()) {
        if (occurrence->meParentType != ItmObjectType_Item) continue;
        for (CActionPaneViewRecord* parent : {rows[0], rows[1]})
            if (occurrence->mlParentID == parent->moNode->moCacheObj->moInner->mlID)
                parent->GetChilds()->Add(new CActionPaneViewRecord(&pane, NodeOf(occurrence)));
    }
    pane.control.SetImageList(icons.mpoGetImageList(size)->GetSafeHandle());
    // The items with their links shown; the child items of the assembly keep
    // their placeholders, as rows not yet opened do.
    rows[0]->SetExpanded(TRUE);
    rows[1]->SetExpanded(TRUE);
    pane.control.Populate();
    pane.frame.Widget()->resize(900, 320);
    pane.control.Widget()->resize(900, 320);
    pane.control.SetFocusedRow(pane.control.GetRows()->GetAt(1));

    const QImage shot = pane.control.Widget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("action_pane_rows.png"));
    EXPECT_TRUE(shot.save(path));
    std::cout << "action pane picture: " << path.toStdString() << std::endl;
    EXPECT_GT(pane.control.GetRows()->GetCount(), 5);
}

}  // namespace
