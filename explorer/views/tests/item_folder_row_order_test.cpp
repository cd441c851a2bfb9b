// The order of the item-folder tree's rows under one parent: item folders
// above items, then names in ordinal order; rows that compare equal keep the
// order of their records, and a row of an object of another type (or none)
// goes last.
#include "explorer/views/item_folder_view.h"

#include "explorer/views/fake_record.h"

#include "explorer/document/report_record.h"

#include "explorer_testing/cache_fixture.h"
#include "explorer_testing/item_objects.h"

#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace BellquistLib;
using namespace item_objects;

namespace {

using RowOrderTest = cache_testing::CacheTest;

TEST_F(RowOrderTest, FoldersComeAboveItemsThenNamesAndEqualNamesKeepTheirOrder) {
    std::vector<CComPtr<IItmObject>> objects = {
        Vault(kRoot),       Folder(10, kRoot, u"Top"), Item(20, 10, u"B"),        Folder(11, 10, u"Z"),
        Item(21, 11, u"B"), Item(22, 10, u"A"),        File(60, 10, 0, u"0.prt"), Folder(12, 10, u"C")};
    std::vector<RefPtr<CCacheObj>> cached;
    for (IItmObject* object : objects) cached.push_back(Add(object));

    CXTPReportControl control;
    control.SetRowsCompareFunc(&CItemFolderView::mlCompareRows);
    auto* top = new CReportRecord(RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>(cached[1]))), nullptr);
    control.GetRecords()->Add(top);
    // Two items named B (in different folders, listed under one item), a
    // file, folders out of order, a placeholder.
    for (size_t index : {2u, 3u, 6u, 4u, 5u, 7u})
        top->GetChilds()->Add(
            new CReportRecord(RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>(cached[index]))), nullptr));
    top->GetChilds()->Add(new CFakeRecord(kRecordKindUnloadedChildren));
    top->SetExpanded(TRUE);
    control.Populate();

    std::vector<std::string> shown;
    std::vector<LONG> ids;
    CXTPReportRows* rows = control.GetRows()->GetAt(0)->GetChilds();
    for (int index = 0; index < rows->GetCount(); ++index) {
        auto* record = DYNAMIC_DOWNCAST(CReportRecord, rows->GetAt(index)->GetRecord());
        const bool hasObject = record->moNode && record->moNode->moCacheObj;
        shown.push_back(hasObject ? winapi::ToUtf8(record->moNode->moCacheObj->moInner->moName) : "placeholder");
        ids.push_back(hasObject ? record->moNode->moCacheObj->moInner->mlID : 0);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"C", "Z", "A.<item>", "B.<item>", "B.<item>", "0.prt", "placeholder"}));
    EXPECT_EQ(ids[3], 20) << "equal names keep the order of their records";
    EXPECT_EQ(ids[4], 21);
    control.ResetContent();
}

}  // namespace
