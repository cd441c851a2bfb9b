// An item chosen in the item-folder view, with the action pane beside it:
// the pane lists the item's folder and selects the item's own row (its first
// row only when it has none for the item) and reacts to it; with the user's
// "RefreshOnExpand" on, the item is first brought up to date from the item
// server through the frame, and only an item is. Without a selected row the
// tree chooses the pane's folder again; an opened row (also one a drag rests
// on) is announced to every view once, and the frame's bar shows its
// commands while the tree has the focus; the selected row's colours.
#include "explorer/views/command_gui_objects.h"
#include "explorer/views/gui_update_links.h"
#include "explorer/views/item_folder_report_record.h"
#include "explorer/views/placeholder_record.h"
#include "explorer/views/report_control_override.h"

#include "explorer/interaction/application_payload.h"
#include "explorer/interaction/drag_drop_container.h"

#include "explorer_testing/payload_application.h"

#include "item_folder_view_fixture.h"
#include "refresh_test_pane.h"

#include "testsupport/registry_values.h"
#include "ui/drag_drop.h"
#include "ui/message_queue.h"
#include "ui/toolkit/report/report_paint_manager.h"
#include "ui_testing/drag_drop.h"
#include "ui_testing/fire_timer.h"
#include "vaultadmin/demo_seeding.h"

#include <QColor>
#include <QImage>
#include <QMimeData>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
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
        shown = RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>(folder)));
        return true;
    }
    CReportRecord* mpoAddNodeRow(RefPtr<CTreeNode> node) override { return mpoAddNodeRecord(std::move(node), nullptr); }
    void mvOnSelectionChanged() override { ++selectionReactions; }
    void mvReset() override {}
    void OnUpdate(CView*, LPARAM, CObject* hint) override {
        if (DYNAMIC_DOWNCAST(CGUIExpand, hint)) ++expansions;
        if (CCommandGUIObject* update = gpoAsCommandGUIObject(hint)) update->mbApplyToActionPane(*this);
    }

    int selectionReactions = 0;
    int expansions = 0;  // the CGUIExpand updates that reached the pane
};

class ItemFolderSelectionTest : public ItemFolderViewTest {
protected:
    ItemFolderSelectionTest() { attachInSetUp_ = true; }
    // The application keeps the payload of a drag.
    std::unique_ptr<explorer_testing::FakeApplication> MakeApplication() override {
        return std::make_unique<explorer_testing::PayloadApplication>();
    }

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
        pane_.shown = RefPtr<CTreeNode>();  // its object goes with the vault's servers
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
    std::vector<std::string> TreeSelection() {
        std::vector<std::string> names;
        for (int index = 0; index < control_->GetSelectedRows()->GetCount(); ++index)
            names.push_back(NameOf(control_->GetSelectedRows()->GetAt(index)->GetRecord()));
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

namespace {

// The selected row lost (a drop that moved it away leaves the tree without
// one): the folder the pane lists is the tree's selection again, chosen as a
// click would, so the tree and the pane agree.
TEST_F(ItemFolderSelectionTest, WithoutASelectedRowThePanesFolderIsChosenAgain) {
    CReportRecord* assemblies = ChildNamed(vaultRow_, u"Assemblies");
    ASSERT_TRUE(assemblies);
    Select(assemblies);
    ASSERT_EQ(winapi::ToUtf8(pane_.shownPath.GetString()), "Demo\\Assemblies");

    control_->GetSelectedRows()->Clear();
    control_->OnSelectionChanged();
    EXPECT_EQ(TreeSelection(), std::vector<std::string>{"Assemblies"});
    EXPECT_EQ(control_->GetFocusedRow()->GetRecord(), assemblies);
    EXPECT_EQ(winapi::ToUtf8(pane_.shownPath.GetString()), "Demo\\Assemblies");

    // A pane that lists nothing: nothing to choose again.
    pane_.shown = RefPtr<CTreeNode>();
    control_->GetSelectedRows()->Clear();
    control_->OnSelectionChanged();
    EXPECT_TRUE(TreeSelection().empty());
}

// An opened row is announced to every view once, this one too: while the
// tree has the focus the frame's bar shows the row's commands (a folder's
// New Item Folder, for the administrator), not once more when the row is
// chosen (the frame follows a selection through its own update, once).
TEST_F(ItemFolderSelectionTest, AnOpenedRowIsAnnouncedOnceAndTheBarShowsItsCommandsWhileTheTreeHasTheFocus) {
    using Bar = SelectionFrame::Bar;
    CReportRecord* purchased = ChildNamed(vaultRow_, u"Purchased");
    CReportRecord* assemblies = ChildNamed(vaultRow_, u"Assemblies");
    ASSERT_TRUE(purchased && assemblies);
    ASSERT_TRUE(gbHasPlaceholderChild(purchased));

    // Without the focus the bar stays; the pane learns of the rows.
    const int expansions = pane_.expansions;
    frame_->bars.clear();
    Open(purchased);
    EXPECT_FALSE(gbHasPlaceholderChild(purchased));
    EXPECT_EQ(pane_.expansions, expansions + 1);
    EXPECT_TRUE(frame_->bars.empty());

    FocusTree();
    Open(assemblies);
    EXPECT_EQ(pane_.expansions, expansions + 2);
    EXPECT_EQ(frame_->bars, (std::vector<Bar>{Bar{2, true}}));
    // An item's row: the commands of an item.
    CReportRecord* assembly = ChildNamed(assemblies, vaultadmin::DemoItemName(20));
    ASSERT_TRUE(assembly);
    frame_->bars.clear();
    Open(assembly);
    EXPECT_EQ(frame_->bars, (std::vector<Bar>{Bar{1, false}}));

    // Choosing a row does not announce it to the tree itself: the frame
    // follows the selection once, through its update.
    ui::PumpWaitingMessages();
    frame_->bars.clear();
    frame_->followed.clear();
    Select(purchased);
    ui::PumpWaitingMessages();
    EXPECT_TRUE(frame_->bars.empty());
    EXPECT_EQ(frame_->followed, std::vector<CView*>{view_});
}

// A drag that rests on a closed folder opens it through the tree: its
// children are loaded, the row open, every view told once, the bar shows
// the folder's commands.
TEST_F(ItemFolderSelectionTest, ADragRestingOnAClosedFolderOpensItAndEveryViewLearnsOfIt) {
    using Bar = SelectionFrame::Bar;
    CReportRecord* purchased = ChildNamed(vaultRow_, u"Purchased");
    CReportRecord* assemblies = ChildNamed(vaultRow_, u"Assemblies");
    ASSERT_TRUE(purchased && assemblies);
    Open(assemblies);
    CReportRecord* assembly = ChildNamed(assemblies, vaultadmin::DemoItemName(20));
    ASSERT_TRUE(assembly);
    ASSERT_TRUE(gbHasPlaceholderChild(purchased));
    const int expansions = pane_.expansions;

    CXTPReportRecords dragged;
    dragged.Add(new CItemFolderReportRecord(
        RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>(assembly->moNode->moCacheObj))), doc_.get()));
    gvSetClipboardContainer(RefPtr<CDragDropContainer>(new CDragDropContainer(&dragged, kPayloadDrag, nullptr, view_)));
    COleDataSource source;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memset(GlobalLock(block), 0, 4);
    GlobalUnlock(block);
    source.CacheGlobalData(static_cast<CLIPFORMAT>(RegisterClipboardFormatW(u"Halvaran")), block);
    const std::unique_ptr<QMimeData> data(source.MakeMimeData());

    // The folder's row in sight, the assembly's folder closed again.
    control_->GetRows()->Find(assemblies)->SetExpanded(FALSE);
    FocusTree();
    frame_->bars.clear();
    const HWND hwnd = control_->GetSafeHwnd();
    const CRect rect = control_->GetRowRect(control_->GetRows()->Find(purchased));
    const CPoint on(rect.left + 60, rect.bottom - 3);
    ASSERT_EQ(ui_testing::DragEnter(hwnd, *data, on), static_cast<DROPEFFECT>(DROPEFFECT_MOVE));
    ui_testing::DragOver(hwnd, *data, on);
    ASSERT_EQ(ui_testing::TimerInterval(hwnd, kDragExpandTimer), kDragExpandDelayMs);
    ui_testing::FireTimer(hwnd, kDragExpandTimer);
    ui_testing::DragLeave();
    gvSetClipboardContainer(RefPtr<CDragDropContainer>());

    EXPECT_FALSE(gbHasPlaceholderChild(purchased));
    EXPECT_FALSE(ShownChildNames(purchased).empty());
    EXPECT_TRUE(control_->GetRows()->Find(purchased)->IsExpanded());
    EXPECT_EQ(pane_.expansions, expansions + 1);
    EXPECT_EQ(frame_->bars, (std::vector<Bar>{Bar{2, true}}));
}

// The selected row: light blue with white text while the tree has the
// focus, amber while it does not.
TEST_F(ItemFolderSelectionTest, TheSelectedRowIsBlueWithTheFocusAndAmberWithout) {
    CReportRecord* assemblies = ChildNamed(vaultRow_, u"Assemblies");
    ASSERT_TRUE(assemblies);
    Select(assemblies);
    FocusTree();
    const CRect rect = control_->GetRowRect(control_->GetRows()->Find(assemblies));
    // Right of the name, inside the row.
    const QPoint inside(rect.right - 8, (rect.top + rect.bottom) / 2);
    auto colourAt = [&](QPoint point) {
        QWidget* widget = control_->Widget();
        const QImage shot = widget->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        return shot.pixelColor(QPoint(int(point.x() * ratio), int(point.y() * ratio)));
    };
    // The active window's style may tint the focused row a little.
    auto near = [](const QColor& seen, const QColor& wanted) {
        return std::abs(seen.red() - wanted.red()) <= 8 && std::abs(seen.green() - wanted.green()) <= 8 &&
               std::abs(seen.blue() - wanted.blue()) <= 8;
    };
    FocusTree();
    const QColor focused = colourAt(inside);
    EXPECT_TRUE(near(focused, QColor(85, 170, 255))) << focused.name().toStdString();
    frame_->SetFocus();
    ASSERT_NE(GetFocus(), control_->GetSafeHwnd());
    EXPECT_EQ(colourAt(inside), QColor(251, 200, 79));
    EXPECT_EQ(control_->GetPaintManager()->m_clrHighlightText, RGB(255, 255, 255));
}

}  // namespace
