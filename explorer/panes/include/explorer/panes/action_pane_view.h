// CActionPaneView: the right-hand report of a main frame, above the card
// preview. It lists the items, files and BOMs of the folder chosen in the
// "Folders" pane, one row each with eight columns; an item row opens to the
// objects the item links. Its selection drives the frame's command bars and
// the card preview (CPreviewManager); the user's column layout is kept
// between runs (ActionPaneColumnStates.dat).
//
// The run-time class name "CActionPaneView" is how the items-and-preview
// frame makes it. GUI thread only.
#pragma once

#include "explorer/panes/action_pane_frame_link.h"
#include "explorer/panes/preview_manager.h"

#include "explorer/views/action_pane_link.h"
#include "explorer/views/action_pane_refresh_link.h"
#include "explorer/views/gui_update_links.h"
#include "explorer/views/icon_cache.h"
#include "explorer/views/master_view.h"

#include "explorer/commands/action_pane_command_link.h"
#include "explorer/document/view_roles.h"
#include "explorer/support/refresh_on_expand.h"

#include "com/cstring.h"

#include <vector>

class BomViewCallbackImpl;
class CXTPReportColumn;

// The columns of the pane, by id.
enum ActionPaneColumn : int {
    kPaneColumnItemId = 0,
    kPaneColumnName = 1,
    kPaneColumnVersion = 2,
    kPaneColumnState = 3,
    kPaneColumnCheckedOutBy = 4,
    kPaneColumnFile = 5,
    kPaneColumnConfiguration = 6,
    kPaneColumnFoundIn = 7,
    kPaneColumnCount = 8,
};

// One step of walking `path` to a row (Walks with CMasterView's path
// selection): whether the part of `path` from `start` begins with
// `folderPath`, the folder the pane shows. `prefixed`: `path` holds the
// root folder's 8 characters "\<items>" after its vault part, which
// `folderPath` lacks. On a match, `start` is moved past the folder (and its
// backslash), `end` to the end of the next name (with `last` set when no
// backslash follows).
bool gbAdjustSelectPath(const CString& folderPath, const CString& path, int& start, int& end, bool& last,
                        bool prefixed);

class CActionPaneView : public CMasterView,
                        public ActionPaneViewRole,
                        public ActionPaneLink,
                        public ActionPaneUpdateLink,
                        public ActionPaneRefreshLink,
                        public ActionPaneCommandLink,
                        public ActionPaneFrameLink,
                        public PreviewRecordPaths {
    DECLARE_DYNCREATE(CActionPaneView)
public:
    CActionPaneView();
    ~CActionPaneView() override;

    // MasterViewLink, ActionPaneUpdateLink, ActionPaneRefreshLink.
    CXTPReportControl* mpoGetReportControl() const override { return CMasterView::mpoGetReportControl(); }
    CHalvaranDoc* mpoGetDocument() const override { return CMasterView::mpoGetDocument(); }
    bool mbIsActionPane() const override { return true; }
    RefPtr<CTreeNode> mpoGetShownNode() const override { return m_folderNode; }

    // ActionPaneLink: the icon of the node's row, also kept in its cached
    // object (an item's up-to-date icon, its refresh icon, a BOM's, a
    // file's type icon or the cut-list icon).
    int mlOnNodeRefreshed(const RefPtr<CTreeNode>& node) override;
    void mvOnNodeRefreshed(const RefPtr<CTreeNode>& node) { mlOnNodeRefreshed(node); }

    // ActionPaneUpdateLink.
    CXTPReportColumn* mpoGetNameColumn() const override;
    void mvSetShown(LONG folderId, const CString& path, bool showsItem) override;
    bool mbBuildRows(const RefPtr<CTreeNode>& folderNode) override;
    CReportRecord* mpoAddNodeRow(RefPtr<CTreeNode> node) override { return mpoAddNodeRecord(std::move(node), nullptr); }
    void mvOnSelectionChanged() override { mvOnSelectionChanged(true, true); }
    void mvReset() override;

    // ActionPaneRefreshLink.
    bool mbReplacePathPrefix(const CString& oldPrefix, const CString& newPrefix) override;
    CString moGetShownPath() const override { return m_folderPath; }
    bool mbShowsTreeItem() const override { return mbShowsItem; }
    // By the number of selected rows: none clears the preview and gives the
    // command bars the shown folder's kind; one shows it in the preview and
    // gives its kind; several show a text in the preview and kind 0. The
    // command bars only while the report control has the focus.
    void mvOnSelectionChanged(bool updateCommandBars, bool updatePreview) override;
    // A row for `node`: under `parent` when that is an item's row (an item
    // that has children gets a placeholder, so that it can be opened), else
    // at the top level.
    CReportRecord* mpoAddNodeRecord(RefPtr<CTreeNode> node, CReportRecord* parent) override;

    // ActionPaneCommandLink.
    bool mbPreviewHoldsCheckIn() const override;
    void mvForgetShownBom() override;

    // ActionPaneFrameLink.
    void mvSetPreviewFrame(PreviewFrame* previewFrame) override;
    void mvSetBomViewCallback(BomViewCallbackImpl* callback) override;

    // PreviewRecordPaths: the shown folder's path, a backslash, then the
    // row's path below the folder (its ancestors' names and its own).
    CString moGetRecordPath(CString& path, CReportRecord* record) override;

    // MasterViewControlLink: the user opened an item row.
    void mvReplacePlaceholder(CReportRecord* record, CReportRecord* placeholder) override;
    // Shows an action-pane row in the card preview.
    void mvSelectRecord(CReportRecord* record) override;
    void mvPostCommandBarUpdate() override;

    // Rows for cached objects under `parent`: items always, files and BOMs
    // with `withFiles`; then the control is populated.
    void mvAddItemRecords(const std::vector<RefPtr<CCacheObj>>& objects, CReportRecord* parent, bool withFiles);
    // Asks the record to rebuild its cells from its node.
    void mvRecordHook2(CReportRecord* record);
    // Focuses the first row and tells the parent it was clicked.
    void mvFocusFirstRow();
    // The command bars for the selection (not the preview).
    void mvUpdateCommandBar() { mvOnSelectionChanged(true, false); }
    // gbAdjustSelectPath with the shown folder.
    bool mbAdjustSelectPath(const CString& path, int& start, int& end, bool& last, bool prefixed) override {
        return gbAdjustSelectPath(m_folderPath, path, start, end, last, prefixed);
    }
    static bool mbRefreshOnExpand() { return gbReadRefreshOnExpand(); }

    const CString& moGetFolderPath() const { return m_folderPath; }
    CPreviewManager& moGetPreviewManager() { return moPreviewManager; }
    // The row icons' indexes in the icon cache (the refresh icon follows
    // the item's).
    int mlItemIcon() const { return itemIcon; }
    int mlBomIcon() const { return bomIcon; }
    int mlCutListIcon() const { return cutListIcon; }

    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

protected:
    CReportRecord* mpoMakeChildRecord(CReportRecord* parent, RefPtr<CTreeNode> node) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    // kItemNameEditMessage: the master view's rename of the edited row
    // (OnItemNameEdited); when it started, the tree's shown folder and this
    // row are selected again.
    afx_msg LRESULT OnItemEdited(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnMouseWheel(UINT keys, short delta, CPoint point);
    afx_msg LRESULT OnPaneCommandBarUpdate(WPARAM wParam, LPARAM lParam);
    // The user opened a row: its placeholder is replaced by its children.
    afx_msg void OnPaneRowExpanded(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void mvCreateColumns();
    void mvLoadIcons();
    void mvSaveColumnStates();

    IconCache m_iconCache;
    int itemIcon = -1;
    int itemRefreshIcon = -1;
    int cutListIcon = -1;
    int bomIcon = -1;
    CString m_folderPath;
    CPreviewManager moPreviewManager;
    RefPtr<CTreeNode> m_folderNode;
    LONG mlShownFolderId = 0;
    bool mbShowsItem = false;
    bool mbColumnsMade = false;
    PreviewFrame* mpoPreviewFrame = nullptr;        // Not owned.
    BomViewCallbackImpl* mpoBomCallback = nullptr;  // One reference held.
};
