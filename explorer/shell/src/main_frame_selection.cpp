// The frame's selection of rows for the navigation of a command line and
// after commands: the vault's row in the item-folder view, a path walked to
// there, and given items of a folder - the folder's row walked to, the
// items' rows then selected by the action pane, which lists that folder.
#include "folder_view_path.h"
#include "main_frame.h"

#include "explorer/panes/action_pane_view.h"

#include "explorer/views/command_gui_objects.h"
#include "explorer/views/item_folder_view.h"
#include "explorer/views/placeholder_record.h"

#include "explorer/data/cache_obj.h"
#include "explorer/data/tree_node.h"
#include "explorer/data/vault_node.h"
#include "explorer/document/halvaran_doc.h"
#include "explorer/document/report_record.h"

#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_record.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_selected_rows.h"

namespace {

// The walk's modes (MasterViewLink::mhSelectPath): the rows opened on the
// way down (their children loaded), the deepest row found answered when a
// name is missing, and a level that lacks a name asked anew once from the
// item server - a folder or item may be younger than the rows.
constexpr UINT kExpandOnTheWay = 1;
constexpr UINT kDeepestOnFailure = 2;
constexpr UINT kRefreshOnce = 4;
constexpr UINT kNavigationWalk = kExpandOnTheWay | kDeepestOnFailure | kRefreshOnce;

// The vault's row among the folder view's top-level rows; null when the
// view shows none for it.
CReportRecord* VaultRowOf(CItemFolderView* view, const CVaultNode& vault) {
    CXTPReportControl* tree = view ? view->mpoGetReportControl() : nullptr;
    if (!tree || !vault.moTreeNode) return nullptr;
    CXTPReportRecords* records = tree->GetRecords();
    for (int index = 0; index < records->GetCount(); ++index) {
        auto* record = DYNAMIC_DOWNCAST(CReportRecord, records->GetAt(index));
        // The view's vault rows hold the vault node's own tree node.
        if (record && record->moNode == vault.moTreeNode) return record;
    }
    return nullptr;
}

}  // namespace

CItemFolderView* CMainFrame::mpoNavigationFolderView() {
    return dynamic_cast<CItemFolderView*>(mpoGetItemFolderView());
}

CString CMainFrame::moFolderViewRowPath(const std::u16string& path) {
    RefPtr<CVaultManager> vaults = mpoGetVaultManager();
    return CString((vaults ? goFolderViewRowPath(*vaults, path) : path).c_str());
}

bool CMainFrame::mbHasVaultRow(CVaultNode& vault) { return VaultRowOf(mpoNavigationFolderView(), vault) != nullptr; }

bool CMainFrame::mbVaultRowChildrenLoaded(CVaultNode& vault) {
    // Loaded for this view: the row's placeholder replaced by the rows of
    // the vault's folders (another frame may have loaded them into the
    // shared cache already).
    CReportRecord* row = VaultRowOf(mpoNavigationFolderView(), vault);
    return row && !gbHasPlaceholderChild(row);
}

HRESULT CMainFrame::mhLoadVaultRowChildren(CVaultNode& vault) {
    CItemFolderView* view = mpoNavigationFolderView();
    CReportRecord* row = VaultRowOf(view, vault);
    return row ? view->mhLoadChildRows(row) : E_POINTER;
}

void CMainFrame::mvFocusVaultRow(CVaultNode& vault) {
    CItemFolderView* view = mpoNavigationFolderView();
    if (CReportRecord* row = VaultRowOf(view, vault)) view->mvFocusRecord(row);
}

void CMainFrame::mvSelectPathAndFocusRow(const std::u16string& path) {
    CItemFolderView* view = mpoNavigationFolderView();
    if (!view) return;
    CReportRecord* record = nullptr;
    if (SUCCEEDED(view->mhSelectPath(moFolderViewRowPath(path), &record, kNavigationWalk)) && record)
        view->mvFocusRecord(record);
}

void CMainFrame::mvFocusActionPaneFirstRow() {
    if (auto* pane = dynamic_cast<CActionPaneView*>(mpoGetActionPaneView())) pane->mvFocusFirstRow();
}

void CMainFrame::mvSelectItems(const std::u16string& path, const std::set<LONG>& ids) {
    CItemFolderView* view = mpoNavigationFolderView();
    CXTPReportControl* tree = view ? view->mpoGetReportControl() : nullptr;
    CHalvaranDoc* document = view ? view->mpoGetDocument() : nullptr;
    if (!tree || !document) return;
    CReportRecord* folder = nullptr;
    // Only the folder itself: the items of the deepest folder found on the
    // way are not the ones asked for.
    if (view->mhSelectPath(moFolderViewRowPath(path), &folder, kNavigationWalk) != S_OK || !folder) return;
    // The folder listed anew: the items may have been made after it was
    // last listed (New Item selects the items it made). The record is held
    // across the listing, which may rebuild rows.
    const ui::ReportRecordRef held = folder;
    const RefPtr<CTreeNode> node = folder->moNode;
    const CCacheObjInner* inner = node && node->moCacheObj ? node->moCacheObj->moInner.get() : nullptr;
    if (inner && inner->mpoCache) document->mhEnumItemFolder(inner->mpoCache->moViewID, node);
    if (!held.In(tree)) return;
    // Its row selected anew makes the action pane list it - anew when it was
    // selected already.
    tree->GetSelectedRows()->Clear();
    view->mvFocusRecord(folder);
    mhRefreshSelection(true);
    // The pane selects the items' rows, the last one focused.
    CGUIAPVSelectItems hint(ids);
    document->UpdateAllViews(nullptr, 0, &hint);
}
