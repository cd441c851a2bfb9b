// Names as a real main frame shows them on the demo vault: an item whose
// name holds a right-to-left override ("ITM-\u202Egpj.exe", which would
// read "ITM-exe.jpg") shows the override as a mark in the "Folders" tree
// and in the action pane, drawn and in tool tips alike; the rows keep the
// real name for everything else (editing, sorting, the vault).
#include "main_frame_session_fixture.h"

#include "bellquist/enums.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/toolkit/report/report_columns.h"
#include "ui/toolkit/report/report_record.h"
#include "ui/toolkit/report/report_record_item.h"
#include "winapi/text.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using BellquistLib::ItmObjectType_Item;

constexpr char16_t kSpoofingName[] = u"ITM-\u202Egpj.exe.<item>";
constexpr char16_t kShownName[] = u"ITM-<U+202E>gpj.exe";

class NameDisplayTest : public main_frame_testing::MainFrameSessionTest {
protected:
    // The row of `control` that shows the object `id`; null without one.
    static CXTPReportRow* RowOf(CXTPReportControl* control, LONG id) {
        CXTPReportRows* rows = control->GetRows();
        for (int index = 0; index < rows->GetCount(); ++index)
            if (const CCacheObjInner* object = ObjectOf(rows->GetAt(index));
                object && object->mlID == id && object->meType == ItmObjectType_Item)
                return rows->GetAt(index);
        return nullptr;
    }
    // The texts the control's view shows in a row's cells for `role`.
    static std::vector<std::u16string> Shown(CXTPReportControl* control, CXTPReportRow* row, int role) {
        std::vector<std::u16string> texts;
        auto* view = qobject_cast<QAbstractItemView*>(control->Widget());
        EXPECT_NE(view, nullptr);
        if (!view || !view->model()) return texts;
        QAbstractItemModel* model = view->model();
        for (int column = 0; column < model->columnCount(); ++column)
            texts.push_back(model->data(model->index(row->GetIndex(), column), role).toString().toStdU16String());
        return texts;
    }
    // Each text as shown: the override never among them, the marked name
    // in one of them.
    static void ExpectMarked(const std::vector<std::u16string>& texts) {
        bool named = false;
        for (const std::u16string& text : texts) {
            EXPECT_EQ(text.find(u'\u202E'), std::u16string::npos) << winapi::ToUtf8(text);
            named = named || text.find(kShownName) != std::u16string::npos;
        }
        EXPECT_TRUE(named);
    }
};

TEST_F(NameDisplayTest, ARightToLeftOverrideInANameShowsAsAMarkInTheTreeAndThePane) {
    const LONG folder = Number(
        "SELECT folder_id FROM documents WHERE doc_type = 4 AND deleted = 0 GROUP BY folder_id "
        "ORDER BY COUNT(*) DESC LIMIT 1");
    const LONG item = Number("SELECT MIN(id) FROM documents WHERE doc_type = 4 AND deleted = 0 AND folder_id = " +
                             std::to_string(folder));
    Number("UPDATE documents SET name = ?1, name_key = lower(?1) WHERE id = " + std::to_string(item), kSpoofingName);
    ASSERT_EQ(Number("SELECT COUNT(*) FROM documents WHERE name = ?", kSpoofingName), 1);
    const std::u16string path = FolderPath(folder);

    ExpectLoginDialog();
    frame_->mvSelectItems(path, {item});
    ui::PumpWaitingMessages();

    // The action pane lists the folder with the item's row.
    CXTPReportControl* pane = ControlOf(Pane());
    ASSERT_NE(pane, nullptr);
    CXTPReportRow* paneRow = RowOf(pane, item);
    ASSERT_NE(paneRow, nullptr);
    ExpectMarked(Shown(pane, paneRow, Qt::DisplayRole));
    ExpectMarked(Shown(pane, paneRow, Qt::ToolTipRole));

    // The tree shows the item below its folder once the folder is open.
    CXTPReportControl* tree = FolderTree();
    ASSERT_NE(tree, nullptr);
    CXTPReportRow* folderRow = nullptr;
    for (int index = 0; index < tree->GetRows()->GetCount(); ++index)
        if (const CCacheObjInner* object = ObjectOf(tree->GetRows()->GetAt(index)); object && object->mlID == folder)
            folderRow = tree->GetRows()->GetAt(index);
    ASSERT_NE(folderRow, nullptr);
    folderRow->SetExpanded(TRUE);
    ui::PumpWaitingMessages();
    CXTPReportRow* treeRow = RowOf(tree, item);
    ASSERT_NE(treeRow, nullptr);
    ExpectMarked(Shown(tree, treeRow, Qt::DisplayRole));
    ExpectMarked(Shown(tree, treeRow, Qt::ToolTipRole));

    // The rows themselves keep the real name: it is what an editor starts
    // from and what goes back to the vault.
    const CCacheObjInner* object = ObjectOf(treeRow);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->moName, kSpoofingName);
    CXTPReportColumn* nameColumn = tree->GetColumns()->GetAt(0);
    EXPECT_EQ(std::u16string(treeRow->GetRecord()->GetItem(nameColumn)->GetCaption(nameColumn).GetString()),
              u"ITM-\u202Egpj.exe");
}

}  // namespace
