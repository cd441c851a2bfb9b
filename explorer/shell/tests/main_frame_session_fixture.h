// A real main frame over the demo vault, as the program makes one: the
// document template's frame with the item-folder view in its "Folders" pane
// and the items area with the action pane; the vault attached through the
// login dialog at the frame's first touch of it. Helpers read the views'
// selections and the vault's folder paths.
#pragma once

#include "explorer_items_area.h"
#include "frame_client.h"
#include "main_frame.h"
#include "main_frame_resources.h"

#include "explorer/panes/action_pane_view.h"
#include "explorer/panes/items_and_preview_frame.h"

#include "explorer/views/item_folder_view.h"

#include "explorer/document/report_record.h"

#include "explorer_testing/demo_document.h"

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

namespace main_frame_testing {

class MainFrameSessionTest : public explorer_testing::DemoDocumentTest {
protected:
    // The frame's document attaches the vault at the first open of its row.
    MainFrameSessionTest() { attachInSetUp_ = false; }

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

    // The report control of a view of the frame; null without one.
    static CXTPReportControl* ControlOf(CView* view) {
        auto* link = dynamic_cast<MasterViewLink*>(view);
        return link ? link->mpoGetReportControl() : nullptr;
    }
    CXTPReportControl* FolderTree() { return ControlOf(frame_->mpoGetItemFolderView()); }
    CActionPaneView* Pane() { return dynamic_cast<CActionPaneView*>(frame_->mpoGetActionPaneView()); }

    static const CCacheObjInner* ObjectOf(CXTPReportRow* row) {
        auto* record = row ? DYNAMIC_DOWNCAST(CReportRecord, row->GetRecord()) : nullptr;
        return record && record->moNode && record->moNode->moCacheObj ? record->moNode->moCacheObj->moInner.get()
                                                                      : nullptr;
    }
    // The item ids of the rows selected in `view`'s report.
    static std::set<LONG> SelectedItems(CView* view) {
        std::set<LONG> ids;
        CXTPReportControl* control = ControlOf(view);
        if (!control) return ids;
        CXTPReportSelectedRows* rows = control->GetSelectedRows();
        for (int index = 0; index < rows->GetCount(); ++index)
            if (const CCacheObjInner* object = ObjectOf(rows->GetAt(index))) ids.insert(object->mlID);
        return ids;
    }
    // The path of an item folder as the item server gives it: in the vault's
    // view folder, its vault path ("\\<items>\\A\\") after it.
    std::u16string FolderPath(LONG folder) {
        auto database = vaultadmin::OpenRegisteredVault(kVault);
        std::unique_ptr<vaultdb::Statement> row;
        EXPECT_EQ(database->Prepare("SELECT vault_path FROM folders WHERE id = " + std::to_string(folder), row), S_OK);
        if (!row || row->Step() != S_OK) return {};
        return ViewFolder() + row->ColumnText(0);
    }
    // The vault's view folder as registered, without its trailing separator.
    std::u16string ViewFolder() const {
        std::u16string root = node_->moRootPath;
        while (!root.empty() && root.back() == u'\\') root.pop_back();
        return root;
    }

    CMultiDocTemplate* template_ = nullptr;
    CMainFrame* frame_ = nullptr;
    CRuntimeClass* previousPane_ = nullptr;
};

}  // namespace main_frame_testing
