#include "history_dialog.h"

#include "ui/framework/wnd.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_record.h"
#include "ui/toolkit/report/report_record_item_text.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/window_functions.h"
#include "ui/window_messages.h"
#include "ui/window_styles.h"

namespace ombriel {

class HistoryListControl : public CXTPReportControl {};

namespace {

struct Column {
    const char16_t* caption;
    int width;  // dialog units
};
constexpr Column kColumns[] = {
    {u"Version", 34}, {u"Action", 60}, {u"Date", 70}, {u"User", 50}, {u"Comment", 128},
};

std::vector<std::u16string> CellsOf(const HistoryEntry& entry) {
    return {entry.version, entry.action, ShownTime(entry.timeUtc), entry.user, entry.comment};
}

}  // namespace

const ui::DialogTemplate& HistoryDialog::Template() {
    static const ui::DialogTemplate dialogTemplate{
        0,
        kHistoryDialogName,
        u"History",
        360,
        210,
        u"MS Shell Dlg",
        8,
        {
            {IDC_HISTORY_PATH, ui::ControlKind::Static, u"", 7, 7, 346, 8, SS_LEFT},
            {IDC_HISTORY_COUNT, ui::ControlKind::Static, u"", 7, 192, 280, 8, SS_LEFT},
            {IDCANCEL, ui::ControlKind::Button, u"Close", 303, 189, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON},
        },
    };
    return dialogTemplate;
}

HistoryDialog::HistoryDialog(std::u16string path, std::vector<HistoryEntry> entries, std::u16string status)
    : ui::Dialog(Template()), path_(std::move(path)), entries_(std::move(entries)), status_(std::move(status)) {}

HistoryDialog::~HistoryDialog() {
    if (Exists()) DestroyWindow(Handle());
}

BOOL HistoryDialog::OnInitDialog() {
    SetControlText(IDC_HISTORY_PATH, path_);
    SetControlText(IDC_HISTORY_COUNT, status_);
    list_ = std::make_unique<HistoryListControl>();
    const RECT area = MapDialogUnits(RECT{7, 20, 353, 184});
    if (!list_->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, area, CWnd::FromHandle(Handle()),
                       IDC_HISTORY_LIST))
        return FALSE;
    int index = 0;
    for (const Column& column : kColumns) {
        const RECT width = MapDialogUnits(RECT{0, 0, column.width, 8});
        list_->AddColumn(new CXTPReportColumn(index++, column.caption, width.right - width.left));
    }
    for (const HistoryEntry& entry : entries_) {
        auto* record = new CXTPReportRecord;
        for (const std::u16string& cell : CellsOf(entry)) record->AddItem(new CXTPReportRecordItemText(cell.c_str()));
        list_->AddRecord(record);
    }
    list_->Populate();
    return TRUE;
}

std::vector<std::vector<std::u16string>> HistoryDialog::ShownRows() const {
    std::vector<std::vector<std::u16string>> rows;
    if (!list_) return rows;
    for (int i = 0; i < list_->GetRows()->GetCount(); ++i) {
        const CXTPReportRecord* record = list_->GetRows()->GetAt(i)->GetRecord();
        std::vector<std::u16string> cells;
        for (int c = 0; record && c < record->GetItemCount(); ++c)
            if (auto* text = dynamic_cast<CXTPReportRecordItemText*>(record->GetItem(c)))
                cells.emplace_back(text->GetValue().GetString());
        rows.push_back(std::move(cells));
    }
    return rows;
}

}  // namespace ombriel
