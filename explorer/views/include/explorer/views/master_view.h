// CMasterView: the common base of the explorer's item views (the item-folder
// tree and the action pane). It makes the explorer's report control as the
// view's control, answers what the control, the payload, the view helper
// and the command dispatcher ask of a view, loads a row's children once
// when the row is first opened, and is the one entry of the user's item
// commands: the view prepares the payload of a cut, copy, paste or delete
// from its selection, then runs the command with its automatic steps
// through the dispatcher (ghExecuteItemCommand), which shows a failure once.
//
// It also takes what reaches the view from outside the command bars: drags
// and drops of rows and of files, files copied to the clipboard, the expand
// levels of the Expand drop-down, Add Files To Item, the frame's Hide Files
// flag, and the walk of a vault path down its rows.
//
// Derived views decide which rows a loaded node shows (mpoMakeChildRecord)
// and react to their own selection. The code is split by concern:
// master_view.cpp (window, rows, routing), master_view_commands.cpp (the
// command entry), master_view_expand.cpp, master_view_files.cpp,
// master_view_drag_drop.cpp, master_view_paths.cpp. GUI thread only.
#pragma once

#include "explorer/views/master_view_control_link.h"
#include "explorer/views/master_view_drop_target.h"
#include "explorer/views/master_view_frame_link.h"
#include "explorer/views/outside_drop_link.h"
#include "explorer/views/report_control_override.h"

#include "explorer/commands/command_view_link.h"

#include "explorer/data/cache_obj.h"

#include "com/cstring.h"
#include "ui/toolkit/report/report_view.h"

#include <memory>
#include <string>
#include <vector>

class CCache;
class CReportRecord;
class CSubMenu;
class CXTPReportColumn;
class CXTPReportRecord;
class CXTPReportRecords;
class CXTPReportRow;
class ItmMenuContext;
namespace ODMenuNs {
class OwnerdrawMenu;
}

// Posted by the view to its own window: bring the frame's command bars up
// to date for the selection.
inline constexpr UINT kCommandBarUpdateMessage = WM_USER + 20;

// The level of the Expand drop-down's "all levels" (its ids run from
// kFirstExpandLevelId to kLastExpandLevelId).
inline constexpr LONG kExpandAllLevels = 0x7FFFFFFF;

class CMasterView : public CXTPReportView,
                    public MasterViewControlLink,
                    public CommandViewLink,
                    public OutsideDropLink {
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
    // Add Files To Item: with exactly one row selected the user picks files
    // (a cancel ends quietly) and they are linked to the row's item
    // (mhLinkFilesToItem); otherwise text 26 tells the user to select one
    // item. Failures are shown here; the result is the operation's.
    HRESULT mhAddFilesToItem() override;

    // MasterViewControlLink.
    void mvReplacePlaceholder(CReportRecord* parent, CReportRecord* placeholder) override;
    void mvSelectRecord(CReportRecord* record) override;
    void mvPostCommandBarUpdate() override;
    // Makes `row` the view's selected row as a click would. Here: nothing.
    virtual void mvSelectRow(CXTPReportRow* /*row*/) {}

    // OutsideDropLink: the drop target's drops of outside files.
    HRESULT mhDropFilesOnItem(const std::vector<std::u16string>& paths, CXTPReportRow* row) override {
        return mhLinkFilesToItem(paths, row);
    }
    void mvDropFilesOnFolder(const std::vector<std::u16string>& paths, CXTPReportRow* row) override {
        mhDropFilesOnFolder(paths, row);
    }

    // ---- The command entry (master_view_commands.cpp) ----------------------

    // The one entry of the user's item command `id`: Delete with Shift held
    // becomes Destroy; then mhRunCommand. The command's result (its failure
    // was shown once).
    HRESULT mhOnItemCommand(UINT id);
    // Runs `context`'s command as the entry does after choosing its id: the
    // view takes the focus, prepares the payload (mhPrepareClipboardCommand)
    // and, when that succeeded, executes it (mhExecuteCommand). A failure of
    // either is returned, and shown once when `showFailure`. The drops, Add
    // Files To Item and the context menu run their commands through here.
    HRESULT mhRunCommand(ItmMenuContext& context, bool showFailure);
    // The view's part before a command: the context's view kind; for Paste
    // (and the internal paste 50000) the payload - the application's, else
    // files on the clipboard - with, for a user's paste, the paste mark, this
    // view and its target record, then the paste check; for Cut, Copy,
    // Delete, Remove From Item and Change Link Type the payload made from the
    // selection (mhRunSelectionStep). S_OK for other commands, and for a
    // paste with no payload at all (the command still runs). Shows nothing.
    HRESULT mhPrepareClipboardCommand(ItmMenuContext& context);
    // Makes the payload of selection step `step` (a PayloadOperation: 6, 7,
    // 11, 20, 28, 34 or 40; any other does nothing and answers S_OK) from
    // `records`, else `paths`, else the selection, to land on `target`; the
    // failure of its check is shown when `showErrors` and returned.
    HRESULT mhRunSelectionStep(LONG step, const std::vector<std::u16string>& paths, CXTPReportRecords* records,
                               CReportRecord* target, bool showErrors);
    // Runs the prepared command: Rename and New Item Folder start in-place
    // editing, Select All selects every row (multiple selection only), any
    // other runs with its automatic steps through the dispatcher (a failed
    // step stops it). Its failure is returned, not shown. After a successful Check Out,
    // Check In or Get Latest Version the frame's item-command bar is
    // rebuilt for the focused control's selection. In every case the view
    // takes back the focus its frame holds itself.
    HRESULT mhExecuteCommand(ItmMenuContext& context);

    // Whether the view takes command `id` as an item command: the ids of
    // the command table that the dispatcher or the view's preparation run,
    // the Edit menu's Copy, Cut, Paste and Select All, Add Files To Item, and
    // Rename and New Item Folder, which start in-place editing.
    static bool mbIsViewCommand(UINT id);

    // In-place editing (master_view_editing.cpp).
    // Rename: opens the editor on the one selected row's name (an item,
    // item folder or BOM; nothing for other rows) with all of it selected.
    // Several rows selected, or an object checked out in another folder,
    // are refused with a message.
    void mvBeginRename();
    // New Item Folder: ends an edit in progress, opens the item-folder
    // view's folder row (its children loaded), inserts a new folder row in
    // name order among its folders and opens its editor. The folder is made
    // when the edit ends (CItemFolderView::mvCreateFolder).
    void mvNewItemFolder();
    // Renames to `newName`: without a record the view's selected row,
    // through the command dispatcher; with one, that record's object, after
    // the current vault is attached (a failed attach is shown and ends it),
    // with the explorer marked busy. A failure is shown.
    void mvRunRename(const CString& newName, CReportRecord* record);
    // Adds the record's row, when it has one, to the selection.
    void mvSelectRecordRow(CReportRecord* record);

    // A command the view takes is run here and reported handled, so that
    // no other master view on the route runs it again (a cut or paste run
    // twice would paste twice or find its payload gone); the Edit menu's Cut
    // and Paste are then offered to the view's document as well. Any other
    // command goes on.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // The children of `record`'s node loaded once: when its only child is a
    // placeholder, the node's children are loaded through the document and
    // the placeholder is replaced by their rows (mpoMakeChildRecord), all
    // in one update. S_OK when nothing was to load; the document's failure
    // otherwise (the placeholder then stays, so a later open tries again).
    HRESULT mhLoadChildRows(CReportRecord* record);

    // ---- Expand levels (master_view_expand.cpp) -------------------------------

    // Shows `control`'s rows `level` levels deep (0: everything collapsed,
    // kExpandAllLevels: every level): rows above the level are expanded
    // (loading their children), rows at it collapsed, deeper ones left. A
    // row whose object is among its ancestors' is not expanded, nor a row
    // kExpandDepthLimit deep. The selected rows that stay shown stay
    // selected, and the focused one focused.
    static void mvExpandRowsToLevel(CXTPReportControl& control, LONG level);
    // The level of an expand-level command id; -1 for another id.
    static LONG mlExpandLevelOf(UINT id);

    // ---- Files (master_view_files.cpp) -----------------------------------------

    // Links `paths` to the item of `row`: the paths become the payload on
    // the row's record and are pasted there (50000) with its automatic
    // steps. E_POINTER without a row whose record has a node; S_OK for no
    // paths; E_ITEM_INVALID_TARGET for a row that is no item. The result is
    // returned (the paste's own failure was shown).
    HRESULT mhLinkFilesToItem(const std::vector<std::u16string>& paths, CXTPReportRow* row);
    // Drops `paths` on the vault or item folder of `row`: the drop's
    // preparation (50001), the paths as the payload on the row's record,
    // then the paste (50000). Failures are shown; E_ITEM_INVALID_TARGET for a
    // row of another kind.
    HRESULT mhDropFilesOnFolder(const std::vector<std::u16string>& paths, CXTPReportRow* row);

    // ---- Paths and record lookups (master_view_paths.cpp) ---------------------

    // MasterViewLink. The names of `path` are looked up one level at a time
    // from the vault rows down (case-insensitive); "\<items>" followed by
    // "\" or the end of the path stands for the vault's item folders and
    // ends the vault's name. Mode 1 (and 8) loads and expands each row found
    // on the way (8 collapses it again when it was collapsed); mode 4 asks
    // the item server once for a level's node anew before a name is given
    // up. A missing part: with mode 2 S_FALSE and the deepest record found,
    // else E_OXN_FILE_NOT_FOUND. Without mode 1 or 8 a row whose children
    // were never loaded ends the walk (S_OK when it is the last name, else
    // as a missing part). A failed load or refresh is returned.
    HRESULT mhSelectPath(const CString& path, CReportRecord** record, UINT mode) override;
    // The children of `record` (null: the top-level records) and the column
    // of item index 0; false when there are none.
    virtual bool mbGetChildRecords(CXTPReportRecord* record, CXTPReportColumn** column, CXTPReportRecords** records);
    // The action pane moves the bounds [start, end) of the path's next name
    // past the folder it shows; true when it did. Here: false.
    virtual bool mbAdjustSelectPath(const CString& path, int& start, int& end, bool& last, bool itemsPrefix);
    // The first of `records` whose node's cached name is `name` (without
    // regard to case); null when none.
    virtual CReportRecord* mpoFindRecordByName(CXTPReportColumn* column, CXTPReportRecords* records,
                                               const std::u16string& name);
    // The first of `records` of the same object as `key` there: the same
    // cached name (without regard to case), kind and parent project. A
    // failing read of a parent project raises a COM error.
    virtual CReportRecord* mpoFindChildRecord(CXTPReportColumn* column, CXTPReportRecords* records,
                                              const RefPtr<CCacheObj>& key);
    // The same by what is left to know of an object that is gone: its name,
    // kind and parent project (-1 matches any).
    CReportRecord* mpoFindChildRecord(CXTPReportColumn* column, CXTPReportRecords* records, const std::u16string& name,
                                      LONG type, LONG parentProjectId);
    // Whether `record` is the row of that object, as the lookup above
    // compares each row; its name is compared without regard to case.
    static bool mbIsChildRecord(CXTPReportRecord* record, const std::u16string& name, LONG type, LONG parentProjectId);
    // The names of `record` and its parent records, top first, joined by "\".
    virtual CString moGetRecordPath(CString& path, CReportRecord* record);
    // Asks the item server anew for `node`'s object through the frame's
    // refresh of cached objects. E_POINTER without a frame or node.
    HRESULT mhRefreshNode(const RefPtr<CTreeNode>& node);

    // The view's document (mpoGetDocument) and the document's item-folder
    // view (this view when it is one); null without them.
    CHalvaranDoc* mpoGetHalvaranDoc() const { return mpoGetDocument(); }
    CView* mpoGetItemFolderView() const;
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
    // Runs a picked menu entry's `context` as the command entry does
    // (mhRunCommand: focus, the clipboard commands' payload, in-place
    // editing, the automatic steps), its failure shown once.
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
    // Starts in-place editing for Rename (mvBeginRename) or New Item Folder
    // (mvNewItemFolder); S_OK, since the edit's end runs the command.
    HRESULT mhStartInPlaceEditing(UINT id);

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnRowExpanded(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSelectionChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnRowClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnExpandLevel(UINT id);
    afx_msg void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnBeforeDrop(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDragCompleted(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnColumnsChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDrawClipboard();
    afx_msg LRESULT OnCommandBarUpdate(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHideFiles(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSelectPathRequest(WPARAM wParam, LPARAM lParam);
    // The end of the in-place edit of an item's name (wParam the record,
    // lParam the text): 1 when a rename was started, -1 when not (no record
    // or no text).
    afx_msg LRESULT OnItemNameEdited(WPARAM wParam, LPARAM lParam);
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

    // The drop target of outside data; the control below points at it.
    std::unique_ptr<COleMasterViewDropTarget> moDropTarget;
    std::unique_ptr<CXTPReportControlOverride> moControl;
    // The toolbar drop-down that is open (at most one): made when its popup
    // opens, ended by a pick or an expand level. Owned by the view alone.
    std::shared_ptr<CSubMenu> moDropDownButton;
    // The owner-drawn entries of the menu shown, and the vault whose
    // dynamic menus were built last.
    std::shared_ptr<ODMenuNs::OwnerdrawMenu> moOwnerDrawnMenu;
    GUID moDynamicMenusVault{};

private:
    // After a check-out, check-in or get of the latest version: the frame's
    // item-command bar for the one selected row, when the control has the
    // focus. E_OXN_NULL_VALUE when that row has no object.
    HRESULT mhRebuildItemCommandBar();
};
