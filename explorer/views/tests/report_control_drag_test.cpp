// The explorer's report control under a drag of an item of the demo vault
// over its folder tree: the payload decides the effect per row (a move onto
// another folder, a copy onto an item, nothing onto the item's own folder),
// the target row is framed, and a drag that rests on a collapsed folder
// opens it when the expand timer fires - also after the rows were made anew
// during the drag. The picture of the frame is written beside the program.
#include "explorer/views/fake_record.h"
#include "explorer/views/item_folder_report_record.h"
#include "explorer/views/master_view_control_link.h"
#include "explorer/views/report_control_override.h"

#include "explorer/interaction/application_payload.h"
#include "explorer/interaction/drag_drop_container.h"

#include "explorer/document/halvaran_doc.h"
#include "explorer/support/shell_settings.h"

#include "explorer_testing/payload_application.h"
#include "explorer_testing/item_cache_session_fixture.h"

#include "bellquist/enums.h"
#include "ui/drag_drop.h"
#include "ui/message_queue.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/toolkit/report/report_columns.h"
#include "ui/toolkit/report/report_header.h"
#include "ui/toolkit/report/report_paint_manager.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/window.h"
#include "ui/window_messages.h"
#include "ui/window_styles.h"
#include "ui_testing/drag_drop.h"
#include "ui_testing/fire_timer.h"
#include "winapi/text.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace BellquistLib;
using explorer_testing::demo::Item;

namespace {

using explorer_testing::PayloadApplication;

std::string NameOf(CXTPReportRecord* record) {
    const auto* ours = DYNAMIC_DOWNCAST(CReportRecord, record);
    return ours && ours->moNode ? winapi::ToUtf8(ours->moNode->moCacheObj->moInner->moName) : "-";
}

// The item-folder tree's view as its control meets it: the control in a
// window, and what the control asked of the view.
class FolderViewStandIn : public MasterViewControlLink {
public:
    explicit FolderViewStandIn(CHalvaranDoc* document) : control(this, nullptr), document_(document) {
        frame.Create(nullptr, u"FolderViewStandIn", RECT{0, 0, 360, 220}, WS_VISIBLE);
        control.AddColumn(new CXTPReportColumn(0, u"Folders", 340));
        control.GetColumns()->GetAt(0)->SetTreeColumn(TRUE);
        control.GetReportHeader()->SetAutoColumnSizing(FALSE);
        control.ShowHeader(FALSE);
        control.SetMultipleSelection(FALSE);
        control.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{0, 0, 360, 220}, CWnd::FromHandle(frame.Handle()), 100);
        control.EnableDragDrop(u"Halvaran", 7, 1);
    }
    ~FolderViewStandIn() { control.DestroyWindow(); }

    CXTPReportControl* mpoGetReportControl() const override { return const_cast<CXTPReportControlOverride*>(&control); }
    CHalvaranDoc* mpoGetDocument() const override { return document_; }
    HWND mhGetWindow() const override { return frame.Handle(); }
    bool mbIsActionPane() const override { return false; }
    HRESULT mhSelectPath(const CString&, CReportRecord**, UINT) override { return E_NOTIMPL; }
    RefPtr<CTreeNode> mpoGetShownNode() const override { return nullptr; }
    void mvReplacePlaceholder(CReportRecord* parent, CReportRecord* placeholder) override {
        calls.push_back("replace " + NameOf(parent) + (placeholder->mlKind >= kRecordKindUnloadedChildren ? "" : "?"));
    }
    void mvSelectRecord(CReportRecord* record) override { calls.push_back("select " + NameOf(record)); }
    void mvPostCommandBarUpdate() override {}

    CXTPReportRow* RowOf(CXTPReportRecord* record) const { return control.GetRows()->Find(record); }
    // A point in the lower half of the record's row (its upper half has the
    // same effect: the whole row is the target).
    CPoint On(CXTPReportRecord* record) const {
        const CRect rect = control.GetRowRect(RowOf(record));
        return CPoint(rect.left + 120, rect.bottom - 3);
    }

    ui::Window frame;
    CXTPReportControlOverride control;
    std::vector<std::string> calls;

private:
    CHalvaranDoc* document_;
};

class ReportControlDragTest : public explorer_testing::ItemCacheSessionTest {
protected:
    void SetUp() override {
        ItemCacheSessionTest::SetUp();
        if (HasFatalFailure()) return;
        app_.reset();
        app_ = std::make_unique<PayloadApplication>();
        document_ = std::make_unique<CHalvaranDoc>();
        document_->moVaultManager = new CVaultManager;
        document_->moVaultManager->LoadVaults();
        document_->mvSetCurrentVault(created_.viewId);
        gvSetShellHidesExtensions(false);
        mechanical_ = ListPath({u"Mechanical"});
        bearings_ = ListPath({u"Mechanical", u"Bearings"});
        assemblies_ = ListPath({u"Assemblies"});
    }
    void TearDown() override {
        ui_testing::DragLeave();
        gvSetClipboardContainer(nullptr);
        mechanical_ = bearings_ = assemblies_ = nullptr;
        document_.reset();
        ItemCacheSessionTest::TearDown();
    }

    static RefPtr<CTreeNode> NodeOf(const RefPtr<CCacheObj>& object) {
        return RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>(object)));
    }
    // The data of a drag in the records' format (its contents are read
    // only by a drop).
    static std::unique_ptr<QMimeData> RecordsDrag() {
        COleDataSource source;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
        std::memset(GlobalLock(block), 0, 4);
        GlobalUnlock(block);
        source.CacheGlobalData(static_cast<CLIPFORMAT>(RegisterClipboardFormatW(u"Halvaran")), block);
        return std::unique_ptr<QMimeData>(source.MakeMimeData());
    }

    std::unique_ptr<CHalvaranDoc> document_;
    RefPtr<CCacheObj> mechanical_, bearings_, assemblies_;
};

TEST_F(ReportControlDragTest, ThePayloadDecidesEachRowAndARestingDragOpensTheFolder) {
    const RefPtr<CCacheObj> item1 = CachedItem(Item(1));
    const RefPtr<CCacheObj> item3 = CachedItem(Item(3));
    ASSERT_TRUE(item1 && item3);
    FolderViewStandIn view(document_.get());
    CXTPReportControlOverride& control = view.control;
    const HWND hwnd = control.GetSafeHwnd();

    // Mechanical (collapsed) holds ITM-00001 and Bearings, which holds
    // ITM-00003; Assemblies' children are not loaded (its placeholder).
    auto* mechanical = new CItemFolderReportRecord(NodeOf(mechanical_), document_.get());
    auto* bearings = new CItemFolderReportRecord(NodeOf(bearings_), document_.get());
    auto* first = new CItemFolderReportRecord(NodeOf(item1), document_.get());
    auto* third = new CItemFolderReportRecord(NodeOf(item3), document_.get());
    auto* assemblies = new CItemFolderReportRecord(NodeOf(assemblies_), document_.get());
    mechanical->GetChilds()->RemoveAll();
    bearings->GetChilds()->RemoveAll();
    control.AddRecord(mechanical);
    mechanical->GetChilds()->Add(first);
    mechanical->GetChilds()->Add(bearings);
    bearings->GetChilds()->Add(third);
    bearings->SetExpanded(TRUE);
    control.AddRecord(assemblies);
    if (!assemblies->HasChildren()) assemblies->GetChilds()->Add(new CFakeRecord(kRecordKindUnloadedChildren));
    control.Populate();
    ASSERT_EQ(control.GetRows()->GetCount(), 2);

    // A press on Assemblies (the tree has single selection) is remembered.
    const CPoint press = view.On(assemblies);
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(press.x, press.y));

    // ITM-00003 is dragged (from another view).
    CXTPReportRecords dragged;
    dragged.Add(new CItemFolderReportRecord(NodeOf(item3), document_.get()));
    gvSetClipboardContainer(RefPtr<CDragDropContainer>(new CDragDropContainer(&dragged, kPayloadDrag, nullptr, &view)));
    const std::unique_ptr<QMimeData> data = RecordsDrag();

    // Onto another folder: a move, the row framed; the timer waits for a
    // second drag-over on the same row.
    EXPECT_EQ(ui_testing::DragEnter(hwnd, *data, view.On(mechanical)), static_cast<DROPEFFECT>(DROPEFFECT_MOVE));
    EXPECT_TRUE(control.mbIsHoverDroppable());
    const CRect mechanicalRow = control.GetRowRect(view.RowOf(mechanical));
    EXPECT_EQ(control.mrcGetHoverRow(), mechanicalRow);
    EXPECT_EQ(control.GetDropPosition(), (mechanicalRow.top + mechanicalRow.bottom) / 2);
    EXPECT_EQ(ui_testing::TimerInterval(hwnd, kDragExpandTimer), 0u);
    ui_testing::DragOver(hwnd, *data, view.On(mechanical) - CPoint(0, 6));
    EXPECT_EQ(ui_testing::TimerInterval(hwnd, kDragExpandTimer), kDragExpandDelayMs);

    // Another row before the timer fires cancels it.
    EXPECT_EQ(ui_testing::DragOver(hwnd, *data, view.On(assemblies)), static_cast<DROPEFFECT>(DROPEFFECT_MOVE));
    EXPECT_EQ(ui_testing::TimerInterval(hwnd, kDragExpandTimer), 0u);

    // Back on Mechanical, the rows are made anew during the drag (a
    // refresh): the drag still rests on the same row, and the timer opens
    // it, then activates the row pressed before.
    ui_testing::DragOver(hwnd, *data, view.On(mechanical));
    control.Populate();
    ui_testing::DragOver(hwnd, *data, view.On(mechanical));
    ASSERT_EQ(ui_testing::TimerInterval(hwnd, kDragExpandTimer), kDragExpandDelayMs);
    ui_testing::FireTimer(hwnd, kDragExpandTimer);
    EXPECT_EQ(ui_testing::TimerInterval(hwnd, kDragExpandTimer), 0u);
    EXPECT_TRUE(view.RowOf(mechanical)->IsExpanded());
    ASSERT_TRUE(view.RowOf(bearings));
    EXPECT_EQ(view.calls, std::vector<std::string>{"select Assemblies"});

    // An item takes a copy. A folder dragged is refused there: no effect,
    // no frame.
    EXPECT_EQ(ui_testing::DragOver(hwnd, *data, view.On(first)), static_cast<DROPEFFECT>(DROPEFFECT_COPY));
    EXPECT_EQ(control.mrcGetHoverRow(), control.GetRowRect(view.RowOf(first)));
    {
        CXTPReportRecords folder;
        folder.Add(new CItemFolderReportRecord(NodeOf(bearings_), document_.get()));
        const RefPtr<CDragDropContainer> item = GetClipboardContainer();
        gvSetClipboardContainer(
            RefPtr<CDragDropContainer>(new CDragDropContainer(&folder, kPayloadDrag, nullptr, &view)));
        EXPECT_EQ(ui_testing::DragOver(hwnd, *data, view.On(first)), static_cast<DROPEFFECT>(DROPEFFECT_NONE));
        EXPECT_FALSE(control.mbIsHoverDroppable());
        EXPECT_TRUE(control.mrcGetHoverRow().IsRectEmpty());
        gvSetClipboardContainer(item);
    }

    // A folder whose children are not loaded asks the view to load them.
    view.calls.clear();
    ui_testing::DragOver(hwnd, *data, view.On(assemblies));
    ui_testing::DragOver(hwnd, *data, view.On(assemblies));
    ui_testing::FireTimer(hwnd, kDragExpandTimer);
    EXPECT_EQ(view.calls, std::vector<std::string>{"replace Assemblies"});
    EXPECT_TRUE(assemblies->IsExpanded());

    // The picture: the drop's target framed.
    ui_testing::DragOver(hwnd, *data, view.On(mechanical));
    ASSERT_TRUE(control.mbIsHoverDroppable());
    control.SetFocusedRow(view.RowOf(third));
    const QImage shot = view.frame.Widget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString path =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("report_control_drop.png"));
    EXPECT_TRUE(shot.save(path));
    // The frame's right edge, in the marker's colour.
    const CRect framed = control.mrcGetHoverRow();
    const COLORREF marker = control.GetPaintManager()->GetDropMarkerColor();
    EXPECT_EQ(shot.pixelColor(framed.right - 1, (framed.top + framed.bottom) / 2),
              QColor(GetRValue(marker), GetGValue(marker), GetBValue(marker)));
    std::cout << "drop marker picture: " << path.toStdString() << std::endl;

    // Leaving ends it all.
    ui_testing::DragLeave();
    EXPECT_EQ(control.GetDropPosition(), -1);
    EXPECT_FALSE(control.mbIsHoverDroppable());
    EXPECT_EQ(ui_testing::TimerInterval(hwnd, kDragExpandTimer), 0u);
}

}  // namespace
