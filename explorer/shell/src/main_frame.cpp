#include "main_frame.h"

#include "apply_command_line.h"
#include "forwarded_line_message.h"
#include "frame_placement.h"
#include "halvaran_app.h"
#include "items_comparators.h"
#include "main_frame_resources.h"
#include "tool_launcher.h"
#include "vault_event.h"

#include "explorer/views/master_view_helper.h"

#include "explorer/interaction/master_view_link.h"
#include "explorer/interaction/user_permissions.h"

#include "explorer/commands/command_menus.h"

#include "explorer/data/cache.h"
#include "explorer/data/command_in_progress.h"
#include "explorer/data/vault_manager.h"
#include "explorer/document/halvaran_doc.h"
#include "explorer/document/view_helper.h"
#include "explorer/document/view_roles.h"
#include "explorer/support/icons_manager.h"
#include "explorer/support/localised_text.h"
#include "explorer/support/web_help.h"

#include "bellquist/enums.h"
#include "common/error_codes.h"
#include "common/settings_light.h"
#include "oxnvault/interfaces.h"
#include "com/bstr.h"
#include "ui/framework/create_context.h"
#include "ui/framework/doc_template.h"
#include "ui/framework/view.h"
#include "ui/framework/wait_cursor.h"
#include "ui/framework/win_app.h"
#include "ui/icons.h"
#include "ui/menus.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/modal_wait.h"
#include "ui/progress_dialog.h"
#include "ui/toolkit/color_manager.h"
#include "ui/toolkit/control.h"
#include "ui/toolkit/control_popup.h"
#include "ui/toolkit/controls.h"
#include "ui/toolkit/customize_sheet.h"
#include "ui/toolkit/paint_manager.h"
#include "ui/toolkit/skin_manager.h"
#include "ui/toolkit/tool_bar.h"
#include "ui/window_class.h"
#include "ui/window_functions.h"
#include "winapi/system_time.h"

#include <algorithm>
#include <memory>

namespace {

// The application's frame list and refresh, when the application is the
// explorer's.
ApplicationRefresh* goApplicationFrames() { return dynamic_cast<ApplicationRefresh*>(AfxGetApp()); }

// The icons of the command table: the application's icons manager, or one
// of the frame code's own when the application is no explorer (a test's).
IconsManager& moIconsManager() {
    if (auto* app = dynamic_cast<CHalvaranApp*>(AfxGetApp())) return app->moGetIconsManager();
    static RefPtr<IconsManager> own(new IconsManager(&ghLoadProgramPngIcon));
    return *own;
}

// The icons' size code of the tool bar (16 pixels at 96 DPI) and of the big
// window icon.
constexpr int kSmallIconCode = 3;
constexpr int kBigIconCode = 4;

// The status bar's panes: the message, then the lock keys.
constexpr UINT kIndicators[] = {0, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
constexpr DWORD kStatusBarStyle = 0x56008200;
constexpr DWORD kCaptionStyle = 0x10000201;  // WS_VISIBLE | SS_CENTERIMAGE | SS_CENTER (a child of the splitter)
constexpr UINT kFolderPaneViewId = 102;
constexpr ULONG kAdministrationRight = 0x4000000;
constexpr UINT kCloseCaptionNumber = 57666;

// The View menu's position in the menu bar: the vault client's commands
// follow its own item.
constexpr int kViewMenuPosition = 2;

// Menu captions by position of the menu bar: their text numbers in "Menus",
// "Halvaran".
constexpr int kMenuCaptionNumbers[] = {100, 200, 400, 300, 600};

std::u16string MenuItemText(HMENU menu, UINT position) {
    WCHAR text[256] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    info.dwTypeData = text;
    info.cch = static_cast<UINT>(std::size(text));
    if (!GetMenuItemInfoW(menu, position, TRUE, &info)) return {};
    return text;
}

void SetMenuItemText(HMENU menu, UINT position, const std::u16string& text) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<LPWSTR>(text.c_str());
    SetMenuItemInfoW(menu, position, TRUE, &info);
}

// The first child window of `parent` (in creation order); null when none.
HWND FirstChildWindow(HWND parent) {
    struct Search {
        HWND parent;
        HWND found = nullptr;
    } search{parent};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM lParam) -> BOOL {
            auto* state = reinterpret_cast<Search*>(lParam);
            if (GetParent(child) != state->parent) return TRUE;
            state->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The document's current vault node; empty without one.
RefPtr<CVaultNode> CurrentVaultOf(CDocument* document) {
    auto* halvaran = dynamic_cast<CHalvaranDoc*>(document);
    if (!halvaran || !halvaran->mpoGetCurrentVault()) return {};
    const RefPtr<CVaultManager>& vaults = halvaran->moVaultManager;
    return vaults ? vaults->FindVaultNode(*halvaran->mpoGetCurrentVault()) : RefPtr<CVaultNode>();
}

}  // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CXTPFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CXTPFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_COMMAND(ID_FILE_CLOSE, &CMainFrame::OnFrameClose)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, &CMainFrame::OnUpdateEditCommand)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, &CMainFrame::OnUpdateEditCommand)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, &CMainFrame::OnUpdateEditCommand)
ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, &CMainFrame::OnUpdateEditCommand)
ON_UPDATE_COMMAND_UI(kCmdAdministration, &CMainFrame::OnUpdateAdministration)
ON_UPDATE_COMMAND_UI(kCmdCardPreview, &CMainFrame::OnUpdateCardPreview)
ON_UPDATE_COMMAND_UI(kCmdWebHelp, &CMainFrame::OnUpdateWebHelp)
ON_COMMAND(kCmdRefresh, &CMainFrame::OnRefresh)
ON_COMMAND(kCmdWebHelp, &CMainFrame::OnWebHelp)
ON_COMMAND(kCmdAdministration, &CMainFrame::OnAdministration)
ON_COMMAND(kCmdCardPreview, &CMainFrame::OnCardPreview)
ON_COMMAND(kCmdSearch, &CMainFrame::OnSearch)
ON_COMMAND(kCmdInbox, &CMainFrame::OnInbox)
ON_COMMAND(kCmdCustomize, &CMainFrame::OnCustomize)
ON_COMMAND(32776, &CMainFrame::OnTakeCommand)
ON_COMMAND(32796, &CMainFrame::OnTakeCommand)
ON_COMMAND(32931, &CMainFrame::OnTakeCommand)
ON_COMMAND(32929, &CMainFrame::OnTakeCommand)
ON_COMMAND(32942, &CMainFrame::OnTakeCommand)
ON_COMMAND(32932, &CMainFrame::OnTakeCommand)
ON_COMMAND(32802, &CMainFrame::OnTakeCommand)
ON_COMMAND(32922, &CMainFrame::OnTakeCommand)
ON_COMMAND(32941, &CMainFrame::OnTakeCommand)
ON_COMMAND(32775, &CMainFrame::OnViewCommand)
ON_COMMAND(32777, &CMainFrame::OnViewCommand)
ON_COMMAND(32778, &CMainFrame::OnViewCommand)
ON_COMMAND(32779, &CMainFrame::OnViewCommand)
ON_COMMAND(32789, &CMainFrame::OnViewCommand)
ON_COMMAND(32790, &CMainFrame::OnViewCommand)
ON_COMMAND(32793, &CMainFrame::OnViewCommand)
ON_COMMAND(32808, &CMainFrame::OnViewCommand)
ON_COMMAND(32813, &CMainFrame::OnViewCommand)
ON_COMMAND(32814, &CMainFrame::OnViewCommand)
ON_COMMAND(32900, &CMainFrame::OnViewCommand)
ON_COMMAND(32915, &CMainFrame::OnViewCommand)
ON_COMMAND(32927, &CMainFrame::OnViewCommand)
ON_COMMAND(32933, &CMainFrame::OnViewCommand)
ON_MESSAGE(kForwardedLineMessage, &CMainFrame::OnForwardedLine)
ON_MESSAGE(kVaultEventMessage, &CMainFrame::OnVaultEvent)
ON_MESSAGE(XTPWM_DOCKINGPANE_NOTIFY, &CMainFrame::OnDockingPaneNotify)
ON_MESSAGE(XTP_CBN_POPUPOPENING, &CMainFrame::OnPopupOpening)
ON_MESSAGE(XTP_CBN_POPUPCLOSED, &CMainFrame::OnPopupClosed)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() : moStylesFolder(u".\\Styles\\") {
    // The skin is the application's: a missing file keeps the default look.
    XTPSkinManager()->SetApplyOptions(7);
    XTPSkinManager()->LoadSkin((moStylesFolder + u"Office2007.cjstyles").c_str());
    // The flat look of the bars until the theme of the creation.
    XTPPaintManager()->SetGradientBars(FALSE);
    XTPPaintManager()->SetPopupShadow(FALSE);
    CString ready;
    if (!ready.LoadString(AFX_IDS_IDLEMESSAGE)) ready = u"Ready";
    moStatusText = goLocalisedText(47, nullptr, ready);
}

CMainFrame::~CMainFrame() {
    // A frame whose window never got as far as OnDestroy still leaves the list.
    mvLeaveFrameList();
}

void CMainFrame::mvLeaveFrameList() {
    if (!mbListed) return;
    mbListed = false;
    if (ApplicationRefresh* app = goApplicationFrames()) app->mvRemoveFrame(this);
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CXTPFrameWnd::PreCreateWindow(cs)) return FALSE;
    static const bool registered = [] {
        WNDCLASSW frameClass{};
        frameClass.style = CS_DBLCLKS;
        frameClass.lpfnWndProc = DefWindowProcW;
        frameClass.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(kMainFrameResource));
        frameClass.lpszClassName = u"XTPMainFrame";
        return RegisterClassW(&frameClass) != 0;
    }();
    if (registered) cs.lpszClass = u"XTPMainFrame";
    cs.style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    return TRUE;
}

BOOL CMainFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
    if (!CXTPFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext)) return FALSE;
    CWinApp* app = AfxGetApp();
    if (app && !app->m_pMainWnd) app->m_pMainWnd = this;
    if (app && app->m_pMainWnd != this) {
        // Only the main window ends the program; the others close.
        if (HMENU menu = GetMenu()) {
            const std::u16string close = goLocalisedText(kCloseCaptionNumber, nullptr, u"&Close");
            ModifyMenuW(menu, ID_APP_EXIT, MF_BYCOMMAND | MF_STRING, ID_FILE_CLOSE, close.c_str());
        }
    }
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs) {
    LoadWindowPlacement(m_hWnd, kExplorerKeySuffix);
    if (CXTPFrameWnd::OnCreate(lpcs) == -1) return -1;
    auto* context = lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr;
    if (context) mpoDocument = context->m_pCurrentDoc;

    if (!mbCreateStatusBar() || !mbCreateCommandBars()) return -1;
    mvSetWindowIcons();
    if (!mbCreateFolderPane()) return -1;

    XTPPaintManager()->SetTheme(xtpThemeGradient);
    GetCommandBars()->RedrawCommandBars();
    RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);

    const std::u16string title = goLocalisedText(0, nullptr, u"Halvaran");
    SetTitle(title.c_str());
    SetWindowText(title.c_str());
    if (CXTPDockingPane* pane = moPaneManager.FindPane(kFolderPaneId))
        pane->SetTitle(goLocalisedText(12, u"Namespace", u"Folders", u"Notification Editor").c_str());
    mvTranslateMenuCaptions();
    // The card preview starts shown, as the preview library shows it.
    mbCardPreviewVisible = true;

    // Only a frame that was made joins the list (a failed one is destroyed
    // and must not be found by the refresh broadcast or the vault events).
    if (ApplicationRefresh* app = goApplicationFrames()) {
        app->mvAddFrame(this);
        mbListed = true;
    }
    return 0;
}

bool CMainFrame::mbCreateStatusBar() {
    if (!moStatusBar.Create(this, kStatusBarStyle, AFX_IDW_STATUS_BAR)) return false;
    if (!moStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators)))) return false;
    moStatusBar.SetPaneText(0, moStatusText.c_str());
    return true;
}

bool CMainFrame::mbCreateCommandBars() {
    if (!InitCommandBars()) return false;
    CXTPCommandBars* bars = GetCommandBars();
    XTPPaintManager()->SetTheme(xtpThemeNative);
    bars->EnableCustomization(FALSE);
    if (!bars->SetMenu(u"Menu Bar", kMainFrameResource)) return false;
    const std::u16string barName = goLocalisedText(20, nullptr, u"Item Folder Commands");
    mpoItemCommandBar = bars->Add(barName.c_str(), xtpBarTop);
    if (!mpoItemCommandBar) return false;
    mpoItemCommandBar->SetShowGripper(FALSE);
    mvFillCommandTable();
    mvBuildItemCommandBar({kCmdSearch, kCmdInbox});
    return true;
}

void CMainFrame::mvFillCommandTable() {
    IconsManager& icons = moIconsManager();
    for (const FrameCommandText& command : kFrameCommandTexts) {
        FrameCommandEntry entry;
        entry.id = command.id;
        entry.icon = icons.GetIcon(command.iconKey, command.pngName, kSmallIconCode);
        entry.tooltip = goLocalisedText(command.number, command.section, command.defaultText);
        entry.description = entry.tooltip;
        moCommandTable[command.id] = std::move(entry);
    }
}

void CMainFrame::mvBuildItemCommandBar(const std::set<UINT>& visible) {
    if (!mpoItemCommandBar) return;
    CXTPControls* controls = mpoItemCommandBar->GetControls();
    controls->RemoveAll();
    std::vector<UINT> order(kItemBarOrder.begin(), kItemBarOrder.end());
    order.insert(order.end(), moExtraIds.begin(), moExtraIds.end());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const UINT id = order[i];
        auto entry = moCommandTable.find(id);
        if (entry == moCommandTable.end()) continue;
        const bool popup = id == kCmdExpandOneLevel || id == kCmdChangeState;
        CXTPControl* control = controls->Add(popup ? xtpControlButtonPopup : xtpControlButton, static_cast<int>(id));
        if (!control) continue;
        const bool shown = visible.count(id) != 0;
        if (entry->second.icon) control->SetCustomIcon(entry->second.icon);
        control->SetCaption(entry->second.tooltip.c_str());
        control->SetTooltip(entry->second.tooltip.c_str());
        control->SetDescription(entry->second.description.c_str());
        control->SetFlags(entry->second.flags | (shown ? 0 : xtpFlagManualUpdate));
        control->SetStyle(static_cast<XTPButtonStyle>(entry->second.style));
        control->SetVisible(shown);
        if (i == kItemBarOrder.size()) control->SetBeginGroup(TRUE);
        if (id == kCmdHideFiles) control->SetChecked(mbHideFiles);
    }
}

void CMainFrame::mvUpdateCommandBars(int kind, const CommandPermissions& permissions) {
    if (!mpoItemCommandBar) return;
    mvBuildItemCommandBar(goVisibleCommandIds(permissions, moExtraIds, moExtraFlags, kind));
    mpoItemCommandBar->SetShowGripper(FALSE);
    if (CXTPCommandBars* bars = GetCommandBars()) bars->RedrawCommandBars();
}

void CMainFrame::mvOnViewSelectionChanged(CView* view) {
    auto* link = dynamic_cast<MasterViewLink*>(view);
    if (!link) return;
    LONG countClass = kSelectionNothing;
    LONG objectType = 0;
    CMasterViewHelper(link).mvGetSelectionKind(countClass, objectType);
    int kind = kSelectionOther;
    switch (objectType) {
    case BellquistLib::ItmObjectType_Item:
        kind = kSelectionItem;
        break;
    case BellquistLib::ItmObjectType_Vault:
    case BellquistLib::ItmObjectType_ItemFolder:
        kind = kSelectionFolder;
        break;
    case BellquistLib::ItmObjectType_File:
        kind = kSelectionFile;
        break;
    case BellquistLib::ItmObjectType_BOM:
        kind = kSelectionBom;
        break;
    default:
        break;
    }
    std::unique_ptr<CommandPermissions> permissions = goPermissionsOf(view->GetDocument(), view);
    mvUpdateCommandBars(kind, *permissions);
}

void CMainFrame::mvUpdateItemCommandBar(int kind, const UserPermissions& permissions) {
    // The view's rights rules as the bar asks them.
    class Asked final : public CommandPermissions {
    public:
        explicit Asked(const UserPermissions& rules) : rules_(rules) {}
        bool HasPermission(UINT id) const override { return rules_.HasPermission(id); }
        bool mbHasSystemRight(ULONG right) const override { return rules_.mbHasSystemRight(right); }

    private:
        const UserPermissions& rules_;
    };
    mvUpdateCommandBars(kind, Asked(permissions));
}

HRESULT CMainFrame::mhAddItemServerCommands(IUnknown* menuInfo) {
    for (UINT id : moExtraIds) moCommandTable.erase(id);
    moExtraIds.clear();
    moExtraFlags.clear();
    OxnVaultLib::IItemServerCommands* commands = nullptr;
    if (!menuInfo || FAILED(menuInfo->QueryInterface(IID_PPV_ARGS(&commands))) || !commands) return E_OXN_NULL_VALUE;
    com::ComPtr<OxnVaultLib::IItemServerCommands> held(commands, false);
    LONG count = 0;
    if (FAILED(held->GetCommandCount(&count))) return E_OXN_NULL_VALUE;
    IconsManager& icons = moIconsManager();
    for (LONG index = 0; index < count; ++index) {
        LONG id = 0, iconKey = 0;
        ULONG flags = 0;
        BSTR text = nullptr, pngName = nullptr;
        if (FAILED(held->GetCommand(index, &id, &text, &pngName, &iconKey, &flags))) continue;
        FrameCommandEntry entry;
        entry.id = static_cast<UINT>(id);
        entry.tooltip = com::BstrText(text);
        entry.description = entry.tooltip;
        const std::u16string png = com::BstrText(pngName);
        SysFreeString(text);
        SysFreeString(pngName);
        if (!png.empty()) entry.icon = icons.GetIcon(static_cast<DWORD>(iconKey), png.c_str(), kSmallIconCode);
        // A dynamic command cannot take the place of a fixed one.
        if (id <= 0 || moCommandTable.count(entry.id)) continue;
        moCommandTable[entry.id] = std::move(entry);
        moExtraIds.push_back(static_cast<UINT>(id));
        moExtraFlags[static_cast<UINT>(id)] = flags;
    }
    return S_OK;
}

HRESULT CMainFrame::mhConvertMenuToControls(HMENU menu, ULONG checkedBits, SAFEARRAY* /*iconIds*/) {
    HMENU bar = GetMenu();
    HMENU viewMenu = bar ? GetSubMenu(bar, kViewMenuPosition) : nullptr;
    if (!menu || !IsMenu(menu) || !viewMenu) return E_OXN_NULL_VALUE;
    // The View menu's own item stays; the commands shown before go.
    while (GetMenuItemCount(viewMenu) > 1) DeleteMenu(viewMenu, 1, MF_BYPOSITION);
    bool groupStarts = true;  // the commands begin a group after the own item
    int command = 0;
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        const UINT id = GetMenuItemID(menu, position);
        if (id == 0) {
            groupStarts = true;
            continue;
        }
        if (id == static_cast<UINT>(-1)) continue;  // a submenu: the bar's menus take commands only
        if (groupStarts) AppendMenuW(viewMenu, MF_SEPARATOR, 0, nullptr);
        groupStarts = false;
        const std::u16string text = MenuItemText(menu, static_cast<UINT>(position));
        const bool checked = command < 32 && (checkedBits & (1u << command));
        AppendMenuW(viewMenu, MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED), id, text.c_str());
        ++command;
    }
    return S_OK;
}

void CMainFrame::mvSetWindowIcons() {
    IconsManager& icons = moIconsManager();
    if (HICON small = icons.GetIcon(460, u"PNG_HALVARAN", kSmallIconCode))
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    if (HICON big = icons.GetIcon(906, u"PNG_HALVARAN", kBigIconCode))
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
}

bool CMainFrame::mbCreateFolderPane() {
    if (!moPaneManager.InstallDockingPanes(this)) return false;
    moPaneManager.SetTheme(xtpPaneThemeGradient);
    CXTPDockingPane* pane = moPaneManager.CreatePane(kFolderPaneId, RECT{0, 0, 215, 120}, xtpPaneDockLeft);
    if (!pane) return false;
    pane->SetMinTrackSize(SIZE{177, 0});
    CXTPDockingPaneLayout layout;
    if (layout.Load(u"NormalLayout")) moPaneManager.SetLayout(&layout);
    return true;
}

void CMainFrame::mvTranslateMenuCaptions() {
    HMENU menu = GetMenu();
    if (!menu) return;
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        if (position < static_cast<int>(std::size(kMenuCaptionNumbers))) {
            const std::u16string text = goLocalisedText(kMenuCaptionNumbers[position], kMenuSection,
                                                        MenuItemText(menu, position).c_str(), kMenuCategory);
            SetMenuItemText(menu, position, text);
        }
        HMENU popup = GetSubMenu(menu, position);
        if (!popup) continue;
        const int items = GetMenuItemCount(popup);
        for (int item = 0; item < items; ++item) {
            const UINT id = GetMenuItemID(popup, item);
            if (id == 0 || id == static_cast<UINT>(-1)) continue;
            const std::u16string text = goLocalisedText(static_cast<int>(id), kMenuSection, u"", kMenuCategory);
            if (!text.empty()) SetMenuItemText(popup, item, goBrandedCaption(text));
        }
    }
    // A translated text names no key; in the menu bar the key is the text's.
    gvShowCommandKeys(menu);
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    if (!moSplitter.CreateStatic(this, 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return FALSE;
    const std::u16string caption = goLocalisedText(4, nullptr, u"Action Pane");
    if (!moCaption.Create(&moSplitter, caption.c_str(), WS_CHILD | kCaptionStyle, RECT{0, 0, 0, 0},
                          moSplitter.IdFromRowCol(0, 0)))
        return FALSE;
    CXTPColorManager* colours = XTPColorManager();
    moCaption.SetCaptionColors(colours->GetColor(15), colours->GetColor(16), colours->GetColor(5));
    moSplitter.SetRowInfo(0, 0, 0);
    // The items area: the items-and-preview frame builds the action pane
    // and the preview with the creation context. Until the program names
    // one, the area is an empty window of its own.
    if (CRuntimeClass* itemsArea = goMainFrameViewClasses().itemsArea) {
        if (!moSplitter.CreateView(1, 0, itemsArea, SIZE{0, 0}, pContext)) return FALSE;
    } else if (!moEmptyItemsArea.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, &moSplitter,
                                        moSplitter.IdFromRowCol(1, 0))) {
        return FALSE;
    }
    mpoItemsAreaWindow = moSplitter.GetPane(1, 0);
    return TRUE;
}

FrameItemsArea* CMainFrame::mpoItemsArea() const { return dynamic_cast<FrameItemsArea*>(mpoItemsAreaWindow); }

CDocument* CMainFrame::GetActiveDocument() {
    if (CDocument* active = CXTPFrameWnd::GetActiveDocument()) return active;
    return mpoDocument;
}

LRESULT CMainFrame::OnDockingPaneNotify(WPARAM wParam, LPARAM lParam) {
    if (wParam != XTP_DPN_SHOWWINDOW) return 0;
    auto* pane = reinterpret_cast<CXTPDockingPane*>(lParam);
    if (pane && pane->GetID() == static_cast<int>(kFolderPaneId) && !pane->IsValid()) {
        // The pane's view works on this frame's own document, whichever
        // frame was opened last.
        CCreateContext context;
        context.m_pCurrentDoc = GetActiveDocument();
        context.m_pCurrentFrame = this;
        context.m_pNewViewClass = goMainFrameViewClasses().folderPaneView;
        if (!context.m_pNewViewClass && context.m_pCurrentDoc && context.m_pCurrentDoc->GetDocTemplate())
            context.m_pNewViewClass = context.m_pCurrentDoc->GetDocTemplate()->m_pViewClass;
        if (CWnd* window = CreateView(&context, kFolderPaneViewId)) {
            window->SendMessage(WM_INITIALUPDATE);
            pane->Attach(window);
            mpoFolderPaneView = DYNAMIC_DOWNCAST(CView, window);
            if (!CXTPFrameWnd::GetActiveView()) {
                if (CView* view = mpoViewOfPaneWindow(window)) SetActiveView(view, FALSE);
            }
        }
    }
    return 1;
}

CView* CMainFrame::mpoViewOfPaneWindow(CWnd* paneWindow) {
    if (!paneWindow) return nullptr;
    if (HWND child = FirstChildWindow(paneWindow->m_hWnd))
        if (auto* view = DYNAMIC_DOWNCAST(CView, CWnd::FromHandlePermanent(child))) return view;
    return DYNAMIC_DOWNCAST(CView, paneWindow);
}

CView* CMainFrame::mpoGetItemFolderView() {
    CXTPDockingPane* pane = moPaneManager.FindPane(kFolderPaneId);
    CView* view = pane ? mpoViewOfPaneWindow(pane->GetChild()) : nullptr;
    return dynamic_cast<ItemFolderViewRole*>(view) ? view : nullptr;
}

CView* CMainFrame::mpoGetActionPaneView() {
    if (FrameItemsArea* area = mpoItemsArea()) return area->mpoGetActionPaneView();
    return nullptr;
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CXTPDockingPane* pane = moPaneManager.GetActivePane()) {
        if (CWnd* paneWindow = pane->GetChild()) {
            if (CView* view = mpoViewOfPaneWindow(paneWindow)) mpoCommandView = view;
            if (paneWindow->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
            return CXTPFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
        }
    }
    if (CView* actionPane = mpoGetActionPaneView()) {
        mpoCommandView = actionPane;
        if (actionPane->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    }
    return CXTPFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMainFrame::OnTakeCommand(UINT nID) {
    if (nID != kCmdHideFiles) return;
    mbHideFiles = !mbHideFiles;
    if (mpoItemCommandBar)
        if (CXTPControl* control = mpoItemCommandBar->GetControls()->FindControl(static_cast<int>(kCmdHideFiles)))
            control->SetChecked(mbHideFiles);
    if (mpoCommandView && IsWindow(mpoCommandView->m_hWnd))
        mpoCommandView->SendMessage(kHideFilesMessage, mbHideFiles ? 1 : 0, 0);
}

void CMainFrame::OnViewCommand(UINT) {}

void CMainFrame::OnUpdateEditCommand(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
    if (pCmdUI->m_nID == ID_EDIT_SELECT_ALL) return;
    CView* folderView = mpoGetItemFolderView();
    CDocument* document = folderView ? folderView->GetDocument() : nullptr;
    if (!document) return;
    // The view the command goes to (OnCmdMsg): the folder pane's while it
    // has the focus - a paste into the folder selected there - else the
    // action pane's.
    CView* target = mpoGetActionPaneView();
    if (CXTPDockingPane* pane = moPaneManager.GetActivePane())
        if (mpoViewOfPaneWindow(pane->GetChild()) == folderView) target = folderView;
    std::unique_ptr<CommandPermissions> permissions = goPermissionsOf(document, target);
    const UINT command = pCmdUI->m_nID == ID_EDIT_COPY  ? kCmdCopyLink
                         : pCmdUI->m_nID == ID_EDIT_CUT ? kCmdCut
                                                        : kCmdPaste;
    pCmdUI->Enable(permissions->HasPermission(command));
}

void CMainFrame::OnUpdateAdministration(CCmdUI* pCmdUI) {
    CView* folderView = mpoGetItemFolderView();
    std::unique_ptr<CommandPermissions> permissions =
        goPermissionsOf(folderView ? folderView->GetDocument() : GetActiveDocument(), folderView);
    pCmdUI->Enable(permissions->mbHasSystemRight(kAdministrationRight));
}

void CMainFrame::OnUpdateCardPreview(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(mbCardPreviewVisible ? 1 : 0);
}

void CMainFrame::OnUpdateWebHelp(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(gbUseWebHelp() ? 1 : 0);
}

void CMainFrame::OnWebHelp() { gvToggleWebHelp(); }

RefPtr<CVaultNode> CMainFrame::mpoSelectionVault() {
    CDocument* document = mpoCommandView ? mpoCommandView->GetDocument() : nullptr;
    return CurrentVaultOf(document ? document : GetActiveDocument());
}

void CMainFrame::OnAdministration() {
    CToolLauncher(mpoSelectionVault(), SettingsLight().goGetLocation(kSharedLocation)).mvLaunchAdministration();
}

void CMainFrame::OnSearch() {
    CToolLauncher(mpoSelectionVault(), SettingsLight().goGetLocation(kSharedLocation)).LaunchSearchTool();
}

void CMainFrame::OnInbox() {
    CToolLauncher(mpoSelectionVault(), SettingsLight().goGetLocation(kSharedLocation)).mvLaunchInbox();
}

void CMainFrame::OnCardPreview() {
    FrameItemsArea* area = mpoItemsArea();
    if (SkellanLib::IPreviewFrame* preview = area ? area->mpoGetCardPreview() : nullptr) {
        CToolLauncher::mvToggleCardPreview(mbCardPreviewVisible, *preview);
        return;
    }
    mbCardPreviewVisible = !mbCardPreviewVisible;
}

void CMainFrame::OnCustomize() {
    CXTPCustomizeSheet sheet(GetCommandBars());
    CXTPCustomizeOptionsPage options(&sheet);
    sheet.AddPage(&options);
    CXTPCustomizeCommandsPage* commands = sheet.GetCommandsPage();
    commands->AddCategories(kMainFrameResource);
    commands->InsertAllCommandsCategory();
    commands->InsertBuiltInMenus(kMainFrameResource);
    commands->InsertNewMenuCategory();
    sheet.DoModal();
}

void CMainFrame::OnRefresh() { mhRefreshSelection(true); }

HRESULT CMainFrame::mhRefreshSelection(bool includeCurrentFolder) {
    CWaitCursor wait;
    CView* folderView = mpoGetItemFolderView();
    auto* document = folderView ? dynamic_cast<CHalvaranDoc*>(folderView->GetDocument()) : nullptr;
    RefPtr<CVaultNode> vault = CurrentVaultOf(document);
    CCache* cache = vault ? vault->mpoGetCache() : nullptr;
    if (!cache) return E_POINTER;

    // The views answer for their rows through the master views' helper.
    std::vector<RefPtr<CTreeNode>> nodes;
    CMasterViewHelper folderRows(dynamic_cast<MasterViewLink*>(folderView));
    folderRows.GetSelectedNodes(nodes, CViewHelper::kAllRowKinds);
    CView* actionPane = mpoGetActionPaneView();
    CMasterViewHelper paneRows(dynamic_cast<MasterViewLink*>(actionPane));
    paneRows.GetSelectedNodes(nodes, CViewHelper::kAllRowKinds);
    std::vector<RefPtr<CCacheObj>> objects;
    for (const RefPtr<CTreeNode>& node : nodes)
        if (node && node->moCacheObj) objects.push_back(node->moCacheObj);
    std::vector<RefPtr<CCacheObj>> parents;
    cache->mvGetParentItems(objects, parents);
    objects.insert(objects.end(), parents.begin(), parents.end());
    if (includeCurrentFolder) {
        // The folder the action pane shows, when it is an item folder or a
        // vault.
        std::vector<RefPtr<CTreeNode>> shown;
        paneRows.mvGetSelectedNodesOrFolder(shown, CViewHelper::kFolderKind, true);
        if (shown.size() == 1 && shown.front() && shown.front()->moCacheObj)
            objects.push_back(shown.front()->moCacheObj);
    }
    return mhRefreshObjects(objects);
}

HRESULT CMainFrame::mhRefreshObjects(std::vector<RefPtr<CCacheObj>>& objects) {
    CView* folderView = mpoGetItemFolderView();
    RefPtr<CVaultNode> vault = CurrentVaultOf(folderView ? folderView->GetDocument() : nullptr);
    CCache* cache = vault ? vault->mpoGetCache() : nullptr;
    if (!cache) return E_POINTER;
    ApplicationRefresh* app = goApplicationFrames();
    const HRESULT result = app ? app->mhRefreshObjects(cache, objects) : S_FALSE;
    if (FrameItemsArea* area = mpoItemsArea(); area && area->mbHasPreview()) area->mvRefreshPreview(*vault);
    mdwLastRefreshTick = GetTickCount();
    return result;
}

int CMainFrame::Refresh(UINT_PTR sender, CCache* cache, RefreshNs::RefreshItemI** out) {
    if (out) *out = nullptr;
    if (sender && sender == reinterpret_cast<UINT_PTR>(m_hWnd)) return 0;
    CView* folderView = mpoGetItemFolderView();
    auto* refresh = dynamic_cast<RefreshNs::RefreshIF*>(folderView);
    if (!refresh || !folderView->GetDocument()) return 0;
    return refresh->Refresh(sender, cache, out);
}

LRESULT CMainFrame::OnPopupOpening(WPARAM, LPARAM lParam) {
    auto* bar = reinterpret_cast<CXTPCommandBar*>(lParam);
    if (!bar) return 0;
    if (!mpoCommandView) {
        if (CXTPDockingPane* pane = moPaneManager.GetActivePane())
            mpoCommandView = mpoViewOfPaneWindow(pane->GetChild());
    }
    if (!mbIsDynamicPopup(*bar)) return 0;
    if (mpoCommandView && IsWindow(mpoCommandView->m_hWnd))
        mpoCommandView->SendMessage(kFillPopupMessage, reinterpret_cast<WPARAM>(bar), 0);
    return 0;
}

LRESULT CMainFrame::OnPopupClosed(WPARAM, LPARAM lParam) {
    auto* bar = reinterpret_cast<CXTPCommandBar*>(lParam);
    if (bar && mbIsDynamicPopup(*bar)) bar->GetControls()->RemoveAll();
    return 0;
}

bool CMainFrame::mbIsDynamicPopup(CXTPCommandBar& bar) {
    CXTPControls* controls = bar.GetControls();
    if (controls->GetCount() == 0) return true;
    const int first = controls->GetAt(0)->GetID();
    return first == static_cast<int>(kFirstStatePickId) || first == static_cast<int>(kFirstExpandLevelId);
}

LRESULT CMainFrame::OnForwardedLine(WPARAM /*wParam*/, LPARAM lParam) {
    std::unique_ptr<ForwardedLineRecord> record = ui::TakePostedRecord<ForwardedLineRecord>(lParam);
    if (!record) return 0;
    gvApplyCommandLine(record->moText.c_str(), *this);
    // The login the navigation may ask for is owned by the main window, which
    // comes to the front with it: the window the line was opened in is the
    // one the user asked for, so it comes back to the front.
    if (IsWindow(m_hWnd)) ::SetActiveWindow(m_hWnd);
    return 0;
}

LRESULT CMainFrame::OnVaultEvent(WPARAM /*wParam*/, LPARAM lParam) {
    std::unique_ptr<VaultEventRecord> record = ui::TakePostedRecord<VaultEventRecord>(lParam);
    if (!record || gbCommandInProgress) return 0;
    ApplicationRefresh* app = goApplicationFrames();
    RefPtr<CVaultManager> vaults = app ? app->GetVaultManager() : RefPtr<CVaultManager>();
    RefPtr<CVaultNode> vault = vaults ? vaults->FindVaultNodeByName(record->moVaultName) : RefPtr<CVaultNode>();
    CCache* cache = vault ? vault->mpoGetCache() : nullptr;
    if (!cache) return 0;
    GetItemsCompareProjectID sameProject(record->mlProjectID);
    std::vector<RefPtr<CCacheObj>> objects;
    cache->GetItems(sameProject, objects);
    // The folder itself too, when it is cached: its listing is read again,
    // so an item made there gets its row and one gone loses it.
    for (const LONG type : {BellquistLib::ItmObjectType_ItemFolder, BellquistLib::ItmObjectType_Vault}) {
        RefPtr<CCacheObj> folder;
        if (cache->mbFindObject({type, record->mlProjectID, -1}, folder) && folder) {
            objects.push_back(folder);
            break;
        }
    }
    app->mhRefreshObjects(cache, objects);
    return 0;
}

void CMainFrame::mvFocus(int mode) {
    CView* folderView = mpoGetItemFolderView();
    if (!folderView || !dynamic_cast<CHalvaranDoc*>(folderView->GetDocument())) return;
    if (mode == kFocusActionPane) {
        if (CView* actionPane = mpoGetActionPaneView()) actionPane->SetFocus();
        return;
    }
    if (CFrameWnd* frame = folderView->GetParentFrame()) frame->SetActiveView(folderView);
    folderView->SetFocus();
}

RefPtr<CVaultManager> CMainFrame::mpoGetVaultManager() {
    // Navigation needs the tree of vaults: without the item-folder view
    // there is nothing to navigate in.
    CView* folderView = mpoGetItemFolderView();
    auto* document = folderView ? dynamic_cast<CHalvaranDoc*>(folderView->GetDocument()) : nullptr;
    return document ? document->moVaultManager : RefPtr<CVaultManager>();
}

void CMainFrame::mvSetCurrentVault(const GUID& viewId) {
    if (auto* document = dynamic_cast<CHalvaranDoc*>(GetActiveDocument())) document->mvSetCurrentVault(viewId);
}

HRESULT CMainFrame::mhAttachVault(const GUID& viewId) {
    auto* document = dynamic_cast<CHalvaranDoc*>(GetActiveDocument());
    return document ? document->attachVault(viewId) : E_POINTER;
}

HWND CMainFrame::mhGetFrameWindow() const { return IsWindow(m_hWnd) ? m_hWnd : nullptr; }

IUnknown* CMainFrame::mpoGetCommandComponent(DWORD key) const {
    auto found = moCommandComponents.find(key & 0x1800);
    return found == moCommandComponents.end() ? nullptr : found->second.GetInterfacePtr();
}

void CMainFrame::mvSetCommandComponent(DWORD key, IUnknown* component) {
    moCommandComponents[key & 0x1800] = com::ComPtr<IUnknown>(component);
}

void CMainFrame::OnFrameClose() { PostMessage(WM_CLOSE); }

void CMainFrame::OnClose() {
    if (gbCommandInProgress) {
        // The command's view and document must outlive it: the close comes
        // back once the command has ended. The user says whether the command
        // stops first or runs to its end; the window closes after it either
        // way. The question holds the command (it runs below this call), and
        // a close asked meanwhile is the same close.
        if (mbClosePending) return;
        mbClosePending = true;
        if (MessageBoxW(m_hWnd, u"Cancel the running command?", u"Halvaran", MB_YESNO | MB_ICONQUESTION) == IDYES) {
            // As the progress window's Cancel button: the command stops at
            // its next step and returns.
            ui::ProgressDialog::CancelOpenWindows();
        }
        HWND self = m_hWnd;
        gvRunAfterCommand([self] { mvPostHeldClose(self); });
        return;
    }
    // A question is open (the failure of the command that just ended, shown
    // by its view): the code waiting on it and the window it is shown over
    // must outlive it. The close comes back once it is answered.
    if (mbClosePending && ui::ModalQuestionOnScreen()) return;
    if (HWND self = m_hWnd; !mbClosePending && ui::CallWhenModalQuestionEnds([self] { mvPostHeldClose(self); })) {
        mbClosePending = true;
        return;
    }
    SaveWindowPlacement(m_hWnd, kExplorerKeySuffix);
    if (FrameItemsArea* area = mpoItemsArea(); area && area->mbHasPreview()) area->mvShowNoPreview();
    mvLeaveFrameList();
    ApplicationRefresh* frames = goApplicationFrames();
    const bool othersOpen = frames && !frames->Frames().empty();
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // The main window stays, hidden, while other frames are open; once
        // destroyed the framework ends the loop.
        if (othersOpen)
            ShowWindow(SW_HIDE);
        else
            DestroyWindow();
        return;
    }
    DestroyWindow();
    if (!othersOpen) PostQuitMessage(0);
}

void CMainFrame::mvPostHeldClose(HWND frame) {
    auto* held = dynamic_cast<CMainFrame*>(CWnd::FromHandlePermanent(frame));
    if (!held) return;
    held->mbClosePending = false;
    held->PostMessage(WM_CLOSE);
}

void CMainFrame::OnDestroy() {
    mvLeaveFrameList();
    mpoFolderPaneView = nullptr;
    mpoCommandView = nullptr;
    mpoItemsAreaWindow = nullptr;
    mpoItemCommandBar = nullptr;
}
