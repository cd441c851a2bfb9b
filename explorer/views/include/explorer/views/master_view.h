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

class CReportRecord;
class CXTPReportRow;
class ItmMenuContext;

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
    // The command components live with the frame, which the views do not
    // reach yet: E_NOTIMPL, which the dispatcher shows.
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
    // the command table, Cut, Paste and Select All, and Rename and New Item
    // Folder, which start in-place editing.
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
    // no other master view on the route runs it again; any other goes on.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // The children of `record`'s node loaded once: when its only child is a
    // placeholder, the node's children are loaded through the document and
    // the placeholder is replaced by their rows (mpoMakeChildRecord), all
    // in one update. S_OK when nothing was to load; the document's failure
    // otherwise (the placeholder then stays, so a later open tries again).
    HRESULT mhLoadChildRows(CReportRecord* record);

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
    // The end of the in-place edit of an item's name (wParam the record,
    // lParam the text): 1 when a rename was started, -1 when not (no record
    // or no text).
    afx_msg LRESULT OnItemNameEdited(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    std::unique_ptr<CXTPReportControlOverride> moControl;
};
