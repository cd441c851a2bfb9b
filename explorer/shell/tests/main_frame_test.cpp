// The main frame as the explorer opens it through its document template, on
// a fresh machine: what it builds, which commands a selection shows, where
// it opens again, when it is in the application's frame list, how commands
// reach its views, and how it closes.
#include "frame_client.h"
#include "frame_commands.h"
#include "frame_placement.h"
#include "explorer/views/item_folder_view.h"
#include "oxnvault/interfaces.h"
#include "main_frame.h"
#include "main_frame_resources.h"
#include "vault_event.h"

#include "explorer/data/command_in_progress.h"
#include "explorer/document/halvaran_doc.h"
#include "explorer/document/view_roles.h"

#include "common/error_codes.h"
#include "com/bstr.h"
#include "testsupport/fresh_machine.h"
#include "ui/framework/doc_template.h"
#include "ui/framework/message_map.h"
#include "ui/framework/view.h"
#include "ui/framework/win_app.h"
#include "ui/menus.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/string_table.h"
#include "ui/toolkit/control.h"
#include "ui/toolkit/controls.h"
#include "ui/toolkit/tool_bar.h"
#include "ui/window_functions.h"
#include "ui/window_placement.h"
#include "ui_testing/scripted_prompter.h"
#include "ui_testing/ui_test.h"
#include "winapi/errors.h"
#include "winapi/registry.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Permissions granted by a list, with the system rights given.
class GrantedPermissions : public CommandPermissions {
public:
    GrantedPermissions(std::set<UINT> granted, ULONG systemRights = 0)
        : granted_(std::move(granted)), systemRights_(systemRights) {}
    bool HasPermission(UINT id) const override { return granted_.count(id) != 0; }
    bool mbHasSystemRight(ULONG right) const override { return (systemRights_ & right) == right; }

private:
    std::set<UINT> granted_;
    ULONG systemRights_;
};

// What the views of the tests received: commands and private messages, in
// order, by view name.
std::vector<std::string>& ViewLog() {
    static std::vector<std::string> log;
    return log;
}

// The folder pane's view of the tests: the item-folder view, handling Check
// Out (32777) itself.
class RecordingFolderView : public CView, public ItemFolderViewRole {
    DECLARE_DYNCREATE(RecordingFolderView)
protected:
    void OnDraw(CDC*) override {}
    afx_msg void OnCheckOut() { ViewLog().push_back("folder 32777"); }
    afx_msg LRESULT OnHideFiles(WPARAM wParam, LPARAM) {
        ViewLog().push_back("folder hide " + std::to_string(wParam));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(RecordingFolderView, CView)
BEGIN_MESSAGE_MAP(RecordingFolderView, CView)
ON_COMMAND(32777, &RecordingFolderView::OnCheckOut)
ON_MESSAGE(kHideFilesMessage, &RecordingFolderView::OnHideFiles)
END_MESSAGE_MAP()

// The items area of the tests: one view that is its own action pane and
// has a preview, handling Check Out too.
class RecordingItemsArea : public CView, public ActionPaneViewRole, public FrameItemsArea {
    DECLARE_DYNCREATE(RecordingItemsArea)
public:
    CView* mpoGetActionPaneView() override { return this; }
    bool mbHasPreview() override { return true; }
    void mvShowNoPreview() override { ViewLog().push_back("preview shows nothing"); }
    void mvRefreshPreview(CVaultNode&) override { ViewLog().push_back("preview refreshed"); }
    SkellanLib::IPreviewFrame* mpoGetCardPreview() override { return nullptr; }

protected:
    void OnDraw(CDC*) override {}
    afx_msg void OnCheckOut() { ViewLog().push_back("action pane 32777"); }
    afx_msg LRESULT OnHideFiles(WPARAM wParam, LPARAM) {
        ViewLog().push_back("action pane hide " + std::to_string(wParam));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(RecordingItemsArea, CView)
BEGIN_MESSAGE_MAP(RecordingItemsArea, CView)
ON_COMMAND(32777, &RecordingItemsArea::OnCheckOut)
ON_MESSAGE(kHideFilesMessage, &RecordingItemsArea::OnHideFiles)
END_MESSAGE_MAP()

// A frame whose creation fails after the main frame's own steps.
class FailingFrame : public CMainFrame {
    DECLARE_DYNCREATE(FailingFrame)
protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
        CMainFrame::OnCreate(lpcs);
        return -1;
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(FailingFrame, CMainFrame)
BEGIN_MESSAGE_MAP(FailingFrame, CMainFrame)
ON_WM_CREATE()
END_MESSAGE_MAP()

// The explorer's application as its frames see it: the frame list and
// refresh of the shell, the vault list of the documents.
class FrameTestApplication : public CWinApp, public ApplicationRefresh {
public:
    FrameTestApplication()
        : CWinApp(u"HalvaranFrameTest"),
          ApplicationRefresh([](CCache*, std::vector<RefPtr<CCacheObj>>&, RefreshNs::RefreshItemI*) { return S_OK; }) {}
    RefPtr<CVaultManager> GetVaultManager() override { return vaults; }
    void SetVaultManager(RefPtr<CVaultManager> shared) override { vaults = std::move(shared); }
    CViewServerEventHandler* GetViewServerEventHandler() override { return nullptr; }

    RefPtr<CVaultManager> vaults;
};

// The item server's dynamic commands, as a selection's menu information
// answers them.
class DynamicCommands final : public OxnVaultLib::IItemServerCommands {
public:
    explicit DynamicCommands(std::vector<DynamicCommand> commands) : commands_(std::move(commands)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid != IID_IUnknown && iid != OxnVaultLib::IItemServerCommands::kIid) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<OxnVaultLib::IItemServerCommands*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }
    HRESULT STDMETHODCALLTYPE GetCommandCount(LONG* count) override {
        *count = static_cast<LONG>(commands_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCommand(LONG index, LONG* id, BSTR* text, BSTR* pngName, LONG* iconKey,
                                         ULONG* flags) override {
        const DynamicCommand& command = commands_.at(static_cast<std::size_t>(index));
        *id = static_cast<LONG>(command.id);
        *text = SysAllocString(command.text.c_str());
        *pngName = nullptr;
        *iconKey = 0;
        *flags = command.flags;
        return S_OK;
    }

private:
    std::vector<DynamicCommand> commands_;
    ULONG references_ = 1;
};

// Menu information that offers no dynamic commands.
class NoCommands final : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = iid == IID_IUnknown ? static_cast<IUnknown*>(this) : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

// A CCmdUI that keeps what the update handler set.
class ProbeCmdUI : public CCmdUI {
public:
    explicit ProbeCmdUI(UINT id) { m_nID = id; }
    void Enable(BOOL on) override {
        enabled = on != FALSE;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int check) override { checked = check; }
    bool enabled = false;
    int checked = -1;
};

constexpr char16_t kPlacementKey[] = u"Software\\Zentraviko\\Applications\\Halquist Morvantile\\Halvaran";

class MainFrameTest : public ui_testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ViewLog().clear();
        gvRegisterMainFrameResources();
        ui::RegisterString(kMainFrameResource, u"Halvaran\n\nHalvaran\n\n\nHalvaran.Document\nHalvaran.Document");
        gvSetMainFrameViewClasses({RUNTIME_CLASS(RecordingFolderView), RUNTIME_CLASS(RecordingItemsArea)});
        gvSetPermissionsSource({});
        app_ = std::make_unique<FrameTestApplication>();
        template_ = new CMultiDocTemplate(kMainFrameResource, RUNTIME_CLASS(CHalvaranDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CItemFolderView));
        app_->AddDocTemplate(template_);
    }
    void TearDown() override {
        template_->CloseAllDocuments(TRUE);
        ui::PumpWaitingMessages();
        MSG quit{};
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        app_.reset();
        gvSetMainFrameViewClasses({});
        gvSetPermissionsSource({});
        UiTest::TearDown();
    }

    // A new document in a new shown frame, as the application opens one.
    CMainFrame* OpenFrame(CRuntimeClass* frameClass = nullptr) {
        if (frameClass) template_->m_pFrameClass = frameClass;
        CDocument* document = template_->CreateNewDocument();
        if (!document) return nullptr;
        // A frame that fails on the way must not close the document under us.
        const BOOL autoDelete = document->m_bAutoDelete;
        document->m_bAutoDelete = FALSE;
        CFrameWnd* frame = template_->CreateNewFrame(document, nullptr);
        document->m_bAutoDelete = autoDelete;
        template_->m_pFrameClass = RUNTIME_CLASS(CMainFrame);
        if (!frame) {
            delete document;
            return nullptr;
        }
        template_->SetDefaultTitle(document);
        document->OnNewDocument();
        template_->InitialUpdateFrame(frame, document, TRUE);
        ui::PumpWaitingMessages();
        return DYNAMIC_DOWNCAST(CMainFrame, frame);
    }

    // Whether the application asked its loop to end (the request is taken).
    static bool QuitRequested() {
        ui::PumpWaitingMessages();
        MSG quit{};
        return PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
    }

    static void WritePlacement(std::map<std::u16string, DWORD> values) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kPlacementKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        for (const auto& [name, value] : values)
            RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
        RegCloseKey(key);
    }
    static RECT NormalRect(CWnd* frame) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof(placement);
        EXPECT_TRUE(GetWindowPlacement(frame->m_hWnd, &placement));
        return placement.rcNormalPosition;
    }

    bool Listed(CMainFrame* frame) const {
        for (BroadcastFrame* listed : app_->Frames())
            if (listed == static_cast<BroadcastFrame*>(frame)) return true;
        return false;
    }
    static std::vector<UINT> VisibleIds(CMainFrame* frame) {
        std::vector<UINT> ids;
        CXTPControls* controls = frame->GetItemCommandBar()->GetControls();
        for (int i = 0; i < controls->GetCount(); ++i)
            if (controls->GetAt(i)->IsVisible()) ids.push_back(static_cast<UINT>(controls->GetAt(i)->GetID()));
        return ids;
    }

    testsupport::FreshMachine machine_;
    std::unique_ptr<FrameTestApplication> app_;
    CMultiDocTemplate* template_ = nullptr;  // Not owned: the application owns it.
};

TEST_F(MainFrameTest, TheFrameBuildsItsMenuBarToolBarStatusBarFolderPaneAndItemsArea) {
    CMainFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(app_->m_pMainWnd, frame);
    EXPECT_TRUE(Listed(frame));

    // Menus: the five popups; the main window keeps Exit.
    HMENU menu = frame->GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 5);
    EXPECT_NE(GetMenuState(menu, ID_APP_EXIT, MF_BYCOMMAND), static_cast<UINT>(-1));

    // The item-command bar: every fixed command, only Search and Inbox shown.
    ASSERT_NE(frame->GetItemCommandBar(), nullptr);
    EXPECT_EQ(frame->GetItemCommandBar()->GetTitle(), u"Item Folder Commands");
    EXPECT_EQ(frame->GetItemCommandBar()->GetControls()->GetCount(), 19);
    EXPECT_EQ(VisibleIds(frame), (std::vector<UINT>{kCmdSearch, kCmdInbox}));
    EXPECT_EQ(frame->GetCommandTable().at(kCmdCheckIn).tooltip, u"Check In");
    EXPECT_NE(frame->GetCommandTable().at(kCmdCut).icon, nullptr) << "the commands have their icons";

    // Status bar with its message pane and lock keys.
    EXPECT_EQ(frame->GetStatusBar().GetCount(), 4);
    EXPECT_EQ(frame->GetStatusBar().GetPaneText(0), u"Ready");

    // The "Folders" pane holds the item-folder view over the frame's
    // document; the items area is the splitter's lower row.
    CXTPDockingPane* pane = frame->GetDockingPaneManager().FindPane(kFolderPaneId);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetTitle(), u"Folders");
    CView* folderView = frame->mpoGetItemFolderView();
    ASSERT_NE(folderView, nullptr);
    EXPECT_EQ(folderView->GetDocument(), frame->GetActiveDocument());
    EXPECT_NE(DYNAMIC_DOWNCAST(RecordingItemsArea, frame->GetSplitter().GetPane(1, 0)), nullptr);
    EXPECT_EQ(frame->mpoGetActionPaneView(), frame->GetSplitter().GetPane(1, 0));

    // A second frame is no main window: its Exit closes it.
    CMainFrame* second = OpenFrame();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetMenuState(second->GetMenu(), ID_APP_EXIT, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_NE(GetMenuState(second->GetMenu(), ID_FILE_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
    // Each frame's pane works on its own document.
    EXPECT_NE(second->mpoGetItemFolderView()->GetDocument(), folderView->GetDocument());
}

TEST(FrameCommandsTest, TheSelectionShowsThePermittedCommandsAndTheDynamicOnesThatSuitIt) {
    const std::vector<UINT> extras = {40001, 40002, 40003, 40004, 40005};
    const std::map<UINT, DWORD> flags = {{40001, kDynamicAlways},
                                         {40002, kDynamicForItem},
                                         {40003, kDynamicForFolder},
                                         {40004, 0},
                                         {40005, kDynamicForItem | kDynamicForFolder}};
    struct Case {
        std::set<UINT> granted;
        int kind;
        std::set<UINT> visible;
    };
    const Case cases[] = {
        // Remove From Item shows through the right of 32801, not its own.
        {{kCmdRemoveFileLink, kCmdCopyLink}, kSelectionBom, {kCmdRemoveFromItem, kCmdCopyLink, 40001}},
        {{kCmdRemoveFromItem}, kSelectionBom, {40001}},
        {{}, kSelectionItem, {40001, 40002, 40005}},
        {{}, kSelectionFolder, {40001, 40003, 40005}},
        {{}, kSelectionFile, {40001, 40004}},
        {{}, kSelectionOther, {40001, 40002, 40004}},
        {{kCmdSearch, kCmdInbox, kCmdCheckIn}, kSelectionBom, {kCmdSearch, kCmdInbox, kCmdCheckIn, 40001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(goVisibleCommandIds(GrantedPermissions(c.granted), extras, flags, c.kind), c.visible);
    }
}

TEST(FrameCommandsTest, TheLongProductNameBecomesTheShortOneInCaptions) {
    EXPECT_EQ(goBrandedCaption(u"Use Zentraviko Morvantile Vyl &Web Help"), u"Use ZENTRAVIKO VYL &Web Help");
    EXPECT_EQ(goBrandedCaption(u"ZENTRAVIKO Morvantile VYL and Zentraviko Morvantile Vyl"),
              u"ZENTRAVIKO VYL and ZENTRAVIKO VYL");
    EXPECT_EQ(goBrandedCaption(u"&Contents"), u"&Contents");
}

TEST_F(MainFrameTest, TheBarFollowsTheSelectionWithTheDynamicCommandsAfterAGroupStart) {
    CMainFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    // Menu information without dynamic commands: none, and no controls.
    EXPECT_EQ(frame->mhAddItemServerCommands(nullptr), E_OXN_NULL_VALUE);
    NoCommands without;
    EXPECT_EQ(frame->mhAddItemServerCommands(&without), E_OXN_NULL_VALUE);
    EXPECT_TRUE(frame->GetExtraCommandIds().empty());
    EXPECT_EQ(frame->GetItemCommandBar()->GetControls()->GetCount(), 19);

    DynamicCommands commands({{40001, u"Release", u"", 0, kDynamicForItem}, {40002, u"Archive", u"", 0, 0}});
    ASSERT_EQ(frame->mhAddItemServerCommands(&commands), S_OK);
    frame->mvUpdateCommandBars(kSelectionItem, GrantedPermissions({kCmdCheckOut, kCmdRemoveFileLink}));
    EXPECT_EQ(VisibleIds(frame), (std::vector<UINT>{kCmdRemoveFromItem, kCmdCheckOut, 40001}));
    CXTPControls* controls = frame->GetItemCommandBar()->GetControls();
    EXPECT_TRUE(controls->FindControl(40001)->GetBeginGroup());
    EXPECT_FALSE(controls->FindControl(40002)->GetBeginGroup());
    EXPECT_EQ(controls->FindControl(40001)->GetTooltip(), u"Release");
    // Hidden controls take no update-UI pass.
    EXPECT_TRUE(controls->FindControl(kCmdCut)->GetFlags() & xtpFlagManualUpdate);
    EXPECT_FALSE(controls->FindControl(kCmdCheckOut)->GetFlags() & xtpFlagManualUpdate);
}

TEST_F(MainFrameTest, TheViewMenuShowsTheVaultClientsCommandsAfterItsOwnItem) {
    CMainFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    HMENU view = GetSubMenu(frame->GetMenu(), 2);
    ASSERT_TRUE(view);
    auto texts = [&] {
        std::vector<std::u16string> shown;
        for (int i = 0; i < GetMenuItemCount(view); ++i) {
            WCHAR text[64] = {};
            GetMenuStringW(view, i, text, 64, MF_BYPOSITION);
            shown.push_back((GetMenuState(view, i, MF_BYPOSITION) & MF_SEPARATOR) ? u"-" : text);
        }
        return shown;
    };
    HMENU commands = CreatePopupMenu();
    AppendMenuW(commands, MF_STRING, 51201, u"Copy Path");
    AppendMenuW(commands, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(commands, MF_STRING, 51202, u"Show Local Status");
    ASSERT_EQ(frame->mhConvertMenuToControls(commands, 0x2, nullptr), S_OK);
    EXPECT_EQ(texts(), (std::vector<std::u16string>{u"&Card Preview", u"-", u"Copy Path", u"-", u"Show Local Status"}));
    EXPECT_FALSE(GetMenuState(view, 51201, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(GetMenuState(view, 51202, MF_BYCOMMAND) & MF_CHECKED);
    // Again: the earlier commands go, the menu's own item stays.
    DestroyMenu(commands);
    commands = CreatePopupMenu();
    AppendMenuW(commands, MF_STRING, 51201, u"Copy Path");
    ASSERT_EQ(frame->mhConvertMenuToControls(commands, 0, nullptr), S_OK);
    EXPECT_EQ(texts(), (std::vector<std::u16string>{u"&Card Preview", u"-", u"Copy Path"}));
    EXPECT_EQ(frame->mhConvertMenuToControls(nullptr, 0, nullptr), E_OXN_NULL_VALUE);
    DestroyMenu(commands);
}

TEST_F(MainFrameTest, ThePlacementIsWrittenAtCloseAndTheNextFrameOpensThere) {
    CMainFrame* first = OpenFrame();
    ASSERT_NE(first, nullptr);
    first->MoveWindow(140, 90, 700, 500);
    const RECT saved = NormalRect(first);
    const HWND firstWindow = first->m_hWnd;
    first->SendMessage(WM_CLOSE);
    ASSERT_FALSE(IsWindow(firstWindow));
    EXPECT_TRUE(QuitRequested()) << "the main window alone closed: the program ends";

    // The next start opens where the last window stood.
    CMainFrame* next = OpenFrame();
    ASSERT_NE(next, nullptr);
    const RECT restored = NormalRect(next);
    EXPECT_EQ(restored.left, saved.left);
    EXPECT_EQ(restored.top, saved.top);
    EXPECT_EQ(restored.right, saved.right);
    EXPECT_EQ(restored.bottom, saved.bottom);
}

TEST_F(MainFrameTest, AnIncompleteOrEmptySavedPlacementLeavesTheWindowAsMade) {
    CMainFrame* reference = OpenFrame();
    ASSERT_NE(reference, nullptr);
    const RECT made = NormalRect(reference);
    template_->CloseAllDocuments(TRUE);
    ui::PumpWaitingMessages();

    const std::map<std::u16string, DWORD> cases[] = {
        // Three of the four values.
        {{u"WindowMinPtx", 300}, {u"WindowMinPty", 200}, {u"WindowMaxPtx", 900}},
        // A rectangle without width, and one turned inside out.
        {{u"WindowMinPtx", 300}, {u"WindowMinPty", 200}, {u"WindowMaxPtx", 300}, {u"WindowMaxPty", 700}},
        {{u"WindowMinPtx", 900}, {u"WindowMinPty", 700}, {u"WindowMaxPtx", 300}, {u"WindowMaxPty", 200}},
    };
    for (const auto& values : cases) {
        RegDeleteTreeW(HKEY_CURRENT_USER, kPlacementKey);
        WritePlacement(values);
        CMainFrame* frame = OpenFrame();
        ASSERT_NE(frame, nullptr);
        const RECT placed = NormalRect(frame);
        EXPECT_EQ(placed.right - placed.left, made.right - made.left);
        EXPECT_EQ(placed.bottom - placed.top, made.bottom - made.top);
        template_->CloseAllDocuments(TRUE);
        ui::PumpWaitingMessages();
    }
}

// A saved placement larger than the screens, or with its title bar on none
// of them (a screen since removed, damaged values), opens the frame on the
// screen: no larger than the work area, inside it when it was off. A window
// made as large as the values asked took gigabytes.
TEST_F(MainFrameTest, ASavedPlacementTooLargeOrOffEveryScreenOpensTheFrameOnTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const RECT work{screen.left(), screen.top(), screen.left() + screen.width(), screen.top() + screen.height()};
    struct Case {
        const char* label;
        RECT saved;
    };
    const Case cases[] = {
        {"larger than any screen", {0, 0, 100000, 100000}},
        {"far off to the lower right", {50000, 40000, 50600, 40400}},
        {"far off to the upper left", {-60000, -60000, -59400, -59600}},
        {"the title bar above the screen", {100, -2000, 700, -1600}},
    };
    for (const Case& c : cases) {
        RegDeleteTreeW(HKEY_CURRENT_USER, kPlacementKey);
        WritePlacement({{u"WindowMinPtx", static_cast<DWORD>(c.saved.left)},
                        {u"WindowMinPty", static_cast<DWORD>(c.saved.top)},
                        {u"WindowMaxPtx", static_cast<DWORD>(c.saved.right)},
                        {u"WindowMaxPty", static_cast<DWORD>(c.saved.bottom)}});
        CMainFrame* frame = OpenFrame();
        ASSERT_NE(frame, nullptr) << c.label;
        // The window's own rectangle (the normal one is its widget's
        // geometry), its decorations aside: no larger than the work area,
        // its top left corner - where the title bar is - on it.
        const RECT placed = NormalRect(frame);
        EXPECT_LE(placed.right - placed.left, work.right - work.left) << c.label;
        EXPECT_LE(placed.bottom - placed.top, work.bottom - work.top) << c.label;
        EXPECT_GE(placed.left, work.left) << c.label;
        EXPECT_GE(placed.top, work.top) << c.label;
        EXPECT_LT(placed.left, work.right - 48) << c.label;
        EXPECT_LT(placed.top, work.bottom - 24) << c.label;
        template_->CloseAllDocuments(TRUE);
        ui::PumpWaitingMessages();
    }
    // A placement on the screen keeps its place and size.
    RegDeleteTreeW(HKEY_CURRENT_USER, kPlacementKey);
    WritePlacement({{u"WindowMinPtx", 30}, {u"WindowMinPty", 40}, {u"WindowMaxPtx", 530}, {u"WindowMaxPty", 440}});
    CMainFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    const RECT placed = NormalRect(frame);
    EXPECT_EQ(placed.left, 30);
    EXPECT_EQ(placed.top, 40);
    EXPECT_EQ(placed.right, 530);
    EXPECT_EQ(placed.bottom, 440);
}

TEST_F(MainFrameTest, AFrameIsListedOnlyOnceMadeAndLeavesTheListWhenDestroyedWithoutClosing) {
    EXPECT_EQ(OpenFrame(RUNTIME_CLASS(FailingFrame)), nullptr);
    EXPECT_TRUE(app_->Frames().empty()) << "a frame whose creation failed is not listed";

    CMainFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    CMainFrame* other = OpenFrame();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(app_->Frames().size(), 2u);
    // Destroyed by its document (no WM_CLOSE): it leaves the list all the same.
    other->GetActiveDocument()->OnCloseDocument();
    ui::PumpWaitingMessages();
    ASSERT_EQ(app_->Frames().size(), 1u);
    EXPECT_TRUE(Listed(frame));

    // A vault event for the first frame, posted as it goes, is dropped with
    // its record (the leak check of the test program sees the rest).
    app_->mvPostVaultEvent(u"Demo", 7);
    frame->DestroyWindow();
    ui::PumpWaitingMessages();
    EXPECT_TRUE(app_->Frames().empty());
}

TEST_F(MainFrameTest, CommandsGoToTheFolderPaneWhileItHasTheFocusElseToTheActionPane) {
    CMainFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    CView* folderView = frame->mpoGetItemFolderView();
    ASSERT_NE(folderView, nullptr);
    frame->ActivateFrame();

    folderView->SetFocus();
    ui::PumpWaitingMessages();
    ASSERT_NE(frame->GetDockingPaneManager().GetActivePane(), nullptr);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(32777, 0), 0);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdHideFiles, 0), 0);
    EXPECT_EQ(frame->GetCommandView(), folderView);

    CView* actionPane = frame->mpoGetActionPaneView();
    actionPane->SetFocus();
    ui::PumpWaitingMessages();
    EXPECT_EQ(frame->GetDockingPaneManager().GetActivePane(), nullptr);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(32777, 0), 0);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdHideFiles, 0), 0);
    EXPECT_EQ(frame->GetCommandView(), actionPane);

    // Hide Files flips the frame's flag, tells the command view and checks
    // its button.
    EXPECT_EQ(ViewLog(),
              (std::vector<std::string>{"folder 32777", "folder hide 1", "action pane 32777", "action pane hide 0"}));
    EXPECT_FALSE(frame->GetHideFiles());
    EXPECT_FALSE(frame->GetItemCommandBar()->GetControls()->FindControl(kCmdHideFiles)->GetChecked());
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdHideFiles, 0), 0);
    EXPECT_TRUE(frame->GetItemCommandBar()->GetControls()->FindControl(kCmdHideFiles)->GetChecked());
}

TEST_F(MainFrameTest, EditCommandsFollowTheFocusedViewsSelectionAndAdministrationTheFolderViews) {
    CMainFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    auto update = [frame](UINT id) {
        ProbeCmdUI probe(id);
        frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
        return probe;
    };
    // No rights check, no selection: nothing the rights decide is enabled.
    EXPECT_FALSE(update(ID_EDIT_COPY).enabled);
    EXPECT_FALSE(update(ID_EDIT_PASTE).enabled);
    EXPECT_TRUE(update(ID_EDIT_SELECT_ALL).enabled);
    EXPECT_FALSE(update(kCmdAdministration).enabled);

    // The action pane's selection allows Copy and Cut; the folder view's
    // carries the administration right.
    CView* actionPane = frame->mpoGetActionPaneView();
    CView* folderView = frame->mpoGetItemFolderView();
    gvSetPermissionsSource([actionPane, folderView](CDocument*, CView* view) -> std::unique_ptr<CommandPermissions> {
        if (view == actionPane) return std::make_unique<GrantedPermissions>(std::set<UINT>{kCmdCopyLink, kCmdCut});
        if (view == folderView) return std::make_unique<GrantedPermissions>(std::set<UINT>{}, 0x4000000);
        return nullptr;
    });
    EXPECT_TRUE(update(ID_EDIT_COPY).enabled);
    EXPECT_TRUE(update(ID_EDIT_CUT).enabled);
    EXPECT_FALSE(update(ID_EDIT_PASTE).enabled);
    EXPECT_TRUE(update(kCmdAdministration).enabled);

    // While the folder pane has the focus, the Edit commands (which then go
    // to it) follow its selection: a paste into the folder selected there.
    gvSetPermissionsSource([actionPane, folderView](CDocument*, CView* view) -> std::unique_ptr<CommandPermissions> {
        if (view == actionPane) return std::make_unique<GrantedPermissions>(std::set<UINT>{kCmdCopyLink, kCmdCut});
        if (view == folderView) return std::make_unique<GrantedPermissions>(std::set<UINT>{kCmdPaste});
        return nullptr;
    });
    frame->ActivateFrame();
    folderView->SetFocus();
    ui::PumpWaitingMessages();
    ASSERT_NE(frame->GetDockingPaneManager().GetActivePane(), nullptr);
    EXPECT_TRUE(update(ID_EDIT_PASTE).enabled);
    EXPECT_FALSE(update(ID_EDIT_CUT).enabled);
    actionPane->SetFocus();
    ui::PumpWaitingMessages();
    EXPECT_FALSE(update(ID_EDIT_PASTE).enabled);
    EXPECT_TRUE(update(ID_EDIT_CUT).enabled);

    ProbeCmdUI preview = update(kCmdCardPreview);
    EXPECT_TRUE(preview.enabled);
    EXPECT_EQ(preview.checked, 1);
}

TEST_F(MainFrameTest, AFrameIsNotClosedWhileAnItemCommandRunsButOnceItEnds) {
    CMainFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    CMainFrame* other = OpenFrame();
    ASSERT_NE(other, nullptr);
    const HWND otherWindow = other->m_hWnd;
    ui_testing::ScriptedPrompter prompter;
    {
        CommandInProgressScope command;
        // The user lets the command run on; a second close meanwhile is the
        // same close and asks nothing.
        prompter.AnswerMessageBox(IDNO, [](const ui::MessageBoxQuestion& question) {
            EXPECT_EQ(question.text, u"Cancel the running command?");
        });
        other->SendMessage(WM_CLOSE);
        other->SendMessage(WM_CLOSE);
        ui::PumpWaitingMessages();
        EXPECT_EQ(prompter.AskedMessageBoxes().size(), 1u);
        EXPECT_TRUE(IsWindow(otherWindow)) << "the command's view and document stay";
        EXPECT_EQ(app_->Frames().size(), 2u);
    }
    ui::PumpWaitingMessages();
    EXPECT_FALSE(IsWindow(otherWindow));
    EXPECT_EQ(app_->Frames().size(), 1u);
    EXPECT_FALSE(QuitRequested()) << "another frame is still open";
}

TEST_F(MainFrameTest, ClosingHidesTheMainWindowWhileOthersAreOpenAndTheLastOneEndsTheProgram) {
    CMainFrame* main = OpenFrame();
    ASSERT_NE(main, nullptr);
    CMainFrame* second = OpenFrame();
    ASSERT_NE(second, nullptr);
    CMainFrame* third = OpenFrame();
    ASSERT_NE(third, nullptr);
    const HWND mainWindow = main->m_hWnd, secondWindow = second->m_hWnd, thirdWindow = third->m_hWnd;

    // The main window with others open: hidden, still the main window.
    main->SendMessage(WM_CLOSE);
    EXPECT_TRUE(IsWindow(mainWindow));
    EXPECT_FALSE(IsWindowVisible(mainWindow));
    EXPECT_EQ(app_->m_pMainWnd, main);
    EXPECT_FALSE(Listed(main));
    EXPECT_EQ(ViewLog(), (std::vector<std::string>{"preview shows nothing"}));

    // Another frame with one more open: destroyed only.
    second->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(secondWindow));
    EXPECT_FALSE(QuitRequested());

    // The last open frame: destroyed, and the program ends.
    third->MoveWindow(60, 70, 640, 480);
    const RECT lastPlace = NormalRect(third);
    third->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(thirdWindow));
    EXPECT_TRUE(QuitRequested());

    // Each close wrote the placement: the last one's stands.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kPlacementKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD left = 0, size = sizeof(left), type = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"WindowMinPtx", nullptr, &type, reinterpret_cast<BYTE*>(&left), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(static_cast<LONG>(left), lastPlace.left);
}

TEST_F(MainFrameTest, PrivateMessagesWithoutRecordsOrDuringACommandDoNothingAndFreeTheirRecords) {
    CMainFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->SendMessage(WM_USER + 9, 0, 0), 0);
    EXPECT_EQ(frame->SendMessage(kVaultEventMessage, 0, 0), 0);
    EXPECT_TRUE(IsWindow(frame->m_hWnd));

    // A vault event that arrives while an item command runs is dropped; its
    // record is freed all the same (the leak check of the test program sees
    // it), and so is one for a vault the frame does not know.
    ASSERT_TRUE(ui::PostOwnedMessage(frame->m_hWnd, kVaultEventMessage, 0,
                                     std::make_unique<VaultEventRecord>(VaultEventRecord{u"Demo", 7})));
    {
        CommandInProgressScope command;
        ui::PumpWaitingMessages();
    }
    ASSERT_TRUE(ui::PostOwnedMessage(frame->m_hWnd, kVaultEventMessage, 0,
                                     std::make_unique<VaultEventRecord>(VaultEventRecord{u"Nowhere", 7})));
    ui::PumpWaitingMessages();
    EXPECT_TRUE(IsWindow(frame->m_hWnd));
}

}  // namespace
