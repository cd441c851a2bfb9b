// CMainFrame: one main window of the explorer with its own document.
//
// The frame builds its skin, status bar, menu bar and the "Item Folder
// Commands" tool bar from its command table, the docking pane "Folders"
// (its view made over this frame's document when the pane first shows),
// the client area (a collapsed "Action Pane" caption over the items area
// in a 2 x 1 splitter) and its saved placement. It routes commands to the
// folder pane when that has the focus, else to the items area's action pane
// first; it takes the private messages other parts post to it (a forwarded
// command line, a vault event) and closes as the explorer closes its
// windows: the placement written, the main window only hidden while other
// frames are open, and never while an item command runs in the process.
//
// It takes part in the application's frame list (from a successful creation
// to its close or destruction, whichever comes first) and refresh broadcast,
// and answers the navigation of a command line.
#pragma once

#include "application_refresh.h"
#include "frame_client.h"
#include "frame_commands.h"
#include "frame_navigation.h"

#include "explorer/views/dynamic_commands_frame_link.h"
#include "explorer/views/master_view_frame_link.h"

#include "explorer/data/application_link.h"
#include "explorer/data/refresh.h"

#include "com/com_ptr.h"
#include "com/cstring.h"
#include "com/unknown.h"
#include "ui/toolkit/caption.h"
#include "ui/toolkit/docking_pane_manager.h"
#include "ui/toolkit/frame_wnd.h"
#include "ui/toolkit/splitter_wnd.h"
#include "ui/toolkit/status_bar.h"

#include <map>
#include <string>
#include <vector>

class CItemFolderView;
class CXTPCommandBar;
class CXTPToolBar;

// The docking pane that holds the item-folder tree.
inline constexpr UINT kFolderPaneId = 101;
// The messages the frame sends its command view: Hide Files
// (kHideFilesMessage, master_view_frame_link.h) and fill a dynamic popup
// (wParam the CXTPCommandBar*).
inline constexpr UINT kFillPopupMessage = WM_USER + 2;

class CMainFrame : public CXTPFrameWnd,
                   public RefreshNs::RefreshIF,
                   public BroadcastFrame,
                   public FrameNavigation,
                   public ViewFrameLink,
                   public MasterViewFrameLink,
                   public DynamicCommandsFrameLink {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    // The framework's; then the first frame becomes the thread's main
    // window, and any other frame's Exit (57665) becomes Close (57602).
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    // The folder pane's window first while it has the focus, else the items
    // area's action pane; then the framework's routing.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The active view's document, else the frame's own (the creation
    // context's): a frame whose pane has not shown yet still has one.
    CDocument* GetActiveDocument() override;

    // Rebuilds the item-command bar for the selection: the fixed commands
    // the user may run and the dynamic ones that suit `kind` (kSelection*).
    void mvUpdateCommandBars(int kind, const CommandPermissions& permissions);
    // DynamicCommandsFrameLink. Takes the dynamic commands of `menuInfo`
    // (answering IItemServerCommands: the vault client's command object of
    // the item-command bar) into the command table, replacing the earlier
    // ones. E_OXN_NULL_VALUE (and no dynamic commands) when it offers none.
    HRESULT mhAddItemServerCommands(IUnknown* menuInfo) override;
    // The menu bar's View menu keeps its first item and shows the items of
    // `menu` after it (checked by `checkedBits`, bit i for item i; a
    // separator starts a group). The menu bar's menus draw no icons, so
    // `iconIds` is not shown. E_OXN_NULL_VALUE without a menu, a menu bar or
    // a View menu.
    HRESULT mhConvertMenuToControls(HMENU menu, ULONG checkedBits, SAFEARRAY* iconIds) override;

    // The item-folder view of the "Folders" pane; null when the pane holds
    // none (yet).
    CView* mpoGetItemFolderView();
    // The items area's action pane view; null when none.
    CView* mpoGetActionPaneView();

    // RefreshIF: a request this frame sends itself gets 0; any other goes
    // to the item-folder view (0 without one). `sender` is the asking
    // frame's window handle.
    int Refresh(UINT_PTR sender, CCache* cache, RefreshNs::RefreshItemI** out) override;

    // ViewFrameLink.
    DWORD mdwGetLastRefreshTick() const override { return mdwLastRefreshTick; }
    // Refreshes the objects selected in the folder pane and the action pane
    // and their parent items (with the flag, also the folder the action pane
    // shows); E_POINTER without an item-folder view, document or cache.
    HRESULT mhRefreshSelection(bool includeCurrentFolder) override;
    // Refreshes `objects` of the document's current vault for every frame
    // and notes the time; E_POINTER without an item-folder view, document
    // or cache.
    HRESULT mhRefreshObjects(std::vector<RefPtr<CCacheObj>>& objects) override;

    // MasterViewFrameLink: the item-command bar for the view's selection
    // (its kind and the user's permissions on it).
    void mvOnViewSelectionChanged(CView* view) override;
    // MasterViewFrameLink: the item-command bar for `kind` with the
    // permissions a view built for one of its rows.
    void mvUpdateItemCommandBar(int kind, const UserPermissions& permissions) override;

    // BroadcastFrame.
    HWND mhGetFrameWindow() const override;
    RefreshNs::RefreshIF& moGetFrameRefresh() override { return *this; }

    // FrameNavigation: the document's vault list and vault; the rows,
    // selections and focus of the item-folder view go through the views
    // (nothing without them; main_frame_selection.cpp). A path is one in a
    // vault's view folder (goFolderViewRowPath).
    RefPtr<CVaultManager> mpoGetVaultManager() override;
    void mvSetCurrentVault(const GUID& viewId) override;
    HRESULT mhAttachVault(const GUID& viewId) override;
    // The vault's row among the item-folder view's top-level rows; its
    // children loaded when its placeholder has given way to their rows
    // (loading them opens the row); focusing it selects it alone, so that
    // the action pane lists the vault, and scrolls it into view.
    bool mbHasVaultRow(CVaultNode& vault) override;
    bool mbVaultRowChildrenLoaded(CVaultNode& vault) override;
    HRESULT mhLoadVaultRowChildren(CVaultNode& vault) override;
    void mvFocusVaultRow(CVaultNode& vault) override;
    // The folder's row at `path` walked to in the item-folder view (opened
    // on the way, a level asked anew once when it lacks a name), listed
    // anew and selected, so that the action pane lists it; the selection
    // refreshed from the item server, then the action pane selects exactly
    // the items `ids` (a CGUIAPVSelectItems update of the document's views:
    // the last one focused, the command bars and preview following).
    // Nothing without the views or when the path does not lead to the
    // folder.
    void mvSelectItems(const std::u16string& path, const std::set<LONG>& ids) override;
    // The walk as for mvSelectItems; the row it leads to - the deepest one
    // found when a name is missing - is selected and focused.
    void mvSelectPathAndFocusRow(const std::u16string& path) override;
    // kFocusActionPane: the keyboard focus to the action pane; otherwise
    // the item-folder view becomes the active view and takes the focus.
    void mvFocus(int mode) override;
    // The action pane's first row focused as if it had been clicked.
    void mvFocusActionPaneFirstRow() override;

    // The parts the frame made (for its views and tests).
    CXTPStatusBar& GetStatusBar() { return moStatusBar; }
    CXTPDockingPaneManager& GetDockingPaneManager() { return moPaneManager; }
    CXTPSplitterWnd& GetSplitter() { return moSplitter; }
    CXTPToolBar* GetItemCommandBar() const { return mpoItemCommandBar; }
    const std::map<UINT, FrameCommandEntry>& GetCommandTable() const { return moCommandTable; }
    const std::vector<UINT>& GetExtraCommandIds() const { return moExtraIds; }
    CView* GetCommandView() const { return mpoCommandView; }
    bool GetHideFiles() const { return mbHideFiles; }
    bool GetCardPreviewVisible() const { return mbCardPreviewVisible; }
    // The command components of the dynamic commands, kept by the bits
    // 0x1800 of their ids (0, 0x800, 0x1000); null when none is kept.
    IUnknown* mpoGetCommandComponent(DWORD key) const override;
    void mvSetCommandComponent(DWORD key, IUnknown* component) override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The splitter: the "Action Pane" caption (collapsed) over the items
    // area.
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnFrameClose();
    afx_msg void OnUpdateEditCommand(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAdministration(CCmdUI* pCmdUI);
    afx_msg void OnUpdateCardPreview(CCmdUI* pCmdUI);
    afx_msg void OnUpdateWebHelp(CCmdUI* pCmdUI);
    afx_msg void OnRefresh();
    afx_msg void OnTakeCommand(UINT nID);
    afx_msg void OnViewCommand(UINT nID);
    afx_msg void OnWebHelp();
    afx_msg void OnAdministration();
    afx_msg void OnCardPreview();
    afx_msg void OnSearch();
    afx_msg void OnInbox();
    afx_msg void OnCustomize();
    // A forwarded command line (kForwardedLineMessage): applied to this
    // frame; the record is freed here.
    afx_msg LRESULT OnForwardedLine(WPARAM wParam, LPARAM lParam);
    // A vault event (kVaultEventMessage): the project's cached items and
    // the project itself, when cached, refreshed unless an item command
    // runs; the record is freed here.
    afx_msg LRESULT OnVaultEvent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDockingPaneNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPopupOpening(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPopupClosed(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // Steps of the creation; false stops it.
    bool mbCreateStatusBar();
    bool mbCreateCommandBars();
    bool mbCreateFolderPane();
    void mvSetWindowIcons();
    void mvTranslateMenuCaptions();
    // The command table's fixed entries (texts and icons).
    void mvFillCommandTable();
    // Removes the item-command bar's controls and adds one per command in
    // bar order, those of `visible` shown.
    void mvBuildItemCommandBar(const std::set<UINT>& visible);
    // Leaves the application's frame list; again does nothing.
    void mvLeaveFrameList();
    // The items area's window when it answers FrameItemsArea.
    FrameItemsArea* mpoItemsArea() const;
    // The view a pane window stands for: its first child view, else itself.
    static CView* mpoViewOfPaneWindow(CWnd* paneWindow);
    // Whether a popup bar is one the command view fills.
    static bool mbIsDynamicPopup(CXTPCommandBar& bar);
    // The close held back for `frame` comes again (posted), and is asked
    // anew then.
    static void mvPostHeldClose(HWND frame);
    // The vault of the command view's document (else the frame's); empty
    // when there is none.
    RefPtr<CVaultNode> mpoSelectionVault();
    // The item-folder view as the navigation walks it; null when none.
    CItemFolderView* mpoNavigationFolderView();
    // `path` (in a vault's view folder) as the folder view's rows are walked.
    CString moFolderViewRowPath(const std::u16string& path);

    std::u16string moStylesFolder;
    CXTPSplitterWndEx moSplitter;
    CXTPStatusBar moStatusBar;
    CXTPCaption moCaption;
    CWnd moEmptyItemsArea;  // the items area while the program names no class for it
    CXTPDockingPaneManager moPaneManager;
    CView* mpoFolderPaneView = nullptr;  // Not owned: views delete themselves.
    CView* mpoCommandView = nullptr;     // Not owned: the view that got the last routed command.
    bool mbHideFiles = false;
    std::u16string moStatusText;
    CWnd* mpoItemsAreaWindow = nullptr;  // Not owned: the splitter's lower pane.
    DWORD mdwLastRefreshTick = 0;
    bool mbCardPreviewVisible = true;
    std::map<UINT, FrameCommandEntry> moCommandTable;
    std::vector<UINT> moExtraIds;
    std::map<UINT, DWORD> moExtraFlags;
    CXTPToolBar* mpoItemCommandBar = nullptr;  // Not owned: the frame's command bars own it.
    std::map<DWORD, com::ComPtr<IUnknown>> moCommandComponents;
    CDocument* mpoDocument = nullptr;  // Not owned: the document the frame was made for.
    bool mbListed = false;             // in the application's frame list
    bool mbClosePending = false;       // a close waits for the running command or an open question
};
