// CItemFolderView: the tree of the "Folders" pane - one row per listed
// vault, under it the vault's item folders and items, under an item the
// items it links. Rows load lazily: a row shows a placeholder until it is
// first opened; then its children are loaded once through the document
// (which attaches the vault at its first touch) and shown in one update.
// Selecting a row makes its vault the document's current one, tells the
// document's other views (the action pane lists the folder; for an item,
// brought up to date first when the user's "RefreshOnExpand" is on, the
// pane selects the item's row) and the frame (its command bars), and
// registers the folders the frame shows with the
// vault client's view server. A folder's name is edited in place (a new
// folder is made in the vault when its edit ends); the refresh of the views
// reaches the frame through this view (RefreshIF).
//
// The run-time class name "CItemFolderView" is how the folder pane finds
// this class. GUI thread only.
#pragma once

#include "explorer/views/gui_update_links.h"
#include "explorer/views/master_view.h"

#include "explorer/data/refresh.h"
#include "explorer/document/view_roles.h"

#include "com/cstring.h"
#include "ui/toolkit/report/report_record.h"

#include <set>
#include <string>

class CXTPReportColumn;

// Posted by the view to itself after a new folder could not be made: its
// row goes (lParam: an owned RemovedRowRecord, ui/message_queue.h).
inline constexpr UINT kRemoveRowMessage = WM_USER + 8;

class CItemFolderView : public CMasterView,
                        public ItemFolderViewRole,
                        public ItemFolderUpdateLink,
                        public RefreshNs::RefreshIF {
    DECLARE_DYNCREATE(CItemFolderView)
public:
    CItemFolderView();
    ~CItemFolderView() override;

    // MasterViewLink, CommandViewLink, ItemFolderUpdateLink.
    CXTPReportControl* mpoGetReportControl() const override { return CMasterView::mpoGetReportControl(); }
    // ItemFolderUpdateLink.
    CXTPReportColumn* mpoGetNameColumn() const override { return mpoNameColumn; }
    // A selection or expansion that an update announces: the frame's
    // item-command bar shows the commands of `record`
    // (mvUpdateCommandsForRecord); the view's selection stays as it is.
    void mvAlignSelection(CReportRecord* record) override { mvUpdateCommandsForRecord(record); }
    // A record of `node` (CItemFolderReportRecord); an item's gets the
    // placeholder its link manager asks for.
    CReportRecord* mpoAddNodeRecord(CReportRecord* parent, RefPtr<CTreeNode> node) override;
    void mvSetExpandHandling(bool on) override { mbExpandHandling = on; }

    // MasterViewControlLink. The placeholder under `parent` (a row a drag
    // rests on, or one opened) gives way to the parent's children, loaded
    // when they are not; a failed load closes the row again and keeps the
    // placeholder, so that a later open tries again (the failure is shown
    // but for a cancel; the lack of item generation once per vault). After
    // a load the views learn of the rows (CGUIExpand).
    void mvReplacePlaceholder(CReportRecord* parent, CReportRecord* placeholder) override;
    // An item-folder record's row (when shown) is focused and reported as
    // clicked (mvSelectRow); other records: nothing.
    void mvSelectRecord(CReportRecord* record) override;
    // While fewer than two rows are selected, `row` becomes the focused,
    // selected row and the control reports a click on it (NM_CLICK): a
    // vault's row attaches its vault, and the other views follow.
    void mvSelectRow(CXTPReportRow* row) override;

    // The top-level record (a vault's row) named `name`, without regard to
    // case; null when none.
    CReportRecord* mpoFindNodeRecord(const std::u16string& name);
    // The frame's item-command bar for `record`'s object, when the control
    // has the focus: the commands of an item (kind 1) or of a vault or item
    // folder (kind 2) - none for another object - that the user may run on
    // that one node, or on nothing while the current vault is not logged in
    // (or while a command or an attach runs: the vault is not asked then).
    void mvUpdateCommandsForRecord(CReportRecord* record);

    // RefreshIF: a receiver over this view and the frame's action pane
    // (RefreshGUI) when the frame shows the vault of `cache` - its row with
    // its children loaded, or a folder of it in the action pane. 1 with the
    // receiver, 0 when the frame does not show the vault, -1 when it cannot
    // be made.
    int Refresh(UINT_PTR sender, CCache* cache, RefreshNs::RefreshItemI** out) override;

    // The end of the in-place edit of a folder's name (`text` as typed): a
    // name that is empty, "<items>" or holds "\" (with a message for the
    // last) is not taken; a new folder's row makes the folder in the vault
    // (with the proposed name when the text was not taken), any other row is
    // renamed through the command dispatcher.
    void mvCommitLabelEdit(CReportRecord* record, const CString& text);
    // Makes the folder of the new folder row `record` in the vault under its
    // parent row's folder, named `name` (trimmed; empty: the row's name);
    // the row becomes the folder's, the views and the other frames follow.
    // When the local path would be too long (E_OXN_PATH_TOO_LONG) or the
    // vault refuses, the failure is shown and the row removed again.
    void mvCreateFolder(CReportRecord* record, const CString& name);
    // Registers with the view server the folders the frame shows - the
    // action pane's folder and the folders of the files its items link - in
    // place of this view's earlier registrations, which are withdrawn first
    // (also when the administrator's "DisableViewBroadcast" policy stops the
    // rest).
    void mvBroadcastView();
    // The ids this view registered with the view server.
    const std::set<LONG>& moGetRegisteredViews() const { return moRegisteredViews; }

    // The top-level rows anew: one per vault of the document's vault list
    // whose root is cached, by name without regard to case, each with a
    // placeholder until its children are loaded.
    void mvAddVaultRows();

    // Makes `record`'s row the focused row and scrolls it into view (the
    // navigation's last step after a walk of a path). Nothing when the record
    // has no row (a collapsed parent).
    void mvFocusRecord(CReportRecord* record);

    // The order of the rows under one parent: item folders before items
    // (an object whose type cannot be read counts as neither), then by name
    // (ordinal); the vaults keep the order they were added in.
    static int mlCompareRows(const CXTPReportRow** left, const CXTPReportRow** right);

    // The control's settings (one tree column, single selection, editable,
    // no header, the row icons); then the first update.
    void OnInitialUpdate() override;
    // A GUI update object is applied to the tree; the first update without
    // one lists the vaults.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

protected:
    // The rows the tree shows under a loaded node: item folders and items.
    CReportRecord* mpoMakeChildRecord(CReportRecord* parent, RefPtr<CTreeNode> node) override;
    void mvOnSelectionChanged() override;
    bool mbHandlesExpand() const override { return mbExpandHandling; }

    afx_msg void OnDestroy();
    afx_msg void OnRowExpanded(NMHDR* pNMHDR, LRESULT* pResult);
    // A click on the selected row: a vault row attaches its vault, a row
    // whose children are not in the cache loads them (the row stays
    // closed), then the selection is announced again.
    afx_msg void OnRowClicked(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnFolderNameEdited(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnItemNameEdited(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRemoveRow(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // Whether `hr` is E_ITEM_NO_ITEM_GEN_DEFINED, which is shown once per
    // vault and document (the document's flag for the node's vault).
    bool mbTellOncePerVault(HRESULT hr, const RefPtr<CTreeNode>& node);
    // mhLoadChildRows; E_ITEM_NO_ITEM_GEN_DEFINED told once per vault and
    // then counted as done (S_FALSE).
    HRESULT mhLoadRowChildren(CReportRecord* record);
    // The record of the folder the action pane shows, from the tree's
    // records (null when the pane shows none or the tree has no row for it).
    CReportRecord* mpoShownFolderRecord() const;
    // After an item was chosen here: the pane's row of that item (else its
    // first row) becomes its one selected, focused row, and the pane
    // reacts to it (preview, command bars). Nothing when the pane is empty.
    void mvSelectPaneRowOf(ActionPaneUpdateLink& pane, const RefPtr<CTreeNode>& node);
    void mvUnregisterViews();

    CXTPReportColumn* mpoNameColumn = nullptr;  // owned by the control
    HIMAGELIST mhImages = nullptr;
    bool mbInitialised = false;
    bool mbVaultsListed = false;
    bool mbExpandHandling = true;
    // The view-server registrations this view made.
    std::set<LONG> moRegisteredViews;
    // The row whose selection a press announced with its contents loaded,
    // and that press (the control's count): its release then shows the same
    // and builds the pane no second time.
    ui::ReportRecordRef moPressShownRecord;
    unsigned long mlPressShown = 0;
};
