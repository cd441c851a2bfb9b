// The history dialog: the object's path as its heading, its history rows
// in a list (version, action, date, user, comment), how many there are,
// and Close.
//
// For tests and scripts the dialog is named "ItemHistory"; the heading is
// IDC_HISTORY_PATH, the count IDC_HISTORY_COUNT, Close is IDCANCEL.
#pragma once

#include "history_rows.h"

#include "ui/dialog.h"

#include <memory>
#include <string>
#include <vector>

namespace ombriel {

enum : int {
    IDC_HISTORY_PATH = 1101,
    IDC_HISTORY_LIST = 1102,
    IDC_HISTORY_COUNT = 1103,
};

inline constexpr char kHistoryDialogName[] = "ItemHistory";

class HistoryListControl;

class HistoryDialog : public ui::Dialog {
public:
    static const ui::DialogTemplate& Template();

    // `status` is shown below the list: the number of rows, or why there are
    // none.
    HistoryDialog(std::u16string path, std::vector<HistoryEntry> entries, std::u16string status);
    ~HistoryDialog() override;

    // The list's rows as shown, one text per column (for tests).
    std::vector<std::vector<std::u16string>> ShownRows() const;

protected:
    BOOL OnInitDialog() override;

private:
    std::u16string path_;
    std::vector<HistoryEntry> entries_;
    std::u16string status_;
    std::unique_ptr<HistoryListControl> list_;
};

}  // namespace ombriel
