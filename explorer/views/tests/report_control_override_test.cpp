// The explorer's report control over plain rows: the rubber band's
// selection rules, the keypad's keys, an outside drag prepared once per drag
// and dropped on the view's drop target, and a drop of records of the
// control's own format that the view answers -1.
#include "explorer/views/master_view_control_link.h"
#include "explorer/views/report_control_override.h"
#include "explorer/views/report_row_override.h"

#include "explorer/interaction/application_payload.h"
#include "explorer/interaction/drag_drop_container.h"
#include "explorer/interaction/halvaran_items_format.h"
#include "explorer/interaction/outside_drop_target.h"

#include "explorer/document/report_record.h"

#include "explorer/data/cache_obj.h"

#include "explorer_testing/payload_application.h"
#include "explorer_testing/fake_application.h"

#include "bellquist/enums.h"
#include "ui/drag_drop.h"
#include "ui/framework/wnd.h"
#include "ui/input.h"
#include "ui/message_queue.h"
#include "ui/toolkit/report/prop_exchange.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/toolkit/report/report_columns.h"
#include "ui/toolkit/report/report_record_item_text.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "ui/window_functions.h"
#include "ui/window_messages.h"
#include "ui/window_styles.h"
#include "ui_testing/drag_drop.h"
#include "ui_testing/hold_keys.h"
#include "ui_testing/ui_test.h"
#include "winapi/text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A row of the explorer's kind with one caption, carried through drags by
// its name.
class RowRecord : public CReportRecord {
    DECLARE_DYNCREATE(RowRecord)
public:
    RowRecord() { AddItem(new CXTPReportRecordItemText(u"")); }
    explicit RowRecord(const std::string& name) : RowRecord() { SetName(name); }

    std::string Name() const {
        return winapi::ToUtf8(static_cast<CXTPReportRecordItemText*>(GetItem(0))->GetValue().GetString());
    }
    void SetName(const std::string& name) {
        static_cast<CXTPReportRecordItemText*>(GetItem(0))->SetValue(winapi::ToUtf16(name).c_str());
    }
    void DoPropExchange(CXTPPropExchange* pPX) override {
        CString name(winapi::ToUtf16(Name()).c_str());
        PX_String(pPX, u"Name", name);
        if (pPX->IsLoading()) SetName(winapi::ToUtf8(name.GetString()));
    }

protected:
    ~RowRecord() override = default;
};
IMPLEMENT_DYNCREATE(RowRecord, CReportRecord)

std::string NameOf(const CXTPReportRow* row) {
    const auto* record = row ? DYNAMIC_DOWNCAST(RowRecord, row->GetRecord()) : nullptr;
    return record ? record->Name() : "-";
}

// The view the control lives in: what the control asked of it.
class ViewStandIn : public MasterViewControlLink {
public:
    CXTPReportControl* mpoGetReportControl() const override { return nullptr; }
    CHalvaranDoc* mpoGetDocument() const override { return nullptr; }
    HWND mhGetWindow() const override { return nullptr; }
    bool mbIsActionPane() const override { return true; }
    HRESULT mhSelectPath(const CString&, CReportRecord**, UINT) override { return E_NOTIMPL; }
    RefPtr<CTreeNode> mpoGetShownNode() const override { return nullptr; }
    void mvReplacePlaceholder(CReportRecord* parent, CReportRecord*) override {
        calls.push_back("replace " + static_cast<RowRecord*>(parent)->Name());
    }
    void mvSelectRecord(CReportRecord* record) override {
        calls.push_back("select " + static_cast<RowRecord*>(record)->Name());
    }
    void mvPostCommandBarUpdate() override { calls.push_back("command bars"); }

    std::vector<std::string> calls;
};

// The view's drop target of outside data: answers a copy for the desktop's
// file lists and the private format, and records what it was asked.
class DropTargetStandIn : public OutsideDropTarget {
public:
    // Publishes the files as the payload, as the view's drop target does.
    void mvPrepareOutsideDrag(COleDataObject*, CReportRecord* record) override {
        calls.push_back("prepare " + static_cast<RowRecord*>(record)->Name());
        gvSetClipboardContainer(
            RefPtr<CDragDropContainer>(new CDragDropContainer({u"/tmp/part.zvkprt"}, kPayloadFiles, record, nullptr)));
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD, CPoint) override {
        return IsHalvaranData(data) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    void OnDragLeave(CWnd*) override { calls.push_back("leave"); }
    BOOL OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint point) override {
        calls.push_back("drop " + std::to_string(point.y));
        return TRUE;
    }

    std::vector<std::string> calls;
};

using explorer_testing::PayloadApplication;

// The control's parent: its notifications, answered as told, and the keys
// that reach it.
class HostWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYDOWN) keys.push_back(static_cast<UINT>(wParam));
        if (message == WM_NOTIFY) {
            const UINT code = reinterpret_cast<NMHDR*>(lParam)->code;
            codes.push_back(static_cast<int>(code));
            const auto answer = answers.find(static_cast<int>(code));
            return answer == answers.end() ? 0 : answer->second;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    std::vector<int> codes;
    std::vector<UINT> keys;
    std::map<int, LRESULT> answers;
};

class ReportControlOverrideTest : public ui_testing::UiTest {
protected:
    void SetUp() override {
        ui_testing::UiTest::SetUp();
        app = std::make_unique<PayloadApplication>();
        ASSERT_TRUE(host.CreateEx(0, u"ReportHost", u"host", WS_VISIBLE, RECT{0, 0, 400, 400}, nullptr, 0));
        control = std::make_unique<CXTPReportControlOverride>(&view, &dropTarget);
        ASSERT_TRUE(control->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 300, 300), &host, 100));
        control->AddColumn(new CXTPReportColumn(0, u"Name", 240));
        control->EnableDragDrop(u"Halvaran", xtpReportAllowDrop | xtpReportAllowDrag, 1);
    }
    void TearDown() override {
        ui_testing::DragLeave();
        control->DestroyWindow();
        control.reset();
        host.DestroyWindow();
        QGuiApplication::clipboard()->clear();
        app.reset();
        ui_testing::UiTest::TearDown();
    }

    // Adds rows: each entry "name" with its depth in leading dots.
    void Fill(const std::vector<std::string>& outline) {
        std::vector<CXTPReportRecord*> parents;
        for (const std::string& line : outline) {
            size_t depth = 0;
            while (line[depth] == '.') ++depth;
            auto* record = new RowRecord(line.substr(depth));
            parents.resize(depth);
            if (depth == 0)
                control->AddRecord(record);
            else
                parents.back()->GetChilds()->Add(record);
            parents.push_back(record);
        }
        control->Populate();
    }

    CXTPReportRow* Row(int index) const { return control->GetRows()->GetAt(index); }
    // A point of the row beside its caption's text, and one on the text.
    CPoint Beside(int index) const {
        const CRect rect = control->GetRowRect(Row(index));
        return CPoint(rect.left + 150, (rect.top + rect.bottom) / 2);
    }
    CPoint OnText(int index) const {
        const CRect rect = control->GetItemRect(Row(index), control->GetColumns()->GetAt(0));
        return CPoint(rect.left + 1, (rect.top + rect.bottom) / 2);
    }
    // Below the last row.
    CPoint BelowRows() const {
        return CPoint(150, control->GetRowRect(Row(control->GetRows()->GetCount() - 1)).bottom + 30);
    }

    void Press(CPoint point, UINT keys = 0) { Send(WM_LBUTTONDOWN, MK_LBUTTON | keys, point); }
    void MoveTo(CPoint point, UINT keys = 0) { Send(WM_MOUSEMOVE, MK_LBUTTON | keys, point); }
    void Release(CPoint point, UINT keys = 0) { Send(WM_LBUTTONUP, keys, point); }
    void Send(UINT message, WPARAM keys, CPoint point) {
        SendMessageW(control->GetSafeHwnd(), message, keys, MAKELPARAM(point.x, point.y));
    }
    // A band dragged from one point to another.
    void Band(CPoint from, CPoint to, UINT keys = 0) {
        Press(from, keys);
        EXPECT_TRUE(control->mbIsBandActive());
        MoveTo(to, keys);
        Release(to, keys);
        EXPECT_FALSE(control->mbIsBandActive());
        EXPECT_EQ(GetCapture(), nullptr);
    }

    std::string Selected() const {
        std::string out;
        for (int i = 0; i < control->GetRows()->GetCount(); ++i)
            if (Row(i)->IsSelected()) out += (out.empty() ? "" : " ") + NameOf(Row(i));
        return out;
    }
    std::string Shown() const {
        std::string out;
        for (int i = 0; i < control->GetRows()->GetCount(); ++i)
            out += (out.empty() ? "" : " ") + std::string(static_cast<size_t>(Row(i)->GetTreeDepth()), '.') +
                   NameOf(Row(i));
        return out;
    }
    void SelectOnly(int index) {
        control->GetSelectedRows()->Select(Row(index));
        host.codes.clear();
    }

    std::unique_ptr<PayloadApplication> app;
    HostWnd host;
    ViewStandIn view;
    DropTargetStandIn dropTarget;
    std::unique_ptr<CXTPReportControlOverride> control;
};

TEST_F(ReportControlOverrideTest, TheRowFactoryMakesTheExplorersRows) {
    Fill({"a", ".a1"});
    EXPECT_TRUE(Row(0)->IsKindOf(RUNTIME_CLASS(CXTPReportRowOverride)));
}

TEST_F(ReportControlOverrideTest, ARubberBandSelectsTheRowsItMeets) {
    Fill({"a", "b", "c", "d"});
    SelectOnly(3);
    Band(Beside(0), Beside(2));
    EXPECT_EQ(Selected(), "a b c");
    EXPECT_EQ(host.codes.back(), static_cast<int>(XTP_NM_REPORT_SELCHANGED));

    // A click beside the text selects its row alone, focused, and the view
    // hears the click before the selection's change.
    host.codes.clear();
    Band(Beside(1), Beside(1));
    EXPECT_EQ(Selected(), "b");
    EXPECT_EQ(control->GetFocusedRow(), Row(1));
    EXPECT_EQ(host.codes, (std::vector<int>{static_cast<int>(NM_CLICK), static_cast<int>(XTP_NM_REPORT_SELCHANGED)}));
}

TEST_F(ReportControlOverrideTest, ABandReleasedOverNoRowClearsTheSelection) {
    Fill({"a", "b"});
    SelectOnly(1);
    Band(BelowRows(), BelowRows() + CPoint(20, 10));
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(host.codes, (std::vector<int>{static_cast<int>(XTP_NM_REPORT_SELCHANGED)}));
}

TEST_F(ReportControlOverrideTest, CtrlInvertsTheRowsOfTheBand) {
    Fill({"a", "b", "c"});
    SelectOnly(0);
    ui_testing::HoldKeys ctrl{VK_CONTROL};
    Band(Beside(0), Beside(1), MK_CONTROL);
    EXPECT_EQ(Selected(), "b");
}

TEST_F(ReportControlOverrideTest, AShiftClickSelectsTheBlockFromTheAnchorRow) {
    Fill({"a", "b", "c", "d", "e"});
    Band(Beside(1), Beside(1));  // the anchor
    {
        ui_testing::HoldKeys shift{VK_SHIFT};
        Band(Beside(3), Beside(3), MK_SHIFT);
    }
    EXPECT_EQ(Selected(), "b c d");
    // Shift with a band adds its rows; the anchor stays.
    {
        ui_testing::HoldKeys shift{VK_SHIFT};
        Band(BelowRows(), Beside(4), MK_SHIFT);
    }
    EXPECT_EQ(Selected(), "b c d e");
}

TEST_F(ReportControlOverrideTest, APressOnTheCaptionTextIsTheToolkits) {
    Fill({"a", "b"});
    Press(OnText(1));
    EXPECT_FALSE(control->mbIsBandActive());
    EXPECT_EQ(GetCapture(), nullptr);
    Release(OnText(1));
    EXPECT_EQ(Selected(), "b");
}

TEST_F(ReportControlOverrideTest, OutsideSingleSelectionThePressIsTheToolkits) {
    Fill({"a", "b"});
    control->SetMultipleSelection(FALSE);
    Press(Beside(1));
    EXPECT_FALSE(control->mbIsBandActive());
    Release(Beside(1));
    EXPECT_EQ(Selected(), "b");
}

TEST_F(ReportControlOverrideTest, KeypadKeysExpandAndCollapseWithoutCtrlAndAreAlwaysSwallowed) {
    Fill({"a", ".a1", "..a11", "...a111", ".a2", "..a21", "b"});
    control->SetFocusedRow(Row(0));
    struct Case {
        UINT key;
        bool ctrl;
        std::string shown;
    };
    const Case cases[] = {
        {VK_ADD, true, "a b"},  // Ctrl: nothing
        {VK_ADD, false, "a .a1 .a2 b"},
        {VK_SUBTRACT, true, "a .a1 .a2 b"},
        {VK_SUBTRACT, false, "a b"},
        {VK_MULTIPLY, true, "a b"},
        {VK_MULTIPLY, false, "a .a1 ..a11 ...a111 .a2 ..a21 b"},
        {VK_ADD, false, "a .a1 ..a11 ...a111 .a2 ..a21 b"},  // expanded already: nothing
    };
    for (const Case& c : cases) {
        std::unique_ptr<ui_testing::HoldKeys> held;
        if (c.ctrl) held = std::make_unique<ui_testing::HoldKeys>(std::initializer_list<int>{VK_CONTROL});
        SendMessageW(control->GetSafeHwnd(), WM_KEYDOWN, c.key, 1);
        EXPECT_EQ(Shown(), c.shown) << c.key << (c.ctrl ? " with Ctrl" : "");
    }
    // On a row without children the keys do nothing, and still go no
    // further.
    control->SetFocusedRow(control->GetRows()->GetAt(control->GetRows()->GetCount() - 1));
    for (UINT key : {VK_ADD, VK_SUBTRACT, VK_MULTIPLY}) SendMessageW(control->GetSafeHwnd(), WM_KEYDOWN, key, 1);
    EXPECT_EQ(host.keys, std::vector<UINT>{});
    // Other keys reach the toolkit.
    SendMessageW(control->GetSafeHwnd(), WM_KEYDOWN, VK_UP, 1);
    EXPECT_EQ(NameOf(control->GetFocusedRow()), "a21");
}

TEST_F(ReportControlOverrideTest, KeypadStarStopsAtARepeatedObjectAndAtTheDepthLimit) {
    // Rows over the same object nested in each other: a cycle of links.
    RefPtr<CCacheObjInner> a(new CCacheObjInner(nullptr, BellquistLib::ItmObjectType_Item, 1, nullptr, u"A"));
    RefPtr<CCacheObjInner> b(new CCacheObjInner(nullptr, BellquistLib::ItmObjectType_Item, 2, nullptr, u"B"));
    auto node = [](const RefPtr<CCacheObjInner>& inner) {
        return RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>(new CCacheObj(inner, 4, 1))));
    };
    Fill({"a", ".b", "..a again", "...b again"});
    const char* names[] = {"a", "b", "a again", "b again"};
    CXTPReportRecord* record = control->GetRecords()->GetAt(0);
    for (int level = 0; level < 4; ++level) {
        auto* row = static_cast<RowRecord*>(record);
        EXPECT_EQ(row->Name(), names[level]);
        row->moNode = node(level % 2 ? b : a);
        record = row->HasChildren() ? row->GetChilds()->GetAt(0) : nullptr;
    }
    control->SetFocusedRow(Row(0));
    SendMessageW(control->GetSafeHwnd(), WM_KEYDOWN, VK_MULTIPLY, 1);
    EXPECT_EQ(Shown(), "a .b ..a again");

    // A chain deeper than the limit opens to the limit.
    control->ResetContent();
    std::vector<std::string> chain;
    for (int depth = 0; depth < 40; ++depth) chain.push_back(std::string(static_cast<size_t>(depth), '.') + "r");
    Fill(chain);
    control->SetFocusedRow(Row(0));
    SendMessageW(control->GetSafeHwnd(), WM_KEYDOWN, VK_MULTIPLY, 1);
    EXPECT_EQ(control->GetRows()->GetCount(), 33);
}

TEST_F(ReportControlOverrideTest, TheFocusAsksTheViewToUpdateItsCommandBars) {
    ::SetFocus(host.GetSafeHwnd());
    view.calls.clear();
    SendMessageW(control->GetSafeHwnd(), WM_SETFOCUS, 0, 0);
    EXPECT_EQ(view.calls, std::vector<std::string>{"command bars"});
}

TEST_F(ReportControlOverrideTest, AnOutsideDragIsPreparedOncePerDragAndDroppedOnTheDropTarget) {
    Fill({"a", "b", "c"});
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/part.zvkprt")});
    const HWND hwnd = control->GetSafeHwnd();

    ui_testing::DragEnter(hwnd, files, Beside(0));
    ui_testing::DragOver(hwnd, files, Beside(1));
    ui_testing::DragOver(hwnd, files, Beside(2));
    ASSERT_TRUE(GetClipboardContainer());
    ui_testing::DragLeave();
    EXPECT_EQ(dropTarget.calls, (std::vector<std::string>{"prepare a", "leave"}));
    EXPECT_EQ(control->GetDropPosition(), -1);
    EXPECT_FALSE(GetClipboardContainer()) << "the files of a drag that left are no payload to paste";

    // The next drag prepares its data anew; its drop goes to the drop
    // target, though the toolkit would refuse the data, and ends the drag.
    dropTarget.calls.clear();
    ui_testing::DragEnter(hwnd, files, Beside(2));
    EXPECT_GE(control->GetDropPosition(), 0);
    COleDataObject data;
    data.Attach(&files);
    EXPECT_TRUE(control->OnDrop(&data, DROPEFFECT_COPY, Beside(2)));
    EXPECT_EQ(dropTarget.calls, (std::vector<std::string>{"prepare c", "drop " + std::to_string(Beside(2).y)}));
    EXPECT_EQ(control->GetDropPosition(), -1);
    EXPECT_EQ(host.codes, std::vector<int>{}) << "the toolkit's drop notifications";
    EXPECT_TRUE(GetClipboardContainer()) << "the drop target's to consume";
    ui_testing::DragLeave();
    dropTarget.calls.clear();
    ui_testing::DragEnter(hwnd, files, Beside(0));
    EXPECT_EQ(dropTarget.calls, std::vector<std::string>{"prepare a"});
}

TEST_F(ReportControlOverrideTest, OwnRecordsDroppedAreInsertedOnlyWhenTheViewDoesNotAnswerMinusOne) {
    Fill({"a", "b"});
    // Records of the control's format, as another view's drag carries them.
    QMimeData dragged;
    {
        CXTPReportControl source;
        ASSERT_TRUE(source.Create(WS_CHILD | WS_VISIBLE, CRect(0, 310, 300, 390), &host, 101));
        source.AddColumn(new CXTPReportColumn(0, u"Name", 200));
        source.AddRecord(new RowRecord("x"));
        source.Populate();
        source.EnableDragDrop(u"Halvaran", xtpReportAllowDrag, 1);
        source.GetSelectedRows()->Select(source.GetRows()->GetAt(0));
        ASSERT_TRUE(source.Copy());
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        for (const QString& format : copied->formats()) dragged.setData(format, copied->data(format));
        source.DestroyWindow();
    }
    COleDataObject data;
    data.Attach(&dragged);
    const HWND hwnd = control->GetSafeHwnd();
    const int drop = static_cast<int>(XTP_NM_REPORT_DROP), before = static_cast<int>(XTP_NM_REPORT_BEFORE_DROP),
              dropped = static_cast<int>(XTP_NM_REPORT_RECORDS_DROPPED);

    // The master view answers -71 with -1 and runs its own drop.
    host.answers[before] = -1;
    ui_testing::DragEnter(hwnd, dragged, Beside(1));
    host.codes.clear();
    EXPECT_TRUE(control->OnDrop(&data, DROPEFFECT_COPY, Beside(1)));
    EXPECT_EQ(host.codes, (std::vector<int>{drop, before}));
    EXPECT_EQ(Shown(), "a b");
    EXPECT_EQ(control->GetDropPosition(), -1);
    ui_testing::DragLeave();

    // Without the -1 the toolkit inserts them.
    host.answers.clear();
    ui_testing::DragEnter(hwnd, dragged, Beside(1));
    host.codes.clear();
    EXPECT_TRUE(control->OnDrop(&data, DROPEFFECT_COPY, Beside(1)));
    EXPECT_EQ(host.codes.front(), drop);
    EXPECT_EQ(host.codes[1], before);
    EXPECT_EQ(host.codes.back(), dropped);
    EXPECT_EQ(Shown(), "a x b");  // above b: the point is at its middle
}

}  // namespace
