// CMasterView: the common base of the explorer's item views (the item-folder
// tree and the action pane). It makes the explorer's report control as the
// view's control, answers what the control, the payload, the view helper
// and the command dispatcher ask of a view, loads a row's children once
// when the row is first opened, and turns the user's item commands into
// the one entry of an item command (ghExecuteItemCommand), which shows a
// failure once.
//
// Derived views decide which rows a loaded node shows (mpoMakeChildRecord)
// and react to their own selection. GUI thread only.
#pragma once

#include "explorer/views/master_view_control_link.h"
#include "explorer/views/report_control_override.h"

#include "explorer/commands/command_view_link.h"

#include "ui/toolkit/report/report_view.h"

#include <memory>
#include <vector>

class CCache;
class CReportRecord;
class CSubMenu;
class CXTPReportRow;
class ItmMenuContext;
namespace ODMenuNs {
class OwnerdrawMenu;
}

// Posted by the view to its own window: bring the frame's command bars up
// to date for the selection.
inline constexpr UINT kCommandBarUpdateMessage = WM_USER + 20;

class CMasterView : public CXTPReportView, public MasterViewControlLink, public CommandViewLink {
    DECLARE_DYNAMIC(CMasterView)
public:
    CMasterView();
    ~CMasterView() override;

    // MasterViewLink, CommandViewLink.
    CXTPReportControl* mpoGetReportControl() const override;
    CHalvaranDoc* mpoGetDocument() const override;
    HWND mhGetWindow() const override { return GetSafeHwnd(); }
    bool mbIsActionPane() const override { return false; }
    RefPtr<CTreeNode> mpoGetShownNode() const override { return {}; }
    void mvGetSelectedNodes(std::vector<RefPtr<CTreeNode>>& nodes) const override;
    RefPtr<CVaultNode> GetViewVault() const override;
    // Runs the vault client's command `pickedId` on the selection through
    // the command object the frame keeps for its key (master_view_menus.cpp).
    HRESULT mhRunDynamicCommand(LONG pickedId) override;
    // The file picker's link of files to an item is not offered by these
    // views yet: E_NOTIMPL.
    HRESULT mhAddFilesToItem() override;

    // MasterViewControlLink.
    void mvReplacePlaceholder(CReportRecord* parent, CReportRecord* placeholder) override;
    void mvSelectRecord(CReportRecord* record) override;
    void mvPostCommandBarUpdate() override;

    // The one entry of the user's item command `id`: Delete with Shift held
    // becomes Destroy; the view takes the focus; Select All selects every
    // row (with multiple selection only); any other command runs through
    // ghExecuteItemCommand with a fresh context of this view's kind. The
    // command's result (its failure was shown once).
    HRESULT mhOnItemCommand(UINT id);
    // Whether the view takes command `id` as an item command: the ids of
    // the command table, Cut, Paste and Select All. In-place editing
    // (Rename, New Item Folder) is not taken here.
    static bool mbIsViewCommand(UINT id);

    // A command the view takes is run here and reported handled, so that
    // no other master view on the route runs it again; any other goes on.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // The children of `record`'s node loaded once: when its only child is a
    // placeholder, the node's children are loaded through the document and
    // the placeholder is replaced by their rows (mpoMakeChildRecord), all
    // in one update. S_OK when nothing was to load; the document's failure
    // otherwise (the placeholder then stays, so a later open tries again).
    HRESULT mhLoadChildRows(CReportRecord* record);

    // Menus (master_view_menus.cpp). The vault client's commands for the
    // selection put into `menu` before `position` for a menu of `menuKind`,
    // numbered from `key` | 49153; their command object is kept by the
    // frame under `key`. E_OXN_NULL_VALUE without the view's vault, its
    // vault object's menu interface, a command object or a frame to keep it.
    HRESULT mhInsertDynamicCommands(HMENU menu, UINT position, ULONG menuKind, DWORD key);
    // The vault client's commands of the menu bar's View menu and of the
    // item-command bar, made once per vault (`cache`'s).
    void mvBuildDynamicMenus(CCache* cache);
    // The owner-drawn entries of the menu being shown; null releases them.
    void mvSetOwnerDrawnMenu(std::shared_ptr<ODMenuNs::OwnerdrawMenu> menu);
    // Runs `context` as the command entry does: the view takes the focus
    // and the command runs through ghExecuteItemCommand.
    HRESULT mhRunMenuCommand(ItmMenuContext& context);
    // The drop-down button whose list is open; null when none. A pick in
    // its list releases it.
    CSubMenu* mpoGetDropDownButton() const { return moDropDownButton.get(); }
    void mvReleaseDropDownButton() { moDropDownButton.reset(); }

protected:
    // The record of `node` under `parent` (null: the top level), added to
    // the control's records, not populated; null when the view shows no row
    // for it. Here: none.
    virtual CReportRecord* mpoMakeChildRecord(CReportRecord* parent, RefPtr<CTreeNode> node);
    // The control's selection changed (also after a click on the selected
    // row). Here: the command bars.
    virtual void mvOnSelectionChanged();
    // Whether an expansion of a row by the user loads its children.
    virtual bool mbHandlesExpand() const { return true; }

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnRowExpanded(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSelectionChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnRowClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnCommandBarUpdate(WPARAM wParam, LPARAM lParam);
    // Menus (master_view_menus.cpp): the context menu of a right click, the
    // list of a drop-down button (wParam the popup bar), a transition
    // picked in it, a vault client's command, the owner-drawn entries.
    afx_msg void OnRightClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnFillDropDown(WPARAM wParam, LPARAM lParam);
    afx_msg void OnStatePick(UINT id);
    afx_msg void OnComponentCommand(UINT id);
    afx_msg LRESULT OnMeasureMenuItem(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDrawMenuItem(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    std::unique_ptr<CXTPReportControlOverride> moControl;
    // Menus: the open drop-down button, the owner-drawn entries of the menu
    // shown, and the vault whose dynamic menus were built last.
    std::shared_ptr<CSubMenu> moDropDownButton;
    std::shared_ptr<ODMenuNs::OwnerdrawMenu> moOwnerDrawnMenu;
    GUID moDynamicMenusVault{};
};
