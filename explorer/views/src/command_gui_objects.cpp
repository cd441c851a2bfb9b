#include "explorer/views/command_gui_objects.h"

#include "explorer/views/fake_record.h"
#include "explorer/views/placeholder_record.h"

#include "explorer/document/report_record.h"

#include "explorer/data/cache.h"
#include "explorer/data/tree_node.h"

#include "ui/message_queue.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "ui/window_messages.h"

#include <vector>

using namespace BellquistLib;

IMPLEMENT_DYNAMIC(CCommandGUIObject, CObject)
IMPLEMENT_DYNAMIC(CGUIIFVSelChange, CCommandGUIObject)
IMPLEMENT_DYNAMIC(CGUINewItem, CCommandGUIObject)
IMPLEMENT_DYNAMIC(CGUIRename, CCommandGUIObject)
IMPLEMENT_DYNAMIC(CGUITriggerRenameComplete, CCommandGUIObject)
IMPLEMENT_DYNAMIC(CGUIExpand, CCommandGUIObject)
IMPLEMENT_DYNAMIC(CGUILogout, CCommandGUIObject)
IMPLEMENT_DYNAMIC(CGUIAPVSelectItems, CCommandGUIObject)

namespace {

CCacheObjInner* InnerOf(const CReportRecord* record) {
    return record && record->moNode && record->moNode->moCacheObj ? record->moNode->moCacheObj->moInner.get() : nullptr;
}

LONG TypeOf(const CReportRecord* record) {
    const CCacheObjInner* inner = InnerOf(record);
    return inner ? inner->meType : -1;
}

bool IsFolderType(LONG type) {
    return type == ItmObjectType_Root_ItemFolder || type == ItmObjectType_Vault || type == ItmObjectType_ItemFolder;
}

CXTPReportRow* RowOf(CXTPReportControl* control, const CXTPReportRecord* record) {
    return control && record && control->GetRows() ? control->GetRows()->Find(record) : nullptr;
}

// Selects the record's row as a click does (the view reacts to its new
// selection: the folder view's makes the action pane list the row's folder
// with the row focused), shows it and starts editing its name with the
// whole text selected; false when it has no row or cannot be edited.
bool SelectAndEdit(CXTPReportControl* control, CXTPReportRow* row, CXTPReportColumn* nameColumn) {
    if (!control || !row) return false;
    control->SetFocusedRow(row, FALSE);
    control->EnsureVisible(row);
    if (!control->EditItem(row, nameColumn)) return false;
    if (CWnd* edit = control->GetInplaceEdit()) SendMessageW(edit->m_hWnd, EM_SETSEL, 0, -1);
    return true;
}

void EnsureSelectionVisible(CXTPReportControl* control) {
    CXTPReportSelectedRows* selected = control->GetSelectedRows();
    if (selected && selected->GetCount() > 0) control->EnsureVisible(selected->GetAt(0));
}

// The node of `folder` as the view that holds `record` knows it: the node of
// the row of `folder` above the record, else a node of its own.
RefPtr<CTreeNode> FolderNodeAbove(CReportRecord* record, const RefPtr<CCacheObj>& folder) {
    for (CXTPReportRecord* above = record->GetParentRecord(); above; above = above->GetParentRecord()) {
        auto* row = DYNAMIC_DOWNCAST(CReportRecord, above);
        if (row && row->moNode && row->moNode->moCacheObj.get() == folder.get()) return row->moNode;
    }
    return RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>(folder)));
}

bool SelectedRowHoldsItem(CXTPReportControl* control) {
    CXTPReportSelectedRows* selected = control->GetSelectedRows();
    if (!selected || selected->GetCount() == 0) return false;
    auto* record = DYNAMIC_DOWNCAST(CReportRecord, selected->GetAt(0)->GetRecord());
    return TypeOf(record) == ItmObjectType_Item;
}

}  // namespace

bool gbIsActionPaneRow(LONG type, bool hideFiles) {
    if (type == ItmObjectType_Item) return true;
    if (type == ItmObjectType_File || type == ItmObjectType_BOM) return !hideFiles;
    return false;
}

bool CCommandGUIObject::mbApplyToActionPane(ActionPaneUpdateLink&) { return true; }
bool CCommandGUIObject::mbApplyToItemFolderView(ItemFolderUpdateLink&) { return true; }

CCommandGUIObject* gpoAsCommandGUIObject(CObject* hint) { return DYNAMIC_DOWNCAST(CCommandGUIObject, hint); }

// ---- CGUIIFVSelChange -----------------------------------------------------

bool CGUIIFVSelChange::mbApplyToActionPane(ActionPaneUpdateLink& pane) {
    CXTPReportControl* control = pane.mpoGetReportControl();
    if (!control || !mpoCache || !InnerOf(mpoRecord)) return false;
    RefPtr<CCacheObj> folder = mpoRecord->moNode->moCacheObj;
    RefPtr<CTreeNode> folderNode = mpoRecord->moNode;
    bool showsItem = false;
    if (!IsFolderType(TypeOf(mpoRecord))) {
        RefPtr<CCacheObj> parent;
        if (!mpoCache->mbGetParentFolder(folder, parent) || !parent) return false;
        folder = parent;
        folderNode = FolderNodeAbove(mpoRecord, folder);
        showsItem = true;
    }
    const LONG folderType = folder->moInner ? folder->moInner->meType : -1;
    pane.mvSetShown(IsFolderType(folderType) ? folder->moInner->mlID : 0, mpoCache->GetFolderPath(folder), showsItem);
    control->BeginUpdate();
    control->ResetContent(FALSE);
    const bool built = pane.mbBuildRows(folderNode);
    control->Populate();
    control->EndUpdate();
    // A folder shown anew starts without a selection; an item's folder keeps
    // the rows chosen in it.
    if (!showsItem) control->GetSelectedRows()->Clear();
    pane.mvOnSelectionChanged();
    return built;
}

bool CGUIIFVSelChange::mbApplyToItemFolderView(ItemFolderUpdateLink& view) {
    if (mbSelect && mpoRecord) view.mvAlignSelection(mpoRecord);
    return true;
}

// ---- CGUIIFVSelChangeHelper -----------------------------------------------

bool CGUIIFVSelChangeHelper::mbForwardToActionPane(ActionPaneUpdateLink& pane) {
    return moHeld ? moHeld->mbApplyToActionPane(pane) : true;
}

bool CGUIIFVSelChangeHelper::mbForwardToItemFolderView(ItemFolderUpdateLink& view) {
    return moHeld ? moHeld->mbApplyToItemFolderView(view) : true;
}

bool CGUIIFVSelChangeHelper::mbSelectRecord(ItemFolderUpdateLink& view, CReportRecord* record) {
    moHeld.reset();
    bool selected = false;
    CXTPReportControl* control = view.mpoGetReportControl();
    if (CXTPReportRow* row = RowOf(control, record)) {
        control->GetSelectedRows()->Select(row);
        control->SetFocusedRow(row, TRUE);
        selected = true;
    }
    moHeld = std::make_unique<CGUIIFVSelChange>(mpoCache, record, true);
    return selected;
}

// ---- CGUINewItem ----------------------------------------------------------

bool CGUINewItem::mbApplyToItemFolderView(ItemFolderUpdateLink& view) {
    CXTPReportControl* control = view.mpoGetReportControl();
    // Only the view that shows the parent row makes the new row: another
    // folder view of the document would put a second row under it.
    const bool showsParent = !mpoParent || mpoParent->GetControl() == control;
    if (control && moObject && showsParent) {
        CReportRecord* record =
            view.mpoAddNodeRecord(mpoParent, RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>(moObject))));
        control->Populate();
        control->RedrawControl();
        EnsureSelectionVisible(control);
        const bool edited = record && SelectAndEdit(control, RowOf(control, record), view.mpoGetNameColumn());
        if (!edited && record && SelectedRowHoldsItem(control)) moHelper.mbSelectRecord(view, record);
        mbDone = true;
    }
    return moHelper.mbForwardToItemFolderView(view);
}

bool CGUINewItem::mbApplyToActionPane(ActionPaneUpdateLink& pane) {
    moHelper.mbForwardToActionPane(pane);
    CXTPReportControl* control = pane.mpoGetReportControl();
    if (!control || !moObject) return true;
    CXTPReportRow* row = nullptr;
    if (!mbDone) {
        CReportRecord* record = pane.mpoAddNodeRow(RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>(moObject))));
        control->Populate();
        row = RowOf(control, record);
    } else {
        row = control->GetFocusedRow();
    }
    control->RedrawControl();
    SelectAndEdit(control, row, pane.mpoGetNameColumn());
    return true;
}

// ---- CGUIRename, CGUITriggerRenameComplete --------------------------------

bool CGUIRename::mbApplyToItemFolderView(ItemFolderUpdateLink& view) {
    // The row to show again (the folder of an item renamed in the action
    // pane): selected here, and the pane lists its folder anew.
    if (mpoReselect) moHelper.mbSelectRecord(view, mpoReselect);
    moHelper.mbForwardToItemFolderView(view);
    if (CXTPReportControl* control = view.mpoGetReportControl()) {
        control->RedrawControl();
        EnsureSelectionVisible(control);
    }
    return true;
}

bool CGUIRename::mbApplyToActionPane(ActionPaneUpdateLink& pane) {
    moHelper.mbForwardToActionPane(pane);
    CXTPReportControl* control = pane.mpoGetReportControl();
    if (!control) return true;
    control->RedrawControl();
    pane.mvOnSelectionChanged();
    control->RedrawControl();
    EnsureSelectionVisible(control);
    return true;
}

// An edit in progress is committed before a new row opens its own editor:
// opening one on the focused row here would rename it on the way.
bool CGUITriggerRenameComplete::mbApplyToItemFolderView(ItemFolderUpdateLink& view) {
    if (CXTPReportControl* control = view.mpoGetReportControl())
        if (control->IsEditMode()) control->EndEditItem(TRUE);
    return true;
}

bool CGUITriggerRenameComplete::mbApplyToActionPane(ActionPaneUpdateLink& pane) {
    if (CXTPReportControl* control = pane.mpoGetReportControl())
        if (control->IsEditMode()) control->EndEditItem(TRUE);
    return true;
}

// ---- CGUIExpand -----------------------------------------------------------

bool CGUIExpand::mbApplyToItemFolderView(ItemFolderUpdateLink& view) {
    CXTPReportControl* control = view.mpoGetReportControl();
    if (!control || !mpoRecord || mpoRecord->mlKind != kRecordKindFolderTree) return true;
    bool result = true;
    if (IsFolderType(TypeOf(mpoRecord))) {
        if (mpoRecord->IsExpanded() && (gbHasPlaceholderChild(mpoRecord) || !mpoRecord->HasChildren())) {
            // The children were never loaded: build them from the folder's
            // links, in link order, from what the cache holds.
            CXTPReportSelectedRows* selected = control->GetSelectedRows();
            CXTPReportRecord* wasSelected =
                selected && selected->GetCount() > 0 ? selected->GetAt(0)->GetRecord() : nullptr;
            control->BeginUpdate();
            CXTPReportRecords* children = mpoRecord->GetChilds();
            if (children->GetCount() == 1) {
                auto* only = DYNAMIC_DOWNCAST(CReportRecord, children->GetAt(0));
                if (only && only->mlKind >= kRecordKindUnloadedChildren && only->mlKind <= kRecordKindItemChildren)
                    children->RemoveAt(0);
            }
            std::vector<CacheObjKey> keys;
            CCacheObjInner* inner = InnerOf(mpoRecord);
            CCache* cache = inner->mpoCache;
            const HRESULT hr = GetChildKeys(RefPtr<CCacheObjInner>(inner), keys);
            if (FAILED(hr) || !cache) {
                result = false;
            } else {
                for (const CacheObjKey& key : keys) {
                    RefPtr<CCacheObj> child;
                    if (cache->mbFindObject(key, child))
                        view.mpoAddNodeRecord(mpoRecord, RefPtr<CTreeNode>(new CTreeNode(std::move(child))));
                }
            }
            control->Populate();
            control->EndUpdate();
            moHelper.mbSelectRecord(view, DYNAMIC_DOWNCAST(CReportRecord, wasSelected));
        } else if (CXTPReportRow* row = RowOf(control, mpoRecord)) {
            // The view's own expand handling would load again what is loaded.
            view.mvSetExpandHandling(false);
            row->SetExpanded(TRUE);
            view.mvSetExpandHandling(true);
        }
    }
    view.mvAlignSelection(mpoRecord);
    return result;
}

bool CGUIExpand::mbApplyToActionPane(ActionPaneUpdateLink& pane) {
    if (!mpoRecord || mpoRecord->mlKind != kRecordKindActionPane) return true;
    if (CXTPReportRow* row = RowOf(pane.mpoGetReportControl(), mpoRecord)) row->SetExpanded(TRUE);
    return true;
}

// ---- CGUILogout -----------------------------------------------------------

bool CGUILogout::mbApplyToItemFolderView(ItemFolderUpdateLink& view) {
    CXTPReportControl* control = view.mpoGetReportControl();
    if (!control || !mpoVaultRecord) return true;
    control->BeginUpdate();
    mpoVaultRecord->GetChilds()->RemoveAll();
    // One placeholder, so that the vault can be opened again.
    mpoVaultRecord->GetChilds()->Add(new CFakeRecord(kRecordKindUnloadedChildren));
    mpoVaultRecord->SetExpanded(FALSE);
    control->Populate();
    control->EndUpdate();
    return true;
}

bool CGUILogout::mbApplyToActionPane(ActionPaneUpdateLink& pane) {
    CXTPReportControl* control = pane.mpoGetReportControl();
    const CCacheObjInner* vault = InnerOf(mpoVaultRecord);
    if (!control || !vault || control->GetRecords()->GetCount() == 0) return true;
    const CCacheObjInner* shown = InnerOf(DYNAMIC_DOWNCAST(CReportRecord, control->GetRecords()->GetAt(0)));
    if (!shown || shown->mpoCache != vault->mpoCache) return true;
    pane.mvSetShown(0, CString(), false);
    pane.mvReset();
    control->ResetContent();
    return true;
}

// ---- CGUIAPVSelectItems ---------------------------------------------------

bool CGUIAPVSelectItems::mbApplyToActionPane(ActionPaneUpdateLink& pane) {
    CXTPReportControl* control = pane.mpoGetReportControl();
    if (!control || !control->GetRows()) return false;
    CXTPReportSelectedRows* selected = control->GetSelectedRows();
    selected->Clear();
    CXTPReportRows* rows = control->GetRows();
    CXTPReportRow* last = nullptr;
    for (int index = 0; index < rows->GetCount(); ++index) {
        CXTPReportRow* row = rows->GetAt(index);
        const CCacheObjInner* inner = InnerOf(DYNAMIC_DOWNCAST(CReportRecord, row->GetRecord()));
        if (!inner || inner->meType != ItmObjectType_Item || !moIds.count(inner->mlID)) continue;
        selected->Add(row);
        if (!last) control->EnsureVisible(row);
        last = row;
    }
    if (last) control->SetFocusedRow(last, TRUE);
    pane.mvOnSelectionChanged();
    return true;
}
