// The expand levels of the Expand drop-down: the action pane's rows shown
// one, two, three, six or every level deep, or all collapsed, keeping the
// selection and the focus on the rows that stay shown.
#include "explorer/views/master_view.h"

#include "explorer/views/report_control_override.h"

#include "explorer/commands/command_ids.h"
#include "explorer/document/halvaran_doc.h"
#include "explorer/document/report_record.h"

#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"

#include <vector>

LONG CMasterView::mlExpandLevelOf(UINT id) {
    if (id < kFirstExpandLevelId || id > kLastExpandLevelId) return -1;
    if (id == kFirstExpandLevelId + 3) return kExpandAllLevels;
    if (id == kFirstExpandLevelId + 4) return 0;
    return static_cast<LONG>(id - kFirstExpandLevelId + 1);  // 1, 2, 3 and 6
}

void CMasterView::mvExpandRowsToLevel(CXTPReportControl& control, LONG level) {
    // The records of the selected and focused rows that stay shown, kept as
    // records: expanding repopulates, which makes the rows anew.
    std::vector<ui::ReportRecordRef> selected;
    ui::ReportRecordRef focused;
    CXTPReportSelectedRows* selection = control.GetSelectedRows();
    for (int index = 0; index < selection->GetCount(); ++index) {
        CXTPReportRow* row = selection->GetAt(index);
        if (row->GetTreeDepth() > level) continue;
        selected.emplace_back(row->GetRecord());
        if (row == control.GetFocusedRow()) focused = row->GetRecord();
    }

    if (level == 0) {
        control.CollapseAll();
    } else {
        // In row order; the list grows behind the visited row as it expands.
        for (int index = 0; index < control.GetRows()->GetCount(); ++index) {
            CXTPReportRow* row = control.GetRows()->GetAt(index);
            if (!row->HasChildren()) continue;
            const int depth = row->GetTreeDepth();
            if (depth == level) {
                if (row->IsExpanded()) row->SetExpanded(FALSE);
            } else if (depth < level && !row->IsExpanded() && depth < kExpandDepthLimit && !gbRepeatsAncestor(row)) {
                row->SetExpanded(TRUE);
            }
        }
    }

    selection->Clear();
    for (const ui::ReportRecordRef& record : selected)
        if (CXTPReportRow* row = control.GetRows()->Find(record.Get())) row->SetSelected(TRUE);
    if (CXTPReportRow* row = focused.Get() ? control.GetRows()->Find(focused.Get()) : nullptr)
        control.SetFocusedRow(row, FALSE, TRUE);
    control.OnSelectionChanged();
}

void CMasterView::OnExpandLevel(UINT id) {
    // Only from the open Expand drop-down, whose pick ends it.
    if (!moDropDownButton) return;
    CMasterView* pane = this;
    if (!mbIsActionPane()) {
        CHalvaranDoc* document = mpoGetDocument();
        pane = document ? dynamic_cast<CMasterView*>(document->mpoGetActionPaneView()) : nullptr;
    }
    if (CXTPReportControl* control = pane ? pane->mpoGetReportControl() : nullptr)
        mvExpandRowsToLevel(*control, mlExpandLevelOf(id));
    moDropDownButton.reset();
}
