// CItemText: one of the eight text cells of an action-pane row. Every value
// is read from the live item object each time the cell is drawn, so a
// refresh of the cached object shows at the next redraw.
#pragma once

#include "explorer/data/cache_obj.h"

#include "common/ref_ptr.h"

#include "ui/toolkit/report/report_record_item.h"
#include "winapi/types.h"

#include <cstdint>
#include <string>

// The action pane's columns (the cells' column ids).
enum ActionPaneColumn : LONG {
    kColumnItemId = 0,
    kColumnName = 1,
    kColumnVersion = 2,
    kColumnState = 3,
    kColumnCheckedOutBy = 4,
    kColumnFile = 5,
    kColumnConfiguration = 6,
    kColumnFoundIn = 7,
    kActionPaneColumnCount = 8,
};

// The cells' colours: an item not up to date, an object with flag bit 0, the
// rest.
inline constexpr COLORREF kOutOfDateColour = RGB(255, 0, 0);
inline constexpr COLORREF kFlaggedColour = RGB(150, 150, 150);
inline constexpr COLORREF kPlainColour = RGB(0, 0, 0);

class CItemText : public CXTPReportRecordItem {
public:
    // `rowIcon`: the view's icon of the row, shown by the cell of column 0
    // only (for an item: its up-to-date icon, the next index when it is not
    // up to date); -1 for none.
    CItemText(LONG column, RefPtr<CCacheObj> object, bool upToDate, int rowIcon = XTP_REPORT_NOICON);
    ~CItemText() override;

    // The column's value (ghItemTextValue); also sets the cell's colour and
    // bold state and notes the item's up-to-date state for its icon.
    CString GetCaption(CXTPReportColumn* pColumn) override;
    int GetIconIndex() const override;
    // The lower-cased captions, ordinally (Item IDs with their numbers by
    // value); each cell's caption is read once per sort of its rows.
    int Compare(CXTPReportColumn* pColumn, CXTPReportRecordItem* pItem) override;
    // Sends kItemNameEditMessage with the new text to the view.
    void OnEditChanged(XTP_REPORTRECORDITEM_ARGS* pItemArgs, LPCTSTR szText) override;
    void OnEditCanceled(XTP_REPORTRECORDITEM_ARGS*) override {}

    LONG mlColumn() const noexcept { return column_; }
    bool mbUpToDate() const noexcept { return upToDate_; }

private:
    // The record's node's cached object (a refresh may have given the record
    // a new node), else the cell's own.
    RefPtr<CCacheObj> mpoObject() const;
    // The lower-cased caption the rows sort by: kept while the rows of the
    // cell's control were neither made nor sorted anew (a sort compares
    // each row many times), read afresh otherwise.
    const std::u16string& moSortKey(CXTPReportColumn* pColumn);

    LONG column_;
    RefPtr<CCacheObj> object_;
    bool upToDate_;
    int rowIcon_;
    std::u16string sortKey_;
    uint64_t sortStamp_ = 0;
};

// The text of column `column` for `object` (empty without an item object or
// when its property cannot be read).
std::u16string ghItemTextValue(const RefPtr<CCacheObj>& object, LONG column);
// The text colour of the object's cells, and whether a file's cells are
// bold (the file is the dynamic link of the item it lies under).
COLORREF glItemTextColour(const RefPtr<CCacheObj>& object);
bool gbItemTextBold(const RefPtr<CCacheObj>& object);
// The linked file name of the File column: the dynamic link's file name,
// else the first CAD file name of the static links, else the first other
// name (each kind's first by case-insensitive order); empty when none of
// the linked files is cached.
std::u16string goLinkedFileName(const RefPtr<CCacheObj>& object);
