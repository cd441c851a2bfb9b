// The item-folder view in a frame of its own over the demo document, as its
// tests meet it: the rows named, opened and selected as the user does, the
// vault's database read back.
#pragma once

#include "explorer/views/item_folder_view.h"

#include "explorer/views/master_view_frame_link.h"

#include "explorer/commands/command_ids.h"
#include "explorer/interaction/user_permissions.h"

#include "explorer/document/halvaran_doc.h"
#include "explorer/document/report_record.h"

#include "explorer_testing/command_windows.h"
#include "explorer_testing/demo_document.h"

#include "ui/framework/create_context.h"
#include "ui/input.h"
#include "ui/message_queue.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "ui/window_functions.h"
#include "ui/window_styles.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace item_folder_view_testing {

inline std::string NameOf(const CXTPReportRecord* record) {
    auto* own = DYNAMIC_DOWNCAST(CReportRecord, const_cast<CXTPReportRecord*>(record));
    if (!own || !own->moNode || !own->moNode->moCacheObj) return "placeholder";
    return winapi::ToUtf8(own->moNode->moCacheObj->moInner->moName);
}

class ItemFolderViewTest : public explorer_testing::DemoDocumentTest {
protected:
    // The view attaches the vault itself, at the first open of its row.
    ItemFolderViewTest() { attachInSetUp_ = false; }
    // The suites of this fixture share one seeded vault.
    static void SetUpTestSuite() { SeedOncePerSuite(); }
    static void TearDownTestSuite() { DropSuiteSeed(); }

    void SetUp() override {
        DemoDocumentTest::SetUp();
        if (HasFatalFailure()) return;
        doc_->m_bAutoDelete = FALSE;
        frame_ = new SelectionFrame;
        ASSERT_TRUE(frame_->Create(nullptr, u"folders"));
        CCreateContext context;
        context.m_pCurrentDoc = doc_.get();
        view_ = new CItemFolderView;
        ASSERT_TRUE(view_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 400}, frame_,
                                  AFX_IDW_PANE_FIRST, &context));
        view_->SendMessage(WM_INITIALUPDATE);
        control_ = view_->mpoGetReportControl();
        ASSERT_TRUE(control_);
    }
    void TearDown() override {
        ui::SetKeyStateSource({});
        if (frame_ && IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();  // the view goes with it
        DemoDocumentTest::TearDown();
    }

    std::vector<std::string> ChildNames(CXTPReportRecord* record) {
        std::vector<std::string> names;
        CXTPReportRecords* children = record ? record->GetChilds() : control_->GetRecords();
        for (int index = 0; index < children->GetCount(); ++index) names.push_back(NameOf(children->GetAt(index)));
        return names;
    }
    // The names of the shown rows under `record`'s row, in row order.
    std::vector<std::string> ShownChildNames(CXTPReportRecord* record) {
        std::vector<std::string> names;
        CXTPReportRow* row = control_->GetRows()->Find(record);
        if (!row) return names;
        CXTPReportRows* children = row->GetChilds();
        for (int index = 0; index < children->GetCount(); ++index)
            names.push_back(NameOf(children->GetAt(index)->GetRecord()));
        return names;
    }
    CReportRecord* ChildNamed(CXTPReportRecord* record, const std::u16string& name) {
        CXTPReportRecords* children = record->GetChilds();
        for (int index = 0; index < children->GetCount(); ++index)
            if (NameOf(children->GetAt(index)) == winapi::ToUtf8(name))
                return DYNAMIC_DOWNCAST(CReportRecord, children->GetAt(index));
        return nullptr;
    }
    // Opens the row of `record` as the user does.
    void Open(CXTPReportRecord* record) {
        CXTPReportRow* row = control_->GetRows()->Find(record);
        ASSERT_TRUE(row) << NameOf(record);
        row->SetExpanded(TRUE);
    }
    // The frame shown and active, the tree with the keyboard focus (the
    // frame's bar follows the tree only then; a drag finds its rows only on
    // a shown window).
    void FocusTree() {
        frame_->ShowWindow(SW_SHOW);
        SetActiveWindow(frame_->GetSafeHwnd());
        ui::PumpWaitingMessages();
        control_->SetFocus();
        ASSERT_EQ(GetFocus(), control_->GetSafeHwnd());
    }
    void Select(CXTPReportRecord* record) {
        CXTPReportRow* row = control_->GetRows()->Find(record);
        ASSERT_TRUE(row) << NameOf(record);
        control_->SetFocusedRow(row, FALSE);
    }
    std::vector<std::string> Names(const std::string& sql) {
        std::vector<std::string> names;
        auto database = vaultadmin::OpenRegisteredVault(kVault);
        std::unique_ptr<vaultdb::Statement> row;
        EXPECT_EQ(database->Prepare(sql, row), S_OK) << sql;
        while (row && row->Step() == S_OK) names.push_back(winapi::ToUtf8(row->ColumnText(0)));
        return names;
    }

    // The frame, which also records the views whose selection it followed
    // and the item-command bars a view asked for one of its rows: the kind,
    // and whether New Item Folder was permitted (it needs a folder selected).
    class SelectionFrame : public command_testing::RecordingFrame, public MasterViewFrameLink {
    public:
        void mvOnViewSelectionChanged(CView* view) override { followed.push_back(view); }
        void mvUpdateItemCommandBar(int kind, const UserPermissions& permissions) override {
            bars.push_back({kind, permissions.HasPermission(kCmdNewItemFolder)});
        }
        struct Bar {
            int kind = 0;
            bool newFolder = false;
            bool operator==(const Bar& other) const { return kind == other.kind && newFolder == other.newFolder; }
        };
        std::vector<CView*> followed;
        std::vector<Bar> bars;
    };
    SelectionFrame* frame_ = nullptr;  // deletes itself with its window
    CItemFolderView* view_ = nullptr;  // deleted with its window
    CXTPReportControl* control_ = nullptr;
};

}  // namespace item_folder_view_testing
