#include "refresh_gui.h"

#include "explorer/views/action_pane_refresh_link.h"
#include "explorer/views/command_gui_objects.h"
#include "explorer/views/fake_record.h"
#include "explorer/views/gui_update_links.h"
#include "explorer/views/placeholder_record.h"

#include "explorer/document/report_record.h"

#include "explorer/data/cache.h"
#include "explorer/data/item_path_iterator.h"

#include "bellquist/enums.h"
#include "com/ccom_ptr.h"
#include "ui/framework/document.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "winapi/text.h"

#include <string>
#include <string_view>

using namespace BellquistLib;

namespace {

const CCacheObjInner* InnerOf(const CXTPReportRecord* record) {
    const auto* own = DYNAMIC_DOWNCAST(CReportRecord, const_cast<CXTPReportRecord*>(record));
    return own && own->moNode && own->moNode->moCacheObj ? own->moNode->moCacheObj->moInner.get() : nullptr;
}

std::vector<std::u16string> SplitPath(std::u16string_view path) {
    std::vector<std::u16string> components;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = path.find(u'\\', start);
        const std::u16string_view part = path.substr(start, end == std::u16string_view::npos ? end : end - start);
        if (!part.empty()) components.emplace_back(part);
        if (end == std::u16string_view::npos) break;
        start = end + 1;
    }
    return components;
}

// The child record of `records` named `name` (without regard to case);
// placeholders have no name.
CReportRecord* ChildNamed(CXTPReportRecords* records, std::u16string_view name) {
    for (int index = 0; index < records->GetCount(); ++index) {
        const CCacheObjInner* inner = InnerOf(records->GetAt(index));
        if (inner && winapi::EqualsIgnoreCase(inner->moName, name))
            return DYNAMIC_DOWNCAST(CReportRecord, records->GetAt(index));
    }
    return nullptr;
}

bool IsShownInPane(LONG type) {
    return type == ItmObjectType_Item || type == ItmObjectType_File || type == ItmObjectType_BOM;
}

}  // namespace

RefreshGUI::RefreshGUI(ItemFolderUpdateLink* tree, ActionPaneRefreshLink* pane, CDocument* document)
    : mpoTree(tree), mpoPane(pane), mpoDocument(document) {
    moTreeState.isTree = true;
}

CReportRecord* RefreshGUI::mpoFindPathRecord(CXTPReportControl* control, CReportRecord* top,
                                             const std::vector<std::u16string>& components, size_t skip) {
    if (!control) return nullptr;
    CReportRecord* record = top;
    for (size_t index = skip; index < components.size(); ++index) {
        CXTPReportRecords* children = record ? record->GetChilds() : control->GetRecords();
        record = ChildNamed(children, components[index]);
        if (!record) return nullptr;
    }
    return record;
}

bool RefreshGUI::mbLocate(ViewState& view, const ItemPathIterator& record) {
    view.located = false;
    view.current = nullptr;
    if (!view.control) return false;
    const std::u16string path = record.moPath.GetString();
    CReportRecord* found = nullptr;
    if (view.isTree) {
        found = mpoFindPathRecord(view.control, nullptr, SplitPath(path), 0);
        if (!found) return false;
    } else {
        const std::u16string shown = mpoPane->moGetShownPath().GetString();
        if (shown.empty()) return false;
        if (!winapi::EqualsIgnoreCase(path, shown)) {
            // Below the shown folder: a row of the pane, or a row under one.
            if (path.size() <= shown.size() + 1 || path[shown.size()] != u'\\' ||
                !winapi::EqualsIgnoreCase(std::u16string_view(path).substr(0, shown.size()), shown))
                return false;
            found =
                mpoFindPathRecord(view.control, nullptr, SplitPath(std::u16string_view(path).substr(shown.size())), 0);
            if (!found) return false;
        }
    }
    // Children never loaded: nothing of them is shown to change.
    if (found && gbHasPlaceholderChild(found)) return false;
    view.current = found;
    view.located = true;
    return true;
}

CXTPReportRecords* RefreshGUI::mpoChildren(ViewState& view) const {
    CXTPReportRecord* current = view.current;
    return current ? current->GetChilds() : view.control->GetRecords();
}

LONG RefreshGUI::mbBeginObject(const ItemPathIterator& record) {
    moTreeState.control = mpoTree ? mpoTree->mpoGetReportControl() : nullptr;
    moPaneState.control = mpoPane ? mpoPane->mpoGetReportControl() : nullptr;
    // Items are located in the tree too: it shows the items an item links,
    // whose rows must follow a deletion or a new link as well.
    const bool inTree = mbLocate(moTreeState, record);
    if (mpoPane && record.PreviousPath()) mpoPane->mbReplacePathPrefix(*record.PreviousPath(), record.moPath);
    const bool inPane = mbLocate(moPaneState, record);
    return inTree || inPane ? 1 : 0;
}

void RefreshGUI::mvEndObject(const ItemPathIterator& /*record*/, BYTE /*reEnabled*/) {
    for (ViewState* view : {&moTreeState, &moPaneState}) {
        view->located = false;
        view->current = nullptr;
    }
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
    CXTPReportRecords* children = mpoChildren(moTreeState);
    for (int index = 0; index < children->GetCount(); ++index)
        if (InnerOf(children->GetAt(index)) == child->moInner.get()) return S_OK;
    mvBeginUpdate(moTreeState);
    auto* parent = static_cast<CReportRecord*>(moTreeState.current.Get());
    return mpoTree->mpoAddNodeRecord(parent, RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>(child)))) ? S_OK : -1;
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
    CXTPReportRecords* children = mpoChildren(moPaneState);
    for (int index = 0; index < children->GetCount(); ++index)
        if (InnerOf(children->GetAt(index)) == child->moInner.get()) return S_OK;
    if (record.mlKind != 3) {
        // Its children load when its row is opened; marked before the row is
        // made, so that the row gets its expand button.
        CComPtr<IItmLinkManager> links;
        if (SUCCEEDED(child->moInner->mpoItem->get_LinkManager(&links)) && links)
            links->SetHasUnloadedChildren(VARIANT_TRUE);
    }
    mvBeginUpdate(moPaneState);
    return mpoPane->mpoAddNodeRecord(RefPtr<CTreeNode>(new CTreeNode(std::move(link))), parent) ? S_OK : -1;
}

HRESULT RefreshGUI::mhChildAdded(const ItemPathIterator& record) {
    const HRESULT tree = mhAddToTree(record);
    const HRESULT pane = mhAddToPane(record);
    return FAILED(tree) ? tree : pane;
}

HRESULT RefreshGUI::mhChildRemoved(const ItemPathIterator& record) {
    for (ViewState* view : {&moTreeState, &moPaneState}) {
        if (!view->located) continue;
        CXTPReportRecords* children = mpoChildren(*view);
        for (int index = 0; index < children->GetCount(); ++index) {
            auto* child = DYNAMIC_DOWNCAST(CReportRecord, children->GetAt(index));
            const CCacheObjInner* inner = InnerOf(child);
            if (!inner || inner->meType != record.mlChildType ||
                !winapi::EqualsIgnoreCase(inner->moName, record.moChildName.GetString()))
                continue;
            const LONG parentProject = child->moNode->moCacheObj->mlGetParentProjectID();
            if (record.mlChildParentProjectID != -1 && parentProject != -1 &&
                parentProject != record.mlChildParentProjectID)
                continue;
            mvBeginUpdate(*view);
            view->control->RemoveRecordEx(child);
            break;
        }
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
    CXTPReportControl* control = mpoTree ? mpoTree->mpoGetReportControl() : nullptr;
    if (!control || !vaultName || !mpoDocument) return;
    CReportRecord* vault = ChildNamed(control->GetRecords(), vaultName);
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
        CXTPReportControl* control = view->isTree ? (mpoTree ? mpoTree->mpoGetReportControl() : nullptr)
                                                  : (mpoPane ? mpoPane->mpoGetReportControl() : nullptr);
        if (control) control->RedrawControl();
        view->dirty = false;
        if (view->reload && !view->isTree && mpoPane) mpoPane->mvOnSelectionChanged(true, true);
        view->reload = false;
    }
    delete this;
}
