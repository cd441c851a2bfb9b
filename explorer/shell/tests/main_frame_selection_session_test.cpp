// The main frame's selection of given items in a folder on the demo vault:
// the folder's row in the item-folder view, then exactly the items' rows in
// the action pane, which lists that folder.
#include "explorer_items_area.h"
#include "frame_client.h"
#include "main_frame.h"
#include "main_frame_resources.h"

#include "explorer/panes/action_pane_view.h"
#include "explorer/panes/items_and_preview_frame.h"

#include "explorer/views/item_folder_view.h"

#include "explorer/document/report_record.h"

#include "explorer_testing/demo_document.h"

#include "bellquist/enums.h"
#include "ui/framework/doc_template.h"
#include "ui/message_queue.h"
#include "ui/string_table.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using BellquistLib::ItmObjectType_Item;

class FrameSelectionTest : public explorer_testing::DemoDocumentTest {
protected:
    // The frame's document attaches the vault at the first open of its row.
    FrameSelectionTest() { attachInSetUp_ = false; }

    void SetUp() override {
        DemoDocumentTest::SetUp();
        if (HasFatalFailure()) return;
        gvRegisterMainFrameResources();
        ui::RegisterString(kMainFrameResource, u"Halvaran\n\nHalvaran\n\n\nHalvaran.Document\nHalvaran.Document");
        previousPane_ = CItemsAndPreviewFrame::SetActionPaneClass(RUNTIME_CLASS(CActionPaneView));
        gvSetMainFrameViewClasses({nullptr, RUNTIME_CLASS(CExplorerItemsArea)});
        template_ = new CMultiDocTemplate(kMainFrameResource, RUNTIME_CLASS(CHalvaranDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CItemFolderView));
        app_->AddDocTemplate(template_);
        CDocument* document = template_->CreateNewDocument();
        ASSERT_NE(document, nullptr);
        CFrameWnd* frame = template_->CreateNewFrame(document, nullptr);
        ASSERT_NE(frame, nullptr);
        document->OnNewDocument();
        template_->InitialUpdateFrame(frame, document, TRUE);
        ui::PumpWaitingMessages();
        frame_ = DYNAMIC_DOWNCAST(CMainFrame, frame);
        ASSERT_NE(frame_, nullptr);
    }
    void TearDown() override {
        if (template_) template_->CloseAllDocuments(TRUE);
        ui::PumpWaitingMessages();
        MSG quit{};
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        gvSetMainFrameViewClasses({});
        CItemsAndPreviewFrame::SetActionPaneClass(previousPane_);
        DemoDocumentTest::TearDown();
    }

    // The item ids of the rows selected in `view`'s report.
    static std::set<LONG> SelectedItems(CView* view) {
        std::set<LONG> ids;
        auto* link = dynamic_cast<MasterViewLink*>(view);
        CXTPReportControl* control = link ? link->mpoGetReportControl() : nullptr;
        if (!control) return ids;
        CXTPReportSelectedRows* rows = control->GetSelectedRows();
        for (int index = 0; index < rows->GetCount(); ++index) {
            auto* record = DYNAMIC_DOWNCAST(CReportRecord, rows->GetAt(index)->GetRecord());
            if (record && record->moNode && record->moNode->moCacheObj)
                ids.insert(record->moNode->moCacheObj->moInner->mlID);
        }
        return ids;
    }
    // The path of an item folder as the item server gives it: in the vault's
    // view folder, its vault path ("\\<items>\\A\\") after it.
    std::u16string FolderPath(LONG folder) {
        auto database = vaultadmin::OpenRegisteredVault(kVault);
        std::unique_ptr<vaultdb::Statement> row;
        EXPECT_EQ(database->Prepare("SELECT vault_path FROM folders WHERE id = " + std::to_string(folder), row), S_OK);
        if (!row || row->Step() != S_OK) return {};
        std::u16string root = node_->moRootPath;
        while (!root.empty() && root.back() == u'\\') root.pop_back();
        return root + row->ColumnText(0);
    }

    CMultiDocTemplate* template_ = nullptr;
    CMainFrame* frame_ = nullptr;
    CRuntimeClass* previousPane_ = nullptr;
};

// The folder is found from the vault's row down, opened on the way; the
// action pane then lists it with exactly the given items selected - not the
// folder's other items - and has the focus. A path that leads nowhere
// changes nothing.
TEST_F(FrameSelectionTest, TheFolderIsShownWithExactlyTheGivenItemsSelected) {
    const LONG folder = Number(
        "SELECT folder_id FROM documents WHERE doc_type = 4 AND deleted = 0 GROUP BY folder_id "
        "ORDER BY COUNT(*) DESC LIMIT 1");
    const std::vector<LONG> inFolder = Numbers(
        "SELECT id FROM documents WHERE doc_type = 4 AND deleted = 0 AND folder_id = " + std::to_string(folder) +
        " ORDER BY name_key");
    ASSERT_GE(inFolder.size(), 3u);
    const std::set<LONG> wanted{inFolder[0], inFolder[2]};
    const std::u16string path = FolderPath(folder);
    ASSERT_FALSE(path.empty());

    ExpectLoginDialog();
    frame_->mvSelectItems(path, wanted);
    ui::PumpWaitingMessages();

    auto* pane = dynamic_cast<CActionPaneView*>(frame_->mpoGetActionPaneView());
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->mpoGetShownNode()) << "the pane lists a folder";
    EXPECT_EQ(pane->mpoGetShownNode()->moCacheObj->moInner->mlID, folder) << winapi::ToUtf8(path);
    EXPECT_EQ(SelectedItems(frame_->mpoGetItemFolderView()), std::set<LONG>{folder});
    EXPECT_EQ(SelectedItems(pane), wanted);

    // The folder shown already is listed anew, with the other item selected.
    frame_->mvSelectItems(path, {inFolder[1]});
    ui::PumpWaitingMessages();
    EXPECT_EQ(SelectedItems(pane), std::set<LONG>{inFolder[1]});

    frame_->mvSelectItems(path + u"No Such Folder\\", {inFolder[0]});
    ui::PumpWaitingMessages();
    EXPECT_EQ(SelectedItems(pane), std::set<LONG>{inFolder[1]});
}

}  // namespace
