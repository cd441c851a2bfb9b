// CItemFolderView: the tree of the "Folders" pane - one row per listed
// vault, under it the vault's item folders and items, under an item the
// items it links. Rows load lazily: a row shows a placeholder until it is
// first opened; then its children are loaded once through the document
// (which attaches the vault at its first touch) and shown in one update.
// Selecting a row makes its vault the document's current one, tells the
// document's other views (the action pane lists the folder) and the frame
// (its command bars).
//
// The run-time class name "CItemFolderView" is how the folder pane finds
// this class. GUI thread only.
#pragma once

#include "explorer/views/gui_update_links.h"
#include "explorer/views/master_view.h"

#include "explorer/document/view_roles.h"

class CXTPReportColumn;

class CItemFolderView : public CMasterView, public ItemFolderViewRole, public ItemFolderUpdateLink {
    DECLARE_DYNCREATE(CItemFolderView)
public:
    CItemFolderView();
    ~CItemFolderView() override;

    // MasterViewLink, CommandViewLink, ItemFolderUpdateLink.
    CXTPReportControl* mpoGetReportControl() const override { return CMasterView::mpoGetReportControl(); }
    // ItemFolderUpdateLink.
    CXTPReportColumn* mpoGetNameColumn() const override { return mpoNameColumn; }
    void mvAlignSelection(CReportRecord* record) override;
    // A record of `node` (CItemFolderReportRecord); an item's gets the
    // placeholder its link manager asks for.
    CReportRecord* mpoAddNodeRecord(CReportRecord* parent, RefPtr<CTreeNode> node) override;
    void mvSetExpandHandling(bool on) override { mbExpandHandling = on; }

    // The top-level rows anew: one per vault of the document's vault list
    // whose root is cached, by name without regard to case, each with a
    // placeholder until its children are loaded.
    void mvAddVaultRows();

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
    DECLARE_MESSAGE_MAP()

private:
    CXTPReportColumn* mpoNameColumn = nullptr;  // owned by the control
    HIMAGELIST mhImages = nullptr;
    bool mbInitialised = false;
    bool mbVaultsListed = false;
    bool mbExpandHandling = true;
    // Set while the view aligns its own selection (no new announcement).
    bool mbAligning = false;
};
