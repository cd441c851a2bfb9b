// The frame's selection of given items in a folder (after a command made
// them): the folder's row in the item-folder view, then the items' rows in
// the action pane, which lists that folder.
#include "main_frame.h"

#include "explorer/views/action_pane_refresh_link.h"

#include "explorer/interaction/master_view_link.h"

#include "explorer/data/cache_obj.h"
#include "explorer/data/vault_manager.h"
#include "explorer/data/vault_node.h"
#include "explorer/data/tree_node.h"
#include "explorer/document/halvaran_doc.h"
#include "explorer/document/report_record.h"

#include "bellquist/enums.h"
#include "winapi/text.h"
#include "ui/framework/view.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"

namespace {

// The walk's modes (MasterViewLink::mhSelectPath): the rows opened on the
// way down, and a level that lacks a name asked anew once - the items are
// younger than the rows.
constexpr UINT kExpandOnTheWay = 1;
constexpr UINT kRefreshOnce = 4;

// The path of the folder view's rows ("\<vault row>\<items>\A\B") for a
// folder's path in a vault's view folder ("<view folder>\<items>\A\B\", the
// item server's path of the folder; "<items>" may be missing); a path in no
// vault's view folder is taken as it is.
std::u16string RowPathOf(CHalvaranDoc* document, const std::u16string& path) {
    if (!document || !document->moVaultManager) return path;
    for (const auto& [viewId, vault] : document->moVaultManager->Vaults()) {
        const std::u16string& root = vault ? vault->moRootPath : std::u16string();
        if (root.empty() || path.size() < root.size() ||
            !winapi::EqualsIgnoreCase(std::u16string_view(path).substr(0, root.size()), root))
            continue;
        std::u16string rest = path.substr(root.size());
        while (!rest.empty() && rest.back() == u'\\') rest.pop_back();
        while (!rest.empty() && rest.front() == u'\\') rest.erase(0, 1);
        constexpr std::u16string_view kItems = u"<items>";
        const bool marked = rest.size() >= kItems.size() &&
                            winapi::EqualsIgnoreCase(std::u16string_view(rest).substr(0, kItems.size()), kItems) &&
                            (rest.size() == kItems.size() || rest[kItems.size()] == u'\\');
        if (!marked) rest = std::u16string(kItems) + (rest.empty() ? u"" : u"\\") + rest;
        const std::u16string& name = vault->moTreeNode && vault->moTreeNode->moCacheObj
                                         ? vault->moTreeNode->moCacheObj->moInner->moName
                                         : vault->moName;
        // The walk takes the vault row's name from after the "\\" before
        // "<items>".
        return u"\\" + name + u"\\" + rest;
    }
    return path;
}

bool IsOneOf(CXTPReportRow* row, const std::set<LONG>& ids) {
    auto* record = row ? DYNAMIC_DOWNCAST(CReportRecord, row->GetRecord()) : nullptr;
    const CCacheObjInner* inner =
        record && record->moNode && record->moNode->moCacheObj ? record->moNode->moCacheObj->moInner.get() : nullptr;
    return inner && inner->meType == BellquistLib::ItmObjectType_Item && ids.count(inner->mlID) != 0;
}

}  // namespace

void CMainFrame::mvSelectItems(const std::u16string& path, const std::set<LONG>& ids) {
    auto* folderView = dynamic_cast<MasterViewLink*>(mpoGetItemFolderView());
    CXTPReportControl* tree = folderView ? folderView->mpoGetReportControl() : nullptr;
    if (!tree) return;
    CReportRecord* folder = nullptr;
    const std::u16string rowPath = RowPathOf(folderView->mpoGetDocument(), path);
    if (FAILED(folderView->mhSelectPath(CString(rowPath.c_str()), &folder, kExpandOnTheWay | kRefreshOnce)) || !folder)
        return;
    // The folder listed anew: the items were made after it was last listed.
    CHalvaranDoc* document = folderView->mpoGetDocument();
    const CCacheObjInner* inner =
        folder->moNode && folder->moNode->moCacheObj ? folder->moNode->moCacheObj->moInner.get() : nullptr;
    if (document && inner && inner->mpoCache) document->mhEnumItemFolder(inner->mpoCache->moViewID, folder->moNode);
    // Selecting the folder's row makes the action pane list the folder -
    // anew when it was selected already.
    CXTPReportRow* folderRow = tree->GetRows()->Find(folder);
    if (!folderRow) return;
    tree->GetSelectedRows()->Clear();
    tree->SetFocusedRow(folderRow, FALSE);

    auto* actionPane = dynamic_cast<ActionPaneRefreshLink*>(mpoGetActionPaneView());
    CXTPReportControl* pane = actionPane ? actionPane->mpoGetReportControl() : nullptr;
    if (!pane) return;
    CXTPReportSelectedRows* selected = pane->GetSelectedRows();
    selected->Clear();
    CXTPReportRow* first = nullptr;
    CXTPReportRows* rows = pane->GetRows();
    for (int index = 0; index < rows->GetCount(); ++index) {
        CXTPReportRow* row = rows->GetAt(index);
        if (!IsOneOf(row, ids)) continue;
        if (!first) {
            first = row;
            pane->SetFocusedRow(row, FALSE);
        } else {
            selected->Add(row);
        }
    }
    // The command bars and the preview follow the new selection.
    actionPane->mvOnSelectionChanged(true, true);
    if (first) mvFocus(kFocusActionPane);
}
