// The application object of the program, started as the program starts it,
// on the demo vault: Open In New Window on an item's row opens a second
// frame whose folder tree has that item's row focused; File > New Halvaran
// is enabled and opens a frame of its own. And the application's payload:
// the one it replaces is emptied for whoever still holds it.
#include "halvaran_app.h"
#include "main_frame.h"

#include "explorer/views/item_folder_view.h"

#include "explorer/interaction/application_payload.h"
#include "explorer/interaction/drag_drop_container.h"

#include "explorer/commands/command_ids.h"

#include "explorer/document/report_record.h"

#include "explorer_testing/demo_document.h"

#include "explorer/shell/halvaran_program.h"

#include "bellquist/enums.h"
#include "com/runtime.h"
#include "ui/framework/doc_template.h"
#include "ui/menus.h"
#include "ui/message_queue.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui_testing/ui_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using BellquistLib::ItmObjectType_Item;

class HalvaranAppSessionTest : public explorer_testing::DemoDocumentTest {
protected:
    HalvaranAppSessionTest() : DemoDocumentTest({u"ViewServer.dll"}) {}

    static void SetUpTestSuite() { SeedOncePerSuite(); }
    static void TearDownTestSuite() { DropSuiteSeed(); }

    // The fixture's document has logged in; the program's application object
    // takes over from the fixture's stand-in with the same vault list, and
    // starts as the program starts it: its first frame is the main window.
    void SetUp() override {
        DemoDocumentTest::SetUp();
        if (HasFatalFailure()) return;
        made_ = gpoMakeHalvaranApp();
        halvaran_ = dynamic_cast<CHalvaranApp*>(made_.get());
        ASSERT_NE(halvaran_, nullptr);
        halvaran_->SetVaultManager(app_->vaults);
        ASSERT_TRUE(halvaran_->InitInstance());
        ui::PumpWaitingMessages();
        first_ = dynamic_cast<CMainFrame*>(halvaran_->m_pMainWnd);
        ASSERT_NE(first_, nullptr);
    }
    void TearDown() override {
        if (halvaran_) {
            for (POSITION templates = halvaran_->GetFirstDocTemplatePosition(); templates;)
                halvaran_->GetNextDocTemplate(templates)->CloseAllDocuments(TRUE);
            ui::PumpWaitingMessages();
            MSG quit{};
            PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
            halvaran_->ExitInstance();
            // The start-up's AfxOleInit, which the program's exit ends.
            OleUninitialize();
        }
        made_.reset();
        DemoDocumentTest::TearDown();
    }

    std::vector<CMainFrame*> Frames() const {
        std::vector<CMainFrame*> frames;
        for (BroadcastFrame* frame : halvaran_->Frames()) frames.push_back(dynamic_cast<CMainFrame*>(frame));
        return frames;
    }
    static CItemFolderView* FolderView(CMainFrame* frame) {
        return frame ? dynamic_cast<CItemFolderView*>(frame->mpoGetItemFolderView()) : nullptr;
    }
    // The cached object of the focused row of `frame`'s folder tree; null
    // without one.
    static const CCacheObjInner* FocusedObject(CMainFrame* frame) {
        CItemFolderView* view = FolderView(frame);
        CXTPReportControl* control = view ? view->mpoGetReportControl() : nullptr;
        CXTPReportRow* row = control ? control->GetFocusedRow() : nullptr;
        auto* record = row ? DYNAMIC_DOWNCAST(CReportRecord, row->GetRecord()) : nullptr;
        return record && record->moNode && record->moNode->moCacheObj ? record->moNode->moCacheObj->moInner.get()
                                                                      : nullptr;
    }

    std::unique_ptr<CWinApp> made_;
    CHalvaranApp* halvaran_ = nullptr;  // made_, as the program's own class
    CMainFrame* first_ = nullptr;       // Not owned.
};

// The item's row selected in the first frame's folder tree, Open In New
// Window run as the context menu runs it: a second frame, with a document
// of its own on the item's vault, whose tree is opened down to the item's
// row and has it focused. The first frame keeps its own row.
TEST_F(HalvaranAppSessionTest, OpenInNewWindowOpensASecondFrameWithTheItemsRowFocused) {
    const LONG folder = Number(
        "SELECT folder_id FROM documents WHERE doc_type = 4 AND deleted = 0 GROUP BY folder_id "
        "ORDER BY COUNT(*) DESC LIMIT 1");
    const LONG item =
        Number("SELECT id FROM documents WHERE doc_type = 4 AND deleted = 0 AND folder_id = " + std::to_string(folder) +
               " ORDER BY name_key DESC LIMIT 1");
    ASSERT_TRUE(OpenFolder(folder));
    RefPtr<CCacheObj> cached = Cached(ItmObjectType_Item, item);
    ASSERT_TRUE(cached) << "item " << item;

    CItemFolderView* firstTree = FolderView(first_);
    ASSERT_NE(firstTree, nullptr);
    CReportRecord* record = nullptr;
    ASSERT_EQ(firstTree->mhSelectPath(cache_->GetFolderPath(cached), &record, 1), S_OK);
    ASSERT_NE(record, nullptr);
    CXTPReportRow* row = firstTree->mpoGetReportControl()->GetRows()->Find(record);
    ASSERT_NE(row, nullptr);
    firstTree->mpoGetReportControl()->SetFocusedRow(row, FALSE);
    ASSERT_EQ(FocusedObject(first_)->mlID, item);

    EXPECT_EQ(firstTree->mhOnItemCommand(kCmdOpenInNewWindow), S_OK);
    ui::PumpWaitingMessages();

    const std::vector<CMainFrame*> frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    CMainFrame* second = frames[1];
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first_);
    auto* document = dynamic_cast<CHalvaranDoc*>(second->GetActiveDocument());
    ASSERT_NE(document, nullptr);
    EXPECT_NE(document, first_->GetActiveDocument());
    ASSERT_NE(document->mpoGetCurrentVault(), nullptr);
    EXPECT_EQ(*document->mpoGetCurrentVault(), vault_.viewId);
    const CCacheObjInner* focused = FocusedObject(second);
    ASSERT_NE(focused, nullptr) << "the new frame's tree has a focused row";
    EXPECT_EQ(focused->meType, ItmObjectType_Item);
    EXPECT_EQ(focused->mlID, item);
    EXPECT_EQ(FocusedObject(first_)->mlID, item);
}

// File > New Halvaran: the update step enables it in a frame's File menu,
// and choosing it opens one more frame, with a document of its own that no
// vault was chosen for.
TEST_F(HalvaranAppSessionTest, NewFrameIsEnabledInTheFileMenuAndOpensAFrameOfItsOwn) {
    HMENU file = GetSubMenu(first_->GetMenu(), 0);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(GetMenuState(file, kCmdFileNew, MF_BYCOMMAND), static_cast<UINT>(-1));
    SendMessageW(first_->m_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), MAKELPARAM(0, 0));
    EXPECT_EQ(GetMenuState(file, kCmdFileNew, MF_BYCOMMAND) & MF_GRAYED, 0u);

    SendMessageW(first_->m_hWnd, WM_COMMAND, kCmdFileNew, 0);
    ui::PumpWaitingMessages();
    const std::vector<CMainFrame*> frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_NE(frames[1], nullptr);
    EXPECT_NE(frames[1], first_);
    EXPECT_TRUE(IsWindowVisible(frames[1]->m_hWnd));
    auto* document = dynamic_cast<CHalvaranDoc*>(frames[1]->GetActiveDocument());
    ASSERT_NE(document, nullptr);
    EXPECT_NE(document, first_->GetActiveDocument());
    EXPECT_EQ(document->mpoGetCurrentVault(), nullptr);
    EXPECT_EQ(document->moVaultManager, app_->vaults) << "the one vault list of the process";
}

// The view a payload lands in, for the payload's target only.
class TargetView final : public MasterViewLink {
public:
    CXTPReportControl* mpoGetReportControl() const override { return nullptr; }
    CHalvaranDoc* mpoGetDocument() const override { return nullptr; }
    HWND mhGetWindow() const override { return nullptr; }
    bool mbIsActionPane() const override { return true; }
    RefPtr<CTreeNode> mpoGetShownNode() const override { return nullptr; }
    HRESULT mhSelectPath(const CString&, CReportRecord**, UINT) override { return E_NOTIMPL; }
};

// The payload a cut, copy or drag published, replaced: whoever still holds
// it (a paste that used it up, a drop) finds it empty. Published again, the
// same payload is kept whole.
TEST(HalvaranAppPayloadTest, TheReplacedPayloadIsEmptiedForEveryHolder) {
    ui_testing::EnsureApplication();
    std::unique_ptr<CWinApp> app = gpoMakeHalvaranApp();
    ASSERT_EQ(GetApplicationPayload(), dynamic_cast<ApplicationPayload*>(app.get()));

    TargetView view;
    std::unique_ptr<CReportRecord, void (*)(CReportRecord*)> target(
        new CReportRecord(), [](CReportRecord* record) { record->InternalRelease(); });
    RefPtr<CDragDropContainer> held(new CDragDropContainer(std::vector<std::u16string>{u"/tmp/a.part", u"/tmp/b.part"},
                                                           kPayloadFiles, target.get(), &view));
    ASSERT_EQ(held->mlKindFlags, static_cast<DWORD>(kHoldsPathsOnly));
    ASSERT_EQ(held->mlTargetViewKind, 2);
    // A node, as a payload of rows holds, and a paste under way.
    RefPtr<CCacheObjInner> inner(new CCacheObjInner(nullptr, ItmObjectType_Item, 7, nullptr, u"Pump"));
    held->moNodes.push_back(RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>(new CCacheObj(inner)))));
    held->mlSourceViewKind = 1;
    held->mlPasteMark = 8;

    gvSetClipboardContainer(held);
    gvSetClipboardContainer(held);
    EXPECT_EQ(held->mlOperation, kPayloadFiles) << "published again: kept";
    EXPECT_EQ(held->moPaths.size(), 2u);

    RefPtr<CDragDropContainer> next(
        new CDragDropContainer(std::vector<std::u16string>{u"/tmp/c.part"}, kPayloadFiles, nullptr, nullptr));
    gvSetClipboardContainer(next);
    EXPECT_EQ(GetClipboardContainer(), next);
    EXPECT_EQ(held->mlOperation, kPayloadNone);
    EXPECT_EQ(held->mlSourceViewKind, 0);
    EXPECT_EQ(held->mlTargetViewKind, 0);
    EXPECT_TRUE(held->moNodes.empty());
    EXPECT_TRUE(held->moPaths.empty());
    EXPECT_EQ(held->mpoTargetRecord, nullptr);
    EXPECT_EQ(held->mpoTargetView, nullptr);
    EXPECT_EQ(held->mlKindFlags, static_cast<DWORD>(kKindFlagsNotComputed));
    EXPECT_EQ(held->mlPasteMark, 0);
    EXPECT_EQ(next->moPaths.size(), 1u) << "the new payload is whole";

    // Emptied to nothing: the last payload goes empty too.
    gvSetClipboardContainer(nullptr);
    EXPECT_EQ(GetClipboardContainer(), nullptr);
    EXPECT_TRUE(next->moPaths.empty());
    EXPECT_EQ(next->mlOperation, kPayloadNone);
}

}  // namespace
