#include "refresh_gui.h"

#include "explorer/views/action_pane_refresh_link.h"
#include "explorer/views/command_gui_objects.h"
#include "explorer/views/fake_record.h"
#include "explorer/views/gui_update_links.h"
#include "explorer/views/master_view.h"
#include "explorer/views/placeholder_record.h"

#include "explorer/document/report_record.h"

#include "explorer/data/cache.h"
#include "explorer/data/item_path_iterator.h"

#include "bellquist/enums.h"
#include "common/com_errors.h"
#include "com/ccom_ptr.h"
#include "com/com_error.h"
#include "ui/framework/document.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "winapi/text.h"

#include <string>
#include <vector>

using namespace BellquistLib;

namespace {

const CCacheObjInner* InnerOf(const CXTPReportRecord* record) {
    const auto* own = DYNAMIC_DOWNCAST(CReportRecord, const_cast<CXTPReportRecord*>(record));
    return own && own->moNode && own->moNode->moCacheObj ? own->moNode->moCacheObj->moInner.get() : nullptr;
}

bool IsShownInPane(LONG type) {
    return type == ItmObjectType_Item || type == ItmObjectType_File || type == ItmObjectType_BOM;
}

}  // namespace

RefreshGUI::RefreshGUI(CMasterView* tree, CMasterView* pane, CDocument* document)
    : mpoTree(dynamic_cast<ItemFolderUpdateLink*>(tree)),
      mpoPane(dynamic_cast<ActionPaneRefreshLink*>(pane)),
      mpoDocument(document) {
    moTreeState.isTree = true;
    moTreeState.view = mpoTree ? tree : nullptr;
    moPaneState.view = mpoPane ? pane : nullptr;
}

bool RefreshGUI::mbLocate(ViewState& view, const ItemPathIterator& record) {
    mvForgetIndex(view);
    view.located = false;
    view.current = nullptr;
    view.children = nullptr;
    view.column = nullptr;
    if (!view.view || !view.control) return false;
    // The pane walks below the folder it lists; listing none, it shows
    // nothing of the vault.
    if (!view.isTree && mpoPane->moGetShownPath().IsEmpty()) return false;
    // Neither loading nor opening a row: only what is shown is looked for.
    CReportRecord* found = nullptr;
    if (FAILED(view.view->mhSelectPath(record.moPath, &found, 0))) return false;
    // Children never loaded: nothing of them is shown to change.
    if (found && gbHasPlaceholderChild(found)) return false;
    view.view->mbGetChildRecords(found, &view.column, &view.children);
    if (!view.children) return false;
    view.current = found;
    view.located = true;
    return true;
}

LONG RefreshGUI::mbBeginObject(const ItemPathIterator& record) {
    for (ViewState* view : {&moTreeState, &moPaneState})
        view->control = view->view ? view->view->mpoGetReportControl() : nullptr;
    // Items are located in the tree too: it shows the items an item links,
    // whose rows must follow a deletion or a new link as well.
    const bool inTree = mbLocate(moTreeState, record);
    if (mpoPane && record.PreviousPath()) mpoPane->mbReplacePathPrefix(*record.PreviousPath(), record.moPath);
    const bool inPane = mbLocate(moPaneState, record);
    return inTree || inPane ? 1 : 0;
}

void RefreshGUI::mvEndObject(const ItemPathIterator& /*record*/, BYTE /*reEnabled*/) {
    for (ViewState* view : {&moTreeState, &moPaneState}) {
        mvForgetIndex(*view);
        view->located = false;
        view->current = nullptr;
        view->children = nullptr;
        view->column = nullptr;
    }
}

void RefreshGUI::mvForgetIndex(ViewState& view) {
    view.indexed = false;
    view.byName.clear();
}

CReportRecord* RefreshGUI::mpoFindChild(ViewState& view, const std::u16string& name, LONG type, LONG parentProjectId) {
    if (!view.children) return nullptr;
    if (!view.indexed) {
        view.byName.clear();
        for (int index = 0; index < view.children->GetCount(); ++index) {
            auto* row = DYNAMIC_DOWNCAST(CReportRecord, view.children->GetAt(index));
            if (const CCacheObjInner* inner = InnerOf(row)) view.byName[winapi::FoldCase(inner->moName)].push_back(row);
        }
        view.indexed = true;
    }
    auto named = view.byName.find(winapi::FoldCase(name));
    if (named == view.byName.end()) return nullptr;
    for (CReportRecord* row : named->second)
        if (CMasterView::mbIsChildRecord(row, name, type, parentProjectId)) return row;
    return nullptr;
}

CReportRecord* RefreshGUI::mpoFindChild(ViewState& view, const RefPtr<CCacheObj>& key) {
    if (!key || !key->moInner) return nullptr;
    LONG keyProject = -1;
    if (IItmObject* item = key->moInner->mpoItem) gvCheckCall(item->get_ParentProjectID(&keyProject), item);
    return mpoFindChild(view, key->moInner->moName, key->moInner->meType, keyProject);
}

void RefreshGUI::mvIndexAdded(ViewState& view, CReportRecord* record) {
    // Only a row among the located object's rows: the lookup never sees
    // another.
    const CCacheObjInner* inner = InnerOf(record);
    if (view.indexed && inner && record->GetRecords() == view.children)
        view.byName[winapi::FoldCase(inner->moName)].push_back(record);
}

void RefreshGUI::mvIndexRemoved(ViewState& view, CReportRecord* record) {
    const CCacheObjInner* inner = InnerOf(record);
    if (!view.indexed || !inner) return;
    auto named = view.byName.find(winapi::FoldCase(inner->moName));
    if (named != view.byName.end()) std::erase(named->second, record);
}

void RefreshGUI::mvBeginUpdate(ViewState& view) {
    if (view.updating || !view.control) return;
    CXTPReportSelectedRows* selected = view.control->GetSelectedRows();
    for (int index = 0; index < selected->GetCount(); ++index)
        view.saved.emplace_back(selected->GetAt(index)->GetRecord());
    // The tree puts the focus back on the nearest row that is still there:
    // the selected one, else the closest of its parents.
    if (view.isTree && selected->GetCount() == 1)
        for (CXTPReportRecord* parent = selected->GetAt(0)->GetRecord()->GetParentRecord(); parent;
             parent = parent->GetParentRecord())
            view.saved.emplace_back(parent);
    view.control->BeginUpdate();
    view.updating = true;
}

void RefreshGUI::mvEndUpdate(ViewState& view) {
    if (!view.updating) return;
    view.updating = false;
    CXTPReportControl* control = view.control;
    control->Populate();
    CXTPReportSelectedRows* selected = control->GetSelectedRows();
    if (view.isTree) {
        CXTPReportRow* first = nullptr;
        for (const ui::ReportRecordRef& saved : view.saved)
            if (saved.In(control) && (first = control->GetRows()->Find(saved)) != nullptr) break;
        // The row selected before, still selected: nothing to announce, so
        // the pane keeps its own selection. Any other row is focused as the
        // user would, and the pane follows it.
        const bool unchanged = first && selected->GetCount() == 1 && selected->GetAt(0) == first;
        if (!unchanged) {
            selected->Clear();
            if (first) control->SetFocusedRow(first, FALSE);
        }
    } else {
        selected->Clear();
        for (const ui::ReportRecordRef& saved : view.saved)
            if (saved.In(control))
                if (CXTPReportRow* row = control->GetRows()->Find(saved)) selected->Add(row);
    }
    control->EndUpdate();
    if (view.dirty && !view.reload) view.dirty = false;
    view.saved.clear();
}

HRESULT RefreshGUI::mhAddToTree(const ItemPathIterator& record) {
    if (!moTreeState.located || !mpoTree) return S_OK;
    if (record.meObjectType == ItmObjectType_File || record.meObjectType == ItmObjectType_BOM) return S_OK;
    const RefPtr<CCacheObj>& child = record.moCacheObj;
    if (!child || !child->moInner) return -1;
    // A row the view made itself (a new folder, a new item) stays the one.
    if (mpoFindChild(moTreeState, child)) return S_OK;
    mvBeginUpdate(moTreeState);
    auto* parent = static_cast<CReportRecord*>(moTreeState.current.Get());
    CReportRecord* added =
        mpoTree->mpoAddNodeRecord(parent, RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>(child))));
    if (!added) return -1;
    mvIndexAdded(moTreeState, added);
    return S_OK;
}

HRESULT RefreshGUI::mhAddToPane(const ItemPathIterator& record) {
    if (!moPaneState.located || !mpoPane || !IsShownInPane(record.meObjectType)) return S_OK;
    auto* parent = static_cast<CReportRecord*>(moPaneState.current.Get());
    // At the top level the pane lists a folder's contents; the folder of an
    // item chosen in the tree is listed only as far as that choice needs.
    if (!parent && mpoPane->mbShowsTreeItem()) return S_OK;
    const RefPtr<CCacheObj>& child = record.moCacheObj;
    if (!child || !child->moInner || !child->moInner->mpoItem) return -1;
    RefPtr<CCacheObj> link = child;
    if (parent) {
        // The occurrence of the child under the row's object.
        CCache* cache = record.mpoCache ? record.mpoCache : child->moInner->mpoCache;
        if (!cache || !parent->moNode || !cache->mbFindLink(parent->moNode->moCacheObj, child->moInner->mpoItem, link))
            return -1;
    }
    if (mpoFindChild(moPaneState, link)) return S_OK;
    if (record.mlKind != 3) {
        // Its children load when its row is opened; marked before the row is
        // made, so that the row gets its expand button.
        CComPtr<IItmLinkManager> links;
        if (SUCCEEDED(child->moInner->mpoItem->get_LinkManager(&links)) && links)
            links->SetHasUnloadedChildren(VARIANT_TRUE);
    }
    mvBeginUpdate(moPaneState);
    CReportRecord* added = mpoPane->mpoAddNodeRecord(RefPtr<CTreeNode>(new CTreeNode(std::move(link))), parent);
    if (!added) return -1;
    mvIndexAdded(moPaneState, added);
    return S_OK;
}

HRESULT RefreshGUI::mhChildAdded(const ItemPathIterator& record) {
    try {
        const HRESULT tree = mhAddToTree(record);
        const HRESULT pane = mhAddToPane(record);
        return FAILED(tree) ? tree : pane;
    } catch (const _com_error& error) {
        // An object whose folder could not be read: no row for it.
        return error.Error();
    }
}

HRESULT RefreshGUI::mhChildRemoved(const ItemPathIterator& record) {
    for (ViewState* view : {&moTreeState, &moPaneState}) {
        if (!view->located) continue;
        CReportRecord* child = nullptr;
        try {
            child =
                mpoFindChild(*view, record.moChildName.GetString(), record.mlChildType, record.mlChildParentProjectID);
        } catch (const _com_error& error) {
            return error.Error();
        }
        if (!child) continue;
        mvBeginUpdate(*view);
        mvIndexRemoved(*view, child);
        view->control->RemoveRecordEx(child);
    }
    return S_OK;
}

HRESULT RefreshGUI::mhChildrenChanged(const ItemPathIterator& /*record*/, LONG flags) {
    if (!(flags & kChildrenKnown)) {
        for (ViewState* view : {&moTreeState, &moPaneState})
            if (view->located) view->dirty = true;
        return S_OK;
    }
    // The pane's row of an item (file, BOM) gets a placeholder, so that its
    // children are loaded anew when it is opened; the row itself stays.
    auto* current = static_cast<CReportRecord*>(moPaneState.current.Get());
    const CCacheObjInner* inner = InnerOf(current);
    if (!moPaneState.located || !inner || !IsShownInPane(inner->meType)) return S_OK;
    // The rows below change wholesale: the index is made again if needed.
    mvForgetIndex(moPaneState);
    if (flags & kChildrenReplace) {
        mvBeginUpdate(moPaneState);
        while (current->HasChildren() && current->GetChilds()->GetCount() > 0)
            moPaneState.control->RemoveRecordEx(current->GetChilds()->GetAt(0));
        current->SetExpanded(FALSE);
        current->GetChilds()->Add(new CFakeRecord(kRecordKindItemChildren));
    } else if (!current->HasChildren() || current->GetChilds()->GetCount() == 0) {
        mvBeginUpdate(moPaneState);
        current->GetChilds()->Add(new CFakeRecord(kRecordKindItemChildren));
    }
    return S_OK;
}

void RefreshGUI::mvVaultReset(const WCHAR* vaultName) {
    // The logout takes the vault's rows away.
    for (ViewState* view : {&moTreeState, &moPaneState}) mvForgetIndex(*view);
    CMasterView* tree = moTreeState.view;
    if (!tree || !vaultName || !mpoDocument) return;
    CXTPReportColumn* column = nullptr;
    CXTPReportRecords* vaults = nullptr;
    if (!tree->mbGetChildRecords(nullptr, &column, &vaults)) return;
    CReportRecord* vault = tree->mpoFindRecordByName(column, vaults, vaultName);
    if (!vault) return;
    CGUILogout logout(vault);
    mpoDocument->UpdateAllViews(nullptr, 0, &logout);
}

void RefreshGUI::mvMarkAllDirty() {
    for (ViewState* view : {&moTreeState, &moPaneState}) view->dirty = view->reload = true;
}

void RefreshGUI::mvFinish() {
    mvEndUpdate(moTreeState);
    mvEndUpdate(moPaneState);
    for (ViewState* view : {&moTreeState, &moPaneState}) {
        if (!view->dirty) continue;
        CXTPReportControl* control = view->view ? view->view->mpoGetReportControl() : nullptr;
        if (control) control->RedrawControl();
        view->dirty = false;
        if (view->reload && !view->isTree && mpoPane) mpoPane->mvOnSelectionChanged(true, true);
        view->reload = false;
    }
    delete this;
}
