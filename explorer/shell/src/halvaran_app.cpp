#include "halvaran_app.h"

#include "about_dlg.h"
#include "after_first_paint.h"
#include "apply_command_line.h"
#include "damaged_settings_notice.h"
#include "explorer_items_area.h"
#include "forwarded_line_message.h"
#include "forwarded_line_queue.h"
#include "halvaran_single_instance.h"
#include "main_frame.h"
#include "main_frame_resources.h"
#include "frame_client.h"
#include "view_permissions.h"
#include "window_cascade.h"

#include "explorer/panes/action_pane_view.h"
#include "explorer/panes/items_and_preview_frame.h"

#include "explorer/views/folder_search_and_recent_view.h"
#include "explorer/views/item_folder_view.h"
#include "explorer/views/new_item_commands.h"
#include "explorer/views/rename_command.h"

#include "explorer/interaction/clipboard_container_check.h"
#include "explorer/interaction/drag_drop_container.h"
#include "explorer/interaction/paste_container_commands.h"
#include "explorer/interaction/paste_link_commands.h"

#include "explorer/commands/check_out_commands.h"
#include "explorer/commands/command_ids.h"
#include "explorer/commands/delete_revision_commands.h"
#include "explorer/commands/get_version_commands.h"
#include "explorer/commands/link_change_commands.h"
#include "explorer/commands/object_info_commands.h"

#include "explorer/document/halvaran_doc.h"
#include "explorer/document/report_record.h"
#include "explorer/data/cache.h"
#include "explorer/data/view_server_event_handler.h"
#include "explorer/support/localised_text.h"
#include "explorer/support/shell_settings.h"

#include "explorer/shell/halvaran_program.h"

#include "com/runtime.h"
#include "common/settings_light.h"
#include "ui/clipboard.h"
#include "ui/framework/afx_message_box.h"
#include "ui/framework/command_line_info.h"
#include "ui/framework/doc_template.h"
#include "ui/framework/framework_ids.h"
#include "ui/message_queue.h"
#include "ui/string_table.h"
#include "ui/system_metrics.h"
#include "ui/toolkit/image_manager.h"
#include "ui/toolkit/skin_manager.h"
#include "ui/window_functions.h"
#include "viewserver/ids.h"
#include "viewserver/interfaces.h"
#include "viewserver/local_server.h"
#include "winapi/command_line.h"

#include <utility>

namespace {

// The document template's resource: its document string names the
// document type "Halvaran".
constexpr UINT kDocTemplateResource = 128;
constexpr char16_t kDocTemplateString[] = u"Halvaran\n\nHalvaran\n\n\nHalvaran.Document\nHalvaran.Document";
constexpr UINT kOleInitFailedMessage = 100;
constexpr char16_t kOleInitFailedText[] =
    u"OLE initialization failed.  Make sure that the OLE libraries are the correct version.";

// How the first window is shown, whatever the launch asked for.
constexpr int kShowFirstWindow = 5;  // SW_SHOW

// The walk down the folder tree to a node's row: every row on the way
// opened, the deepest row found when a name is missing, and a level that
// lacks the name asked anew once.
constexpr UINT kWalkToNodeRow = 7;

RECT moWindowRectOf(HWND window) {
    RECT rect{};
    if (window) GetWindowRect(window, &rect);
    return rect;
}

}  // namespace

std::unique_ptr<CWinApp> gpoMakeHalvaranApp() { return std::make_unique<CHalvaranApp>(); }

bool gbCloseAllWindows() {
    CWinApp* app = AfxGetApp();
    CWnd* main = app ? app->m_pMainWnd : nullptr;
    HWND mainWindow = main ? main->m_hWnd : nullptr;
    bool posted = false;
    if (auto* frames = dynamic_cast<ApplicationRefresh*>(app)) {
        for (BroadcastFrame* frame : frames->Frames()) {
            HWND window = frame->mhGetFrameWindow();
            if (window && window != mainWindow) posted = PostMessageW(window, WM_CLOSE, 0, 0) || posted;
        }
    }
    if (mainWindow && IsWindow(mainWindow)) posted = PostMessageW(mainWindow, WM_CLOSE, 0, 0) || posted;
    return posted;
}

BEGIN_MESSAGE_MAP(CHalvaranApp, CWinApp)
ON_COMMAND(ID_FILE_NEW, &CHalvaranApp::mvOnFileNew)
ON_COMMAND(kCmdFileNew, &CHalvaranApp::mvOnNewFrame)
ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
ON_COMMAND(ID_APP_ABOUT, &CHalvaranApp::mvOnAppAbout)
ON_COMMAND(kHelpContentsCommand, &CHalvaranApp::mvOnHelpContents)
END_MESSAGE_MAP()

void CHalvaranApp::mvOnAppAbout() {
    CAboutDlg about;
    about.DoModal();
}

void CHalvaranApp::mvOnHelpContents() { gvShowHelpContents(); }

CHalvaranApp::CHalvaranApp()
    : CWinApp(u"Halvaran"),
      moForwardedLines(std::make_unique<ForwardedLineQueue>(
          [this](const std::u16string& text) { mvOpenCommandLineInNewWindow(text); })),
      moIcons(new IconsManager(&ghLoadProgramPngIcon)) {}

CHalvaranApp::~CHalvaranApp() {
    // In this order: the icons, the waiting lines, the view-server handler,
    // the vault list (the registered views and the frame list go with the
    // refresh base, the framework's parts with CWinApp).
    moIcons = nullptr;
    moForwardedLines.reset();
    moViewServerEventHandler = nullptr;
    moVaultManager = nullptr;
    moSingleInstance.reset();
}

CViewServerEventHandler* CHalvaranApp::GetViewServerEventHandler() {
    // Connected at the first use, or once the first window has been painted,
    // whichever comes first: nothing of the first window waits for it.
    if (!moViewServerEventHandler && mbViewServerWanted) mvConnectViewServer();
    return moViewServerEventHandler.get();
}

BOOL CHalvaranApp::InitInstance() {
    // One process per user: the first start takes the later ones' lines,
    // queued until its own window has its command line.
    moSingleInstance = std::make_unique<HalvaranSingleInstance>(
        [this](DWORD dwData, const std::u16string& text) { moForwardedLines->mvReceive(dwData, text); });
    if (moSingleInstance->meRole() == HalvaranSingleInstance::Role::kLater) {
        moSingleInstance->mbForward(GetCommandLineW(), m_nCmdShow);
        return FALSE;
    }
    moForwardedLines->mvBeginInitialising();

    if (!mbStartRuntime()) return FALSE;
    // Whether the views show file names with their extensions, for the run.
    gvReadShellSettings();

    gvRegisterMainFrameResources();
    // The dispatcher's check of the application's payload (codes 26, 27).
    gvInstallClipboardContainerCheck();
    gvInstallCheckOutCommands();
    gvInstallGetVersionCommands();
    gvInstallDeleteRevisionCommands();
    gvInstallObjectInfoCommands();
    gvInstallPasteLinkCommands();
    gvInstallRenameCommand();
    gvInstallPasteContainerCommands();
    gvInstallNewItemCommands();
    gvInstallLinkChangeCommands();
    // The "Folders" pane holds the folder-search view over the item-folder
    // view; the items area the action pane above the card preview.
    CItemsAndPreviewFrame::SetActionPaneClass(RUNTIME_CLASS(CActionPaneView));
    gvSetMainFrameViewClasses({RUNTIME_CLASS(FolderSearchAndRecentView), RUNTIME_CLASS(CExplorerItemsArea)});
    // The frame's command states and item-command bar follow the user's
    // rights on the selection.
    gvSetPermissionsSource(goViewPermissions);
    ui::RegisterString(kDocTemplateResource, kDocTemplateString);
    mpoDocTemplate = new CMultiDocTemplate(kDocTemplateResource, RUNTIME_CLASS(CHalvaranDoc), RUNTIME_CLASS(CMainFrame),
                                           RUNTIME_CLASS(CItemFolderView));
    AddDocTemplate(mpoDocTemplate);

    // The first document and frame, whatever the arguments asked for: the
    // arguments are the navigation's, applied below.
    CCommandLineInfo commandLineInfo;
    ParseCommandLine(commandLineInfo);
    commandLineInfo.m_nShellCommand = CCommandLineInfo::FileNew;
    if (!ProcessShellCommand(commandLineInfo)) return FALSE;
    DragAcceptFiles(m_pMainWnd->m_hWnd, FALSE);

    // The view and notification servers carry the events of the vaults'
    // views: a view that registers, or the first paint, connects them.
    mbViewServerWanted = true;
    gvRunAfterFirstPaint(m_pMainWnd->m_hWnd, [this] { GetViewServerEventHandler(); });

    m_pMainWnd->ShowWindow(kShowFirstWindow);
    m_pMainWnd->UpdateWindow();
    moLastWindowRect = moWindowRectOf(m_pMainWnd->m_hWnd);
    SetActiveWindow(m_pMainWnd->m_hWnd);
    // Settings found damaged while the start read them were set aside; the
    // user hears of it over the window that now shows without them.
    gvTellOfDamagedSettings(m_pMainWnd->m_hWnd);

    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd)) gvApplyCommandLine(GetCommandLineW(), *frame);

    // The lines that came meanwhile, oldest first, each in a window of its
    // own; then the next ones open at once.
    moForwardedLines->mvFinishInitialising();
    return TRUE;
}

BOOL CHalvaranApp::mbStartRuntime() {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), 0xFF};
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();

    if (!AfxOleInit()) {
        ui::RegisterString(kOleInitFailedMessage, kOleInitFailedText);
        AfxMessageBox(kOleInitFailedMessage, MB_OK);
        return FALSE;
    }
    AfxEnableControlContainer();
    SetProcessDPIAware();

    SettingsLight settings;
    const std::u16string folder = settings.goGetLocation(kLanFileDirectory);
    const std::u16string language = settings.DefaultLanguageSetting();
    gvInitLocalisedTexts(language.c_str(), folder.c_str());

    SetRegistryKey(u"Local AppWizard-Generated Applications");
    LoadStdProfileSettings(4);
    return TRUE;
}

void CHalvaranApp::mvConnectViewServer() {
    // The handler connects to the view server itself (or runs without
    // one). The notification server is a local server, served in this
    // process; without it the program runs without vault events.
    moViewServerEventHandler = new CViewServerEventHandler();
    TavroskViewLib::RegisterNotificationServerStandIn();
    CViewServerEventHandler& handler = *moViewServerEventHandler;
    if (SUCCEEDED(CoCreateInstance(TavroskViewLib::CLSID_NotificationServer, nullptr, CLSCTX_LOCAL_SERVER,
                                   TavroskViewLib::INotificationServer::kIid,
                                   reinterpret_cast<void**>(&handler.mpoNotificationServer))) &&
        handler.mpoNotificationServer) {
        handler.mpoNotificationServer->Register(&handler, &handler.mlRegistrationID);
    }
}

int CHalvaranApp::ExitInstance() {
    XTPSkinManager()->RemoveAll(TRUE);
    XTPImageManager()->RemoveAll();
    CViewServerEventHandler* handler = moViewServerEventHandler.get();
    if (handler && handler->mpoNotificationServer)
        handler->mpoNotificationServer->Unregister(handler->mlRegistrationID);
    // Only the first instance has a window to remove; a later start owns
    // nothing of the first one's.
    if (moSingleInstance) moSingleInstance->mvEnd();
    return CWinApp::ExitInstance();
}

CFrameWnd* CHalvaranApp::mpoOpenNewFrame() {
    CDocument* document = mpoDocTemplate ? mpoDocTemplate->CreateNewDocument() : nullptr;
    if (!document) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return nullptr;
    }
    // A view that fails on the way must not close the document under us.
    const BOOL autoDelete = document->m_bAutoDelete;
    document->m_bAutoDelete = FALSE;
    CFrameWnd* frame = mpoDocTemplate->CreateNewFrame(document, nullptr);
    document->m_bAutoDelete = autoDelete;
    if (!frame) {
        delete document;
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return nullptr;
    }
    mpoDocTemplate->SetDefaultTitle(document);
    if (!document->OnNewDocument()) {
        // The frame goes, and the document with its last view.
        frame->DestroyWindow();
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return nullptr;
    }
    mpoDocTemplate->InitialUpdateFrame(frame, document, TRUE);
    return frame;
}

void CHalvaranApp::mvOpenCommandLineInNewWindow(const std::u16string& text) {
    if (HWND active = GetActiveWindow()) moLastWindowRect = moWindowRectOf(active);
    // The frame the template made, whichever window is active now.
    CFrameWnd* frame = mpoOpenNewFrame();
    if (!frame) return;
    CWnd* top = frame->GetTopLevelParent();
    SetActiveWindow(top ? top->m_hWnd : frame->m_hWnd);

    RECT next = goCascadedWindowRect(moLastWindowRect, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    frame->MoveWindow(&next, TRUE);

    // The frame applies the line when it gets the message; the record is
    // freed whether or not it does.
    ui::PostOwnedMessage(frame->m_hWnd, kForwardedLineMessage, 0,
                         std::make_unique<ForwardedLineRecord>(ForwardedLineRecord{text}));
}

void CHalvaranApp::mvOpenNodeInNewWindow(RefPtr<CTreeNode> node) {
    CFrameWnd* frame = mpoOpenNewFrame();
    if (!frame || !node || !node->moCacheObj || !node->moCacheObj->moInner) return;
    auto* document = DYNAMIC_DOWNCAST(CHalvaranDoc, frame->GetActiveDocument());
    const CCache* nodeCache = node->moCacheObj->moInner->mpoCache;
    if (!document || !nodeCache) return;
    const GUID viewId = nodeCache->moViewID;
    document->mvSetCurrentVault(viewId);
    CCache* cache = document->GetVaultCache(viewId);
    if (!cache) return;
    const CString path = cache->GetFolderPath(node->moCacheObj);
    if (path.IsEmpty()) return;
    auto* mainFrame = dynamic_cast<CMainFrame*>(frame);
    auto* folderView = mainFrame ? dynamic_cast<CItemFolderView*>(mainFrame->mpoGetItemFolderView()) : nullptr;
    if (!folderView) return;
    CReportRecord* record = nullptr;
    if (SUCCEEDED(folderView->mhSelectPath(path, &record, kWalkToNodeRow)) && record) folderView->mvFocusRecord(record);
}

void CHalvaranApp::mvSetDragDropContainer(RefPtr<CDragDropContainer> payload) {
    // The same payload again stays as it is.
    if (moPayload && moPayload != payload) moPayload->mvEmpty();
    moPayload = std::move(payload);
}

void CHalvaranApp::mvOnFileNew() {
    auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(GetActiveWindow()));
    CDocument* document = frame ? frame->GetActiveDocument() : nullptr;
    if (!document) {
        OnFileNew();
        return;
    }
    // The document in place is reset, when it may be.
    if (!document->SaveModified()) return;
    if (CDocTemplate* docTemplate = document->GetDocTemplate()) docTemplate->SetDefaultTitle(document);
    document->OnNewDocument();
}

CDocument* CHalvaranApp::mpoGetLastDocument() const {
    if (!mpoDocTemplate) return nullptr;
    CDocument* last = nullptr;
    POSITION position = mpoDocTemplate->GetFirstDocPosition();
    while (position) last = mpoDocTemplate->GetNextDoc(position);
    return last;
}
