#include "explorer/views/item_folder_view.h"

#include "explorer/views/action_pane_refresh_link.h"
#include "explorer/views/command_gui_objects.h"
#include "explorer/views/fake_record.h"
#include "explorer/views/gui_update_links.h"
#include "explorer/views/item_folder_item.h"
#include "explorer/views/master_view_frame_link.h"
#include "explorer/views/master_view_helper.h"
#include "explorer/views/item_folder_report_record.h"
#include "explorer/views/placeholder_record.h"

#include "refresh_gui.h"

#include "explorer/interaction/master_view_link.h"
#include "explorer/interaction/user_permissions.h"

#include "explorer/data/application_link.h"
#include "explorer/data/cache.h"
#include "explorer/data/children_loaded.h"
#include "explorer/data/command_in_progress.h"
#include "explorer/data/item_path_iterator.h"
#include "explorer/data/vault_manager.h"
#include "explorer/document/drop_path_checks.h"
#include "explorer/document/halvaran_doc.h"
#include "explorer/support/refresh_on_expand.h"
#include "explorer/support/localised_text.h"
#include "explorer/support/workflow_icons.h"

#include "explorer/support/show_hresult_error.h"

#include "common/com_errors.h"
#include "common/error_codes.h"
#include "common/policy_manager.h"

#include "bellquist/enums.h"
#include "com/ccom_ptr.h"
#include "com/com_error.h"
#include "com/owned_safearray.h"
#include "com/safearray.h"
#include "ui/framework/afx_message_box.h"
#include "ui/framework/frame_wnd.h"
#include "ui/icons.h"
#include "ui/image_list.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_notify.h"
#include "ui/toolkit/report/report_paint_manager.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "ui/message_queue.h"
#include "viewserver/interfaces.h"
#include "winapi/text.h"
#include "winapi/visible_text.h"
#include "winapi/wide_format.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

using namespace BellquistLib;

IMPLEMENT_DYNCREATE(CItemFolderView, CMasterView)

BEGIN_MESSAGE_MAP(CItemFolderView, CMasterView)
ON_WM_DESTROY()
ON_NOTIFY(XTP_NM_REPORT_ROWEXPANDED, 100, &CItemFolderView::OnRowExpanded)
ON_NOTIFY(NM_CLICK, 100, &CItemFolderView::OnRowClicked)
ON_MESSAGE(kFolderNameEditMessage, &CItemFolderView::OnFolderNameEdited)
ON_MESSAGE(kItemNameEditMessage, &CItemFolderView::OnItemNameEdited)
ON_MESSAGE(kRemoveRowMessage, &CItemFolderView::OnRemoveRow)
END_MESSAGE_MAP()

// The row a failed new folder leaves, held until the posted message removes
// it: the record stays valid whatever the message loop of the error box did
// to the rows meanwhile, and is removed only while the control still has it.
struct RemovedRowRecord {
    ui::ReportRecordRef record;
};

namespace {

// The row icons, in FolderTreeIcon order.
constexpr const WCHAR* kRowIcons[] = {u"PNG_TAVROSK", u"PNG_ITEM_FOLDER", u"PNG_ITEM", u"PNG_ITEM_REFRESH"};
constexpr int kRowIconSize = 16;
constexpr int kRowIconSizeCode = 3;

// The selected row: light blue with white text while the tree has the
// focus, amber while it does not (the action pane's colours).
constexpr COLORREF kFocusedSelectionColour = RGB(85, 170, 255);
constexpr COLORREF kUnfocusedSelectionColour = RGB(251, 200, 79);
constexpr COLORREF kFocusedSelectionTextColour = RGB(255, 255, 255);

// The kind of the frame's item-command bar for an object of `type`: 1 an
// item, 2 a vault or item folder, 0 for any other (no bar of its own).
int CommandBarKindOf(LONG type) {
    if (type == ItmObjectType_Item) return 1;
    if (type == ItmObjectType_Vault || type == ItmObjectType_ItemFolder) return 2;
    return 0;
}

// The item-folder record of `inner`'s object among `records` and their
// children, depth first; null when none.
CReportRecord* FindRecordOfObject(CXTPReportRecords* records, const CCacheObjInner* inner) {
    for (int index = 0; records && index < records->GetCount(); ++index) {
        auto* record = DYNAMIC_DOWNCAST(CReportRecord, records->GetAt(index));
        if (!record || record->mlKind != kRecordKindFolderTree) continue;
        if (record->moNode && record->moNode->moCacheObj && record->moNode->moCacheObj->moInner.get() == inner)
            return record;
        if (record->HasChildren())
            if (CReportRecord* found = FindRecordOfObject(record->GetChilds(), inner)) return found;
    }
    return nullptr;
}

const CCacheObjInner* InnerOfRecord(const CXTPReportRecord* record) {
    const auto* own = DYNAMIC_DOWNCAST(CReportRecord, const_cast<CXTPReportRecord*>(record));
    if (!own || !own->moNode || !own->moNode->moCacheObj) return nullptr;
    return own->moNode->moCacheObj->moInner.get();
}

bool IsFolderObject(LONG type) { return type == ItmObjectType_Vault || type == ItmObjectType_ItemFolder; }

// Folders first, then items, then anything else (also an unreadable type).
int RankOf(const CCacheObjInner* inner) {
    if (!inner) return 2;
    if (IsFolderObject(inner->meType)) return 0;
    if (inner->meType == ItmObjectType_Item) return 1;
    return 2;
}

// The longest local path and name the vault's file system takes, and the
// folder below the view folder that holds the item folders' tree.
constexpr size_t kMaxPath = 255;
constexpr size_t kItemsFolderLength = 7;  // "<items>"

std::u16string Trimmed(std::u16string_view text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && iswspace(text[first])) ++first;
    while (last > first && iswspace(text[last - 1])) --last;
    return std::u16string(text.substr(first, last - first));
}

CCache* CacheOf(const CReportRecord* record) {
    const CCacheObjInner* inner = InnerOfRecord(record);
    return inner ? inner->mpoCache : nullptr;
}

// The folder ids the frame shows: the action pane's folder and the parent
// folders of the files its items link. A failed read of links raises.
std::vector<LONG> ShownFolderIds(CCache& cache, const RefPtr<CCacheObj>& folder) {
    std::vector<LONG> ids{folder->moInner->mlID};
    std::vector<RefPtr<CCacheObj>> children;
    cache.mvGetChildren(*folder->moInner, children);
    for (const RefPtr<CCacheObj>& child : children) {
        if (child->moInner->meType != ItmObjectType_Item || !child->moInner->mpoItem) continue;
        CComPtr<IItmLinkManager> links;
        gvCheckCall(child->moInner->mpoItem->get_LinkManager(&links), child->moInner->mpoItem.GetInterfacePtr());
        if (!links) continue;
        SAFEARRAY* raw = nullptr;
        gvCheckCall(links->GetLinks(LinkType_All, &raw), links.GetInterfacePtr());
        com::OwnedSafeArray owned(raw);
        if (!raw) continue;
        ItmLink* records = nullptr;
        if (FAILED(SafeArrayAccessData(raw, reinterpret_cast<void**>(&records)))) continue;
        for (ULONG index = 0; index < raw->rgsabound[0].cElements; ++index) {
            if (records[index].meObjectType != ItmObjectType_File) continue;
            RefPtr<CCacheObj> file;
            if (!cache.mbFindObject(
                    CacheObjKey{records[index].meObjectType, records[index].mlObjectID, records[index].mlConfigID},
                    file))
                continue;
            const LONG project = file->mlGetParentProjectID();
            if (project != -1 && std::find(ids.begin(), ids.end(), project) == ids.end()) ids.push_back(project);
        }
        SafeArrayUnaccessData(raw);
    }
    return ids;
}

}  // namespace

CItemFolderView::CItemFolderView() = default;

CItemFolderView::~CItemFolderView() {
    if (mhImages) ImageList_Destroy(mhImages);
}

int CItemFolderView::mlCompareRows(const CXTPReportRow** left, const CXTPReportRow** right) {
    // The vaults keep the order mvAddVaultRows gave them.
    if ((*left)->GetTreeDepth() == 0 && (*right)->GetTreeDepth() == 0) return 0;
    const CCacheObjInner* a = InnerOfRecord((*left)->GetRecord());
    const CCacheObjInner* b = InnerOfRecord((*right)->GetRecord());
    const int rankA = RankOf(a);
    const int rankB = RankOf(b);
    if (rankA != rankB) return rankA < rankB ? -1 : 1;
    if (!a || !b) return 0;
    const int order = a->moName.compare(b->moName);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void CItemFolderView::OnInitialUpdate() {
    if (!mbInitialised && mpoGetReportControl()) {
        mbInitialised = true;
        CXTPReportControl* control = mpoGetReportControl();
        const std::u16string caption = goLocalisedText(3, nullptr, u"Item Folder View");
        mpoNameColumn = control->AddColumn(new CXTPReportColumn(0, caption.c_str(), 20, TRUE));
        mpoNameColumn->SetTreeColumn(TRUE);
        mpoNameColumn->SetSortable(TRUE);
        control->AllowEdit(TRUE);
        control->SetMultipleSelection(FALSE);
        control->SetTreeIndent(10);
        control->ShowHeader(FALSE);
        control->SetRowsCompareFunc(&CItemFolderView::mlCompareRows);
        CXTPReportPaintManager* paint = control->GetPaintManager();
        paint->SetColumnStyle(xtpReportColumnFlat);
        paint->m_clrHighlight = kFocusedSelectionColour;
        paint->m_clrSelectedRow = kUnfocusedSelectionColour;
        paint->m_clrHighlightText = kFocusedSelectionTextColour;
        mhImages = ImageList_Create(kRowIconSize, kRowIconSize, ILC_COLOR32 | ILC_MASK, 5, 0);
        for (const WCHAR* name : kRowIcons) {
            HICON icon = LoadWfPngIconAsPerDpi(name, kRowIconSizeCode);
            // A missing icon keeps the later ones at their indices.
            ImageList_AddIcon(mhImages, icon);
            if (icon) DestroyIcon(icon);
        }
        control->SetImageList(mhImages);
    }
    CMasterView::OnInitialUpdate();
}

void CItemFolderView::OnUpdate(CView* /*pSender*/, LPARAM /*lHint*/, CObject* pHint) {
    if (CCommandGUIObject* update = gpoAsCommandGUIObject(pHint)) {
        update->mbApplyToItemFolderView(*this);
        return;
    }
    if (!mbVaultsListed && mpoGetReportControl()) mvAddVaultRows();
}

void CItemFolderView::OnDestroy() {
    mvUnregisterViews();
    mpoNameColumn = nullptr;
    moPressShownRecord = nullptr;  // the records go with the rows
    CMasterView::OnDestroy();
}

void CItemFolderView::mvAddVaultRows() {
    CXTPReportControl* control = mpoGetReportControl();
    CHalvaranDoc* document = mpoGetDocument();
    if (!control || !document) return;
    mbVaultsListed = true;
    control->BeginUpdate();
    control->ResetContent(FALSE);
    std::vector<RefPtr<CVaultNode>> vaults;
    if (document->moVaultManager)
        for (const auto& [viewId, vault] : document->moVaultManager->Vaults())
            if (vault && vault->mpoGetCache()) vaults.push_back(vault);
    std::stable_sort(vaults.begin(), vaults.end(), [](const RefPtr<CVaultNode>& a, const RefPtr<CVaultNode>& b) {
        return std::lexicographical_compare(
            a->moName.begin(), a->moName.end(), b->moName.begin(), b->moName.end(), [](char16_t x, char16_t y) {
                auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
                return lower(x) < lower(y);
            });
    });
    for (const RefPtr<CVaultNode>& vault : vaults) {
        RefPtr<CCacheObj> root;
        if (!vault->mpoGetCache()->mbFindObject(CacheObjKey{ItmObjectType_Vault, vault->mlGetRootID(), -1}, root))
            continue;
        // The vault node keeps the tree's node of its root (its attach
        // refreshes the object in it).
        if (!vault->moTreeNode) vault->moTreeNode = RefPtr<CTreeNode>(new CTreeNode(std::move(root)));
        CReportRecord* record = mpoAddNodeRecord(nullptr, vault->moTreeNode);
        // A vault not attached yet has children all the same: they are
        // loaded when it is first opened.
        if (record && !record->HasChildren()) record->GetChilds()->Add(new CFakeRecord(kRecordKindUnloadedChildren));
    }
    control->Populate();
    control->EndUpdate();
}

CReportRecord* CItemFolderView::mpoAddNodeRecord(CReportRecord* parent, RefPtr<CTreeNode> node) {
    CXTPReportControl* control = mpoGetReportControl();
    if (!control || !node || !node->moCacheObj || !node->moCacheObj->moInner) return nullptr;
    auto* record = new CItemFolderReportRecord(std::move(node), mpoGetDocument());
    if (record->mlKind != kRecordKindFolderTree) {
        record->InternalRelease();
        return nullptr;
    }
    const CCacheObjInner* inner = record->moNode->moCacheObj->moInner.get();
    if (inner->meType == ItmObjectType_Item && inner->mpoItem && !record->HasChildren()) {
        // An item shows the items it links once they are loaded.
        CComPtr<IItmLinkManager> links;
        CFakeRecord* placeholder = nullptr;
        try {
            if (SUCCEEDED(inner->mpoItem->get_LinkManager(&links)) && links &&
                SUCCEEDED(ghMakePlaceholderRecord(record, links, false, &placeholder)) && placeholder)
                record->GetChilds()->Add(placeholder);
        } catch (const _com_error&) {
            // No placeholder: the row shows no children to open.
        }
    }
    (parent ? parent->GetChilds() : control->GetRecords())->Add(record);
    return record;
}

CReportRecord* CItemFolderView::mpoMakeChildRecord(CReportRecord* parent, RefPtr<CTreeNode> node) {
    if (!node || !node->moCacheObj || !node->moCacheObj->moInner) return nullptr;
    const LONG type = node->moCacheObj->moInner->meType;
    // Files and BOMs are the action pane's.
    if (type != ItmObjectType_ItemFolder && type != ItmObjectType_Item) return nullptr;
    return mpoAddNodeRecord(parent, std::move(node));
}

void CItemFolderView::mvOnSelectionChanged() {
    moPressShownRecord = nullptr;
    CXTPReportControl* control = mpoGetReportControl();
    CHalvaranDoc* document = mpoGetDocument();
    CXTPReportSelectedRows* selected = control ? control->GetSelectedRows() : nullptr;
    CReportRecord* record = selected && selected->GetCount() == 1
                                ? DYNAMIC_DOWNCAST(CReportRecord, selected->GetAt(0)->GetRecord())
                                : nullptr;
    if (document && record && record->moNode && record->moNode->moCacheObj) {
        RefPtr<CVaultNode> vault;
        if (document->mbFindNodeVault(record->moNode, &vault)) {
            document->mvSetCurrentVault(vault->moViewID);
            // The vault client's commands of the frame's bars, once per vault.
            mvBuildDynamicMenus(document->GetVaultCache(vault->moViewID));
        }
        const ui::ReportRecordRef held = record;
        const RefPtr<CTreeNode> node = record->moNode;
        const CCacheObjInner* inner = node->moCacheObj->moInner.get();
        // A folder chosen before its row was ever opened (by the keys, or
        // by a selection a refresh puts back) has its items loaded into the
        // cache for the pane, the row left closed; a vault only once it is
        // attached (its login comes with a click or an open).
        const bool attached =
            inner->meType != ItmObjectType_Vault || (vault && document->GetVaultCache(vault->moViewID));
        if (IsFolderObject(inner->meType) && !gbChildrenLoaded(*inner) && attached) {
            mbTellOncePerVault(document->mhLoadNodeChildren(node), node);
            SetErrorInfo(0, nullptr);
            if (!held.In(control)) return;
        }
        const bool isItem = inner->meType == ItmObjectType_Item;
        auto* pane = dynamic_cast<ActionPaneUpdateLink*>(document->mpoGetActionPaneView());
        // The user's setting: an item chosen here is first brought up to date
        // from the item server, so that the pane lists it as it is now.
        if (pane && isItem && IsNodeVaultConnected(node, document) && gbReadRefreshOnExpand()) mhRefreshNode(node);
        // The other views follow: the action pane lists the folder. This
        // view is not told its own selection: the command bars follow it
        // through the update posted below, once.
        CGUIIFVSelChange change(node->moCacheObj->moInner->mpoCache, record, true);
        document->UpdateAllViews(this, 0, &change);
        if (pane && isItem) mvSelectPaneRowOf(*pane, node);
        mvBroadcastView();
        // Announced at a press with everything loaded: the click that ends
        // the press would show the same again.
        const bool loaded = IsFolderObject(inner->meType) ? inner->mbEnumerated != 0 : inner->mbComplete != 0;
        if (control->IsMouseDown() && attached && loaded && held.In(control)) {
            moPressShownRecord = record;
            mlPressShown = moControl->mlGetPressCount();
        }
    } else if (!record && selected && selected->GetCount() == 0) {
        // No row selected (the selected one went): the folder the action
        // pane lists is chosen again, so that the tree and the pane agree.
        CReportRecord* shown = mpoShownFolderRecord();
        if (shown && control->GetRows()->Find(shown)) {
            mvSelectRecord(shown);  // its selection announces itself
            return;
        }
    }
    CMasterView::mvOnSelectionChanged();
}

CReportRecord* CItemFolderView::mpoShownFolderRecord() const {
    CHalvaranDoc* document = mpoGetDocument();
    CXTPReportControl* control = mpoGetReportControl();
    auto* pane = document ? dynamic_cast<MasterViewLink*>(document->mpoGetActionPaneView()) : nullptr;
    const RefPtr<CTreeNode> shown = pane ? pane->mpoGetShownNode() : RefPtr<CTreeNode>();
    if (!control || !shown || !shown->moCacheObj || !shown->moCacheObj->moInner) return nullptr;
    return FindRecordOfObject(control->GetRecords(), shown->moCacheObj->moInner.get());
}

void CItemFolderView::mvSelectPaneRowOf(ActionPaneUpdateLink& pane, const RefPtr<CTreeNode>& node) {
    CXTPReportControl* control = pane.mpoGetReportControl();
    if (!control || control->GetRows()->GetCount() == 0) return;
    // The pane lists the item's folder: the item's own row is the one the
    // user chose; the first row only when the pane has none for it.
    const CCacheObjInner* chosen = node->moCacheObj->moInner.get();
    CXTPReportRow* row = control->GetRows()->GetAt(0);
    for (int index = 0; index < control->GetRows()->GetCount(); ++index) {
        CXTPReportRow* candidate = control->GetRows()->GetAt(index);
        if (InnerOfRecord(DYNAMIC_DOWNCAST(CReportRecord, candidate->GetRecord())) == chosen) {
            row = candidate;
            break;
        }
    }
    control->GetSelectedRows()->Clear();
    control->SetFocusedRow(row, FALSE);
    pane.mvOnSelectionChanged();
}

bool CItemFolderView::mbTellOncePerVault(HRESULT hr, const RefPtr<CTreeNode>& node) {
    CHalvaranDoc* document = mpoGetDocument();
    RefPtr<CVaultNode> vault;
    if (hr != E_ITEM_NO_ITEM_GEN_DEFINED || !document || !document->mbFindNodeVault(node, &vault)) return false;
    // Said once per vault: every later row of that vault would say the same.
    if (document->mbGetVaultFlag(vault->moViewID)) {
        document->mvSetVaultFlag(vault->moViewID, false);
        ShowHResultError(hr);
    }
    return true;
}

HRESULT CItemFolderView::mhLoadRowChildren(CReportRecord* record) {
    const HRESULT hr = mhLoadChildRows(record);
    return record && mbTellOncePerVault(hr, record->moNode) ? S_FALSE : hr;
}

void CItemFolderView::OnRowClicked(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    auto* notify = reinterpret_cast<ui::ReportRowNotify*>(pNMHDR);
    if (!notify->row || !notify->row->IsSelected()) return;
    auto* record = DYNAMIC_DOWNCAST(CReportRecord, notify->row->GetRecord());
    // The press of this click selected the row and the pane already lists
    // it as this click would: it is not built a second time.
    if (record && moPressShownRecord.In(mpoGetReportControl()) == record &&
        mlPressShown == moControl->mlGetPressCount()) {
        moPressShownRecord = nullptr;
        CMasterView::mvOnSelectionChanged();
        return;
    }
    CHalvaranDoc* document = mpoGetDocument();
    const CCacheObjInner* inner = InnerOfRecord(record);
    if (document && inner) {
        // A click shows the row's contents in the action pane: the vault is
        // attached and the children loaded into the cache, the row left
        // closed. A failure other than the one said once leaves the row as
        // it is.
        const ui::ReportRecordRef held = record;
        RefPtr<CVaultNode> vault;
        bool attached = true;
        if (inner->meType == ItmObjectType_Vault && document->mbFindNodeVault(record->moNode, &vault))
            attached = SUCCEEDED(document->attachVault(vault->moViewID));
        if (attached && !gbChildrenLoaded(*inner))
            mbTellOncePerVault(document->mhLoadNodeChildren(record->moNode), record->moNode);
        SetErrorInfo(0, nullptr);
        if (!held.In(mpoGetReportControl())) return;
    }
    mvOnSelectionChanged();
}

void CItemFolderView::OnRowExpanded(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    auto* notify = reinterpret_cast<ui::ReportRowNotify*>(pNMHDR);
    // An expansion that an update made itself has its rows already.
    if (!mbExpandHandling || !notify->row || !notify->row->IsExpanded()) return;
    CReportRecord* record = DYNAMIC_DOWNCAST(CReportRecord, notify->row->GetRecord());
    CHalvaranDoc* document = mpoGetDocument();
    CXTPReportControl* control = mpoGetReportControl();
    if (!record || !record->moNode || !document || !control) return;
    RefPtr<CVaultNode> vault;
    if (document->mbFindNodeVault(record->moNode, &vault)) document->mvSetCurrentVault(vault->moViewID);
    const ui::ReportRecordRef held = record;
    if (gbHasPlaceholderChild(record)) {
        const HRESULT hr = mhLoadRowChildren(record);
        if (FAILED(hr)) {
            // The placeholder stays: the next open tries again. The failure
            // is shown (but for a cancel): the user would not know otherwise
            // why the row does not open.
            if (CXTPReportRow* row = control->GetRows()->Find(record)) row->SetExpanded(FALSE);
            ShowHResultError(hr);
            // The bars: for the row, or for nothing when its vault could
            // not be logged in to.
            if (held.In(control)) mvUpdateCommandsForRecord(record);
            return;
        }
        if (!held.In(control)) return;
    }
    const GUID* current = document->mpoGetCurrentVault();
    if (CCache* cache = current ? document->GetVaultCache(*current) : nullptr) {
        // Every view learns of the opened row, this one too: its command bar
        // follows the row (CGUIExpand asks for nothing more of it here).
        CGUIExpand expand(cache, record);
        document->UpdateAllViews(nullptr, 0, &expand);
        return;
    }
    // The vault is not logged in: the bars offer what needs no selection.
    mvUpdateCommandsForRecord(record);
}

void CItemFolderView::mvReplacePlaceholder(CReportRecord* parent, CReportRecord* /*placeholder*/) {
    CXTPReportControl* control = mpoGetReportControl();
    CHalvaranDoc* document = mpoGetDocument();
    if (!control || !document || !parent || !parent->moNode) return;
    const ui::ReportRecordRef held = parent;
    // mhLoadChildRows takes the placeholder out only once the children are
    // there: a row that lost it without them could never be opened again.
    const HRESULT hr = mhLoadRowChildren(parent);
    if (FAILED(hr)) {
        if (held.In(control)) {
            if (CXTPReportRow* row = control->GetRows()->Find(parent))
                row->SetExpanded(FALSE);
            else
                parent->SetExpanded(FALSE);
        }
        ShowHResultError(hr);
        return;
    }
    if (!held.In(control)) return;
    CGUIExpand expand(CacheOf(parent), parent);
    document->UpdateAllViews(nullptr, 0, &expand);
}

void CItemFolderView::mvCommitLabelEdit(CReportRecord* record, const CString& text) {
    if (!record) return;
    const std::u16string name = Trimmed(text.GetString());
    const bool hasBackslash = name.find(u'\\') != std::u16string::npos;
    const bool valid = !name.empty() && !winapi::EqualsIgnoreCase(name, u"<items>") && !hasBackslash;
    if (!name.empty() && !winapi::EqualsIgnoreCase(name, u"<items>") && hasBackslash) {
        const std::u16string format =
            goLocalisedText(35, nullptr, u"\"%s\" is not a valid Item Folder Name.\nThe name may not contain: \"%s\"!");
        const std::u16string shown = winapi::VisibleText(name);
        AfxMessageBox(winapi::FormatTexts(format.c_str(), {shown.c_str(), u"\\"}).c_str(), MB_ICONEXCLAMATION | MB_OK);
    }
    auto* folderRecord = DYNAMIC_DOWNCAST(CItemFolderReportRecord, record);
    if (folderRecord && folderRecord->newFolder) {
        // A new folder is made in any case, with the proposed name when the
        // text was not taken.
        mvCreateFolder(record, valid ? CString(name.c_str()) : CString());
        return;
    }
    if (valid) mvRunRename(CString(name.c_str()), nullptr);
}

void CItemFolderView::mvCreateFolder(CReportRecord* record, const CString& text) {
    CXTPReportControl* control = mpoGetReportControl();
    CHalvaranDoc* document = mpoGetDocument();
    auto* folderRecord = DYNAMIC_DOWNCAST(CItemFolderReportRecord, record);
    if (!control || !document || !folderRecord || !record->moNode || !record->moNode->moCacheObj) return;
    std::u16string name = Trimmed(text.GetString());
    if (name.empty()) name = record->moNode->moCacheObj->moInner->moName;
    auto* parent = DYNAMIC_DOWNCAST(CReportRecord, record->GetParentRecord());
    CCache* cache = CacheOf(parent);
    CVaultNode* vault = cache ? cache->Owner() : nullptr;
    if (!parent || !parent->moNode || !cache) return;
    const ui::ReportRecordRef held = record;

    HRESULT hr = S_OK;
    RefPtr<CCacheObj> made;
    const std::u16string path =
        std::u16string(cache->GetItemPath(parent->moNode->moCacheObj).GetString()) + u"\\" + name;
    const size_t belowVault = path.size() - std::min(path.size(), vault ? vault->moName.size() : 0);
    if ((vault ? vault->moRootPath.size() : 0) + kItemsFolderLength + belowVault >= kMaxPath ||
        name.size() > kMaxPath - 1) {
        hr = E_OXN_PATH_TOO_LONG;
    } else {
        CComPtr<IItmFolder> folder;
        hr = document->mhCreateNewItemFolder(parent->moNode, &folder, CString(name.c_str()), &made);
        if (SUCCEEDED(hr) && !made) hr = E_POINTER;
    }
    if (FAILED(hr)) {
        // The row goes by a posted message after the error box; it holds
        // the record, which it removes only while the control still has it.
        ui::PostOwnedMessage(GetSafeHwnd(), kRemoveRowMessage, 0,
                             std::unique_ptr<RemovedRowRecord>(new RemovedRowRecord{held}));
        ShowHResultError(hr);
        return;
    }

    // The row becomes the new folder's.
    RefPtr<CTreeNode> node(new CTreeNode(RefPtr<CCacheObj>(made)));
    record->moNode = node;
    record->mlKind = kRecordKindFolderTree;
    record->mvBecomeNodesRecord();
    if (auto* cell = dynamic_cast<CItemFolderItem*>(record->GetItem(0))) cell->mvSetNode(node);
    folderRecord->newFolder = 0;
    control->Populate();

    CGUIIFVSelChange selected(cache, record, true);
    document->UpdateAllViews(this, 0, &selected);
    CGUIRename renamed(cache, parent, record, CString(name.c_str()));
    document->UpdateAllViews(nullptr, 0, &renamed);

    // The other frames: a new child under every path of the parent.
    RefreshNs::RefreshIF* application = GetApplicationRefresh();
    CFrameWnd* frame = GetTopLevelFrame();
    RefreshNs::RefreshItemI* receiver = nullptr;
    if (!application ||
        application->Refresh(frame ? reinterpret_cast<UINT_PTR>(frame->GetSafeHwnd()) : 0, cache, &receiver) != 1)
        return;
    RefreshNs::RefreshItemPtr step(receiver);
    try {
        ItemPathIterator paths;
        paths.Init(cache, parent->moNode->moCacheObj);
        while (paths.ForEach(*step) == 1) {
            ItemPathIterator child;
            child.SetItem(made, cache, 3);
            child.SetCurrentPath(paths.moPath);
            step->mhChildAdded(child);
            step->mvEndObject(paths, 0);
        }
    } catch (const _com_error&) {
        // The other frames show the folder at their next refresh.
    }
}

LRESULT CItemFolderView::OnFolderNameEdited(WPARAM wParam, LPARAM lParam) {
    auto* record = DYNAMIC_DOWNCAST(CReportRecord, reinterpret_cast<CXTPReportRecord*>(wParam));
    if (!record) return 0;
    const ui::ReportRecordRef held = record;
    mvCommitLabelEdit(record, CString(lParam ? reinterpret_cast<LPCWSTR>(lParam) : u""));
    if (held.In(mpoGetReportControl())) mvSelectRecord(record);
    return 0;
}

LRESULT CItemFolderView::OnItemNameEdited(WPARAM wParam, LPARAM lParam) {
    auto* record = reinterpret_cast<CXTPReportRecord*>(wParam);
    const ui::ReportRecordRef held = record;
    const LRESULT result = CMasterView::OnItemNameEdited(wParam, lParam);
    // The renamed row, when it is still shown, is the one selected.
    if (result == 1 && held.In(mpoGetReportControl())) mvSelectRecordRow(DYNAMIC_DOWNCAST(CReportRecord, record));
    return result;
}

void CItemFolderView::mvSelectRecord(CReportRecord* record) {
    CXTPReportControl* control = mpoGetReportControl();
    if (!control || !DYNAMIC_DOWNCAST(CItemFolderReportRecord, record)) return;
    if (CXTPReportRow* row = control->GetRows()->Find(record)) mvSelectRow(row);
}

void CItemFolderView::mvSelectRow(CXTPReportRow* row) {
    CXTPReportControl* control = mpoGetReportControl();
    if (!control || !row || control->GetSelectedRows()->GetCount() >= 2) return;
    const ui::ReportRecordRef held = row->GetRecord();
    control->SetFocusedRow(row, FALSE);
    // The selection's own announcement may have rebuilt the rows.
    CXTPReportRecord* record = held.In(control);
    if (CXTPReportRow* live = record ? control->GetRows()->Find(record) : nullptr)
        control->SendMessageToParent(live, nullptr, nullptr, NM_CLICK);
}

CReportRecord* CItemFolderView::mpoFindNodeRecord(const std::u16string& name) {
    CXTPReportColumn* column = nullptr;
    CXTPReportRecords* records = nullptr;
    return mbGetChildRecords(nullptr, &column, &records) ? mpoFindRecordByName(column, records, name) : nullptr;
}

void CItemFolderView::mvUpdateCommandsForRecord(CReportRecord* record) {
    CXTPReportControl* control = mpoGetReportControl();
    CHalvaranDoc* document = mpoGetDocument();
    const CCacheObjInner* inner = InnerOfRecord(record);
    auto* frame = dynamic_cast<MasterViewFrameLink*>(GetTopLevelFrame());
    if (!control || !document || !inner || !frame || GetFocus() != control->GetSafeHwnd()) return;
    const int kind = CommandBarKindOf(inner->meType);
    if (kind == 0) return;
    // The rights are asked of the current vault: only a row of that vault
    // can be asked about.
    const GUID* current = document->mpoGetCurrentVault();
    const bool loggedIn = current && inner->mpoCache && inner->mpoCache->moViewID == *current &&
                          document->moVaultManager && document->moVaultManager->IsVaultLoggedIn(*current);
    // While a command or an attach runs the vault may be inside its
    // transaction, on which the rights' query would wait: nothing selected.
    std::vector<RefPtr<CTreeNode>> nodes;
    if (loggedIn && !gbMustDeferVaultWork()) nodes.push_back(record->moNode);
    CMasterViewHelper helper(this);
    const UserPermissions permissions(
        document, RefPtr<SelectionHelper>(new SelectionHelper(&helper, nodes.begin(), nodes.end())));
    frame->mvUpdateItemCommandBar(kind, permissions);
}

void CItemFolderView::mvFocusRecord(CReportRecord* record) {
    CXTPReportControl* control = mpoGetReportControl();
    CXTPReportRow* row = control && record ? control->GetRows()->Find(record) : nullptr;
    if (!row) return;
    control->SetFocusedRow(row, FALSE);
    control->EnsureVisible(row);
}

LRESULT CItemFolderView::OnRemoveRow(WPARAM, LPARAM lParam) {
    std::unique_ptr<RemovedRowRecord> removed = ui::TakePostedRecord<RemovedRowRecord>(lParam);
    CXTPReportControl* control = mpoGetReportControl();
    if (!removed || !control) return 0;
    if (CXTPReportRecord* record = removed->record.In(control)) control->RemoveRecordEx(record);
    return 0;
}

void CItemFolderView::mvUnregisterViews() {
    if (moRegisteredViews.empty()) return;
    ghUnregisterViews(std::vector<LONG>(moRegisteredViews.begin(), moRegisteredViews.end()));
    moRegisteredViews.clear();
}

void CItemFolderView::mvBroadcastView() {
    mvUnregisterViews();
    // Machine-wide policy; 1 (its first value) turns the broadcast off.
    if (PolicyManager(u"DisableViewBroadcast", u"General", 0, 1, 0).mlReadValue() == 1) return;
    CHalvaranDoc* document = mpoGetDocument();
    const GUID* current = document ? document->mpoGetCurrentVault() : nullptr;
    CCache* cache = current ? document->GetVaultCache(*current) : nullptr;
    auto* pane = document ? dynamic_cast<MasterViewLink*>(document->mpoGetActionPaneView()) : nullptr;
    if (!cache || !pane || !cache->Owner()) return;
    const RefPtr<CTreeNode> shown = pane->mpoGetShownNode();
    if (!shown || !shown->moCacheObj || !shown->moCacheObj->moInner ||
        !IsFolderObject(shown->moCacheObj->moInner->meType))
        return;
    std::vector<LONG> ids;
    try {
        ids = ShownFolderIds(*cache, shown->moCacheObj);
    } catch (const _com_error&) {
        // Nothing registered: a later selection tries again.
        return;
    }
    auto* frame = dynamic_cast<ViewFrameLink*>(GetTopLevelFrame());
    for (LONG id : ids) {
        LONG viewId = 0;
        const HRESULT hr = ghRegisterView({TavroskViewLib::MakeViewName(cache->Owner()->moName, id)}, frame, &viewId);
        if (FAILED(hr)) break;
        if (viewId) moRegisteredViews.insert(viewId);
    }
}

int CItemFolderView::Refresh(UINT_PTR /*sender*/, CCache* cache, RefreshNs::RefreshItemI** out) {
    if (out) *out = nullptr;
    CXTPReportControl* control = mpoGetReportControl();
    CHalvaranDoc* document = mpoGetDocument();
    if (!out || !control || !cache) return 0;
    auto* pane = document ? dynamic_cast<ActionPaneRefreshLink*>(document->mpoGetActionPaneView()) : nullptr;
    auto* paneView = document ? dynamic_cast<CMasterView*>(document->mpoGetActionPaneView()) : nullptr;
    bool shown = false;
    CXTPReportRecords* vaults = control->GetRecords();
    for (int index = 0; index < vaults->GetCount() && !shown; ++index) {
        auto* vault = DYNAMIC_DOWNCAST(CReportRecord, vaults->GetAt(index));
        shown = vault && CacheOf(vault) == cache && !gbHasPlaceholderChild(vault);
    }
    if (!shown && pane && cache->Owner()) {
        // The pane may show a folder of the vault while its row is closed.
        const std::u16string path = pane->moGetShownPath().GetString();
        const std::u16string& vaultName = cache->Owner()->moName;
        shown = path.size() >= vaultName.size() &&
                winapi::EqualsIgnoreCase(std::u16string_view(path).substr(0, vaultName.size()), vaultName) &&
                (path.size() == vaultName.size() || path[vaultName.size()] == u'\\');
    }
    if (!shown) return 0;
    RefreshGUI* receiver = new (std::nothrow) RefreshGUI(this, paneView, document);
    if (!receiver) return -1;
    *out = receiver;
    return 1;
}
