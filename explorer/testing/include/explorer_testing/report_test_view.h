// Report views of a frame as the commands, the view helper and the payload
// meet them: the dispatcher's view (command_windows.h) with a report control
// of its own (one tree column) whose rows a test shows and selects, its
// document and its kind; and a frame with an item-folder view and an action
// pane over one document, as a main frame holds them.
#pragma once

#include "explorer_testing/command_windows.h"

#include "explorer/interaction/master_view_link.h"

#include "explorer/document/report_record.h"
#include "explorer/document/view_roles.h"

#include "common/error_codes.h"

#include "ui/framework/create_context.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/toolkit/report/report_columns.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace explorer_testing {

template <class Role, bool kActionPane>
class ReportTestView : public command_testing::CommandTestView, public Role, public MasterViewLink {
public:
    CXTPReportControl* mpoGetReportControl() const override { return const_cast<CXTPReportControl*>(&report); }
    CHalvaranDoc* mpoGetDocument() const override { return DYNAMIC_DOWNCAST(CHalvaranDoc, GetDocument()); }
    HWND mhGetWindow() const override { return m_hWnd; }
    bool mbIsActionPane() const override { return kActionPane; }
    RefPtr<CTreeNode> mpoGetShownNode() const override { return {}; }
    // No row is found by its path here.
    HRESULT mhSelectPath(const CString&, CReportRecord** record, UINT) override {
        if (record) *record = nullptr;
        return E_OXN_FILE_NOT_FOUND;
    }

    // The report control, a child of the view's window.
    void MakeReport() {
        report.AddColumn(new CXTPReportColumn(0, u"Name", 300));
        report.GetColumns()->GetAt(0)->SetTreeColumn(TRUE);
        report.CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, this, 100);
    }
    // Shows `records` (which the control owns from then on) at the top
    // level, as the nodes' rows, with the first `selected` of them selected.
    void Show(std::vector<CReportRecord*> records, size_t selected) {
        for (CReportRecord* record : records) {
            record->mvBecomeNodesRecord();
            report.AddRecord(record);
        }
        report.Populate();
        report.GetSelectedRows()->Clear();
        for (size_t i = 0; i < selected && i < records.size(); ++i)
            report.GetSelectedRows()->Add(report.GetRows()->Find(records[i]));
    }

    CXTPReportControl report;
};

using FolderReportView = ReportTestView<ItemFolderViewRole, false>;
using PaneReportView = ReportTestView<ActionPaneViewRole, true>;

// A recording frame with the item-folder view and the action pane of
// `document`, made on the GUI thread; all go when the frame is destroyed.
// The document stays the test's.
struct ReportTestWindows {
    explicit ReportTestWindows(CDocument* document) {
        document->m_bAutoDelete = FALSE;
        frame = new command_testing::RecordingFrame;
        if (!frame->Create(nullptr, u"report views")) {
            ADD_FAILURE() << "no frame";
            frame = nullptr;
            return;
        }
        CCreateContext context;
        context.m_pCurrentDoc = document;
        folderView = new FolderReportView;
        pane = new PaneReportView;
        if (!folderView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, frame,
                                AFX_IDW_PANE_FIRST, &context) ||
            !pane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{300, 0, 600, 200}, frame,
                          AFX_IDW_PANE_FIRST + 1, &context)) {
            ADD_FAILURE() << "no views";
            return;
        }
        folderView->MakeReport();
        pane->MakeReport();
    }
    ~ReportTestWindows() {
        if (frame && IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    }
    ReportTestWindows(const ReportTestWindows&) = delete;
    ReportTestWindows& operator=(const ReportTestWindows&) = delete;

    command_testing::RecordingFrame* frame = nullptr;  // deletes itself with its window
    FolderReportView* folderView = nullptr;            // deleted with its window
    PaneReportView* pane = nullptr;                    // deleted with its window
};

}  // namespace explorer_testing
