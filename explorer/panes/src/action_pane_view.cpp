#include "explorer/panes/action_pane_view.h"

#include "action_pane_column_states.h"

#include "explorer/panes/action_pane_host_link.h"
#include "explorer/panes/preview_frame.h"

#include "explorer/views/action_pane_view_record.h"
#include "explorer/views/command_gui_objects.h"
#include "explorer/views/fake_record.h"
#include "explorer/views/item_folder_item.h"
#include "explorer/views/placeholder_record.h"

#include "explorer/document/bom_view_callback_impl.h"
#include "explorer/document/drop_path_checks.h"
#include "explorer/document/halvaran_doc.h"
#include "explorer/data/application_link.h"
#include "explorer/data/cache.h"
#include "explorer/data/item_data_loading.h"
#include "explorer/data/item_helpers.h"
#include "explorer/support/icons_manager.h"
#include "explorer/support/localised_text.h"

#include "bellquist/enums.h"
#include "castavy/dpi_helper.h"
#include "com/bstr.h"
#include "com/ccom_ptr.h"
#include "com/com_error.h"
#include "ui/framework/file.h"
#include "ui/framework/frame_wnd.h"
#include "ui/input.h"
#include "ui/message_queue.h"
#include "ui/notify_header.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/toolkit/report/report_columns.h"
#include "ui/toolkit/report/report_header.h"
#include "ui/toolkit/report/report_notify.h"
#include "ui/toolkit/report/report_paint_manager.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "ui/window_functions.h"
#include "ui/window_messages.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

using namespace BellquistLib;

IMPLEMENT_DYNCREATE(CActionPaneView, CMasterView)

BEGIN_MESSAGE_MAP(CActionPaneView, CMasterView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_MOUSEWHEEL()
ON_MESSAGE(kItemNameEditMessage, &CActionPaneView::OnItemEdited)
ON_MESSAGE(kCommandBarUpdateMessage, &CActionPaneView::OnPaneCommandBarUpdate)
ON_NOTIFY(XTP_NM_REPORT_ROWEXPANDED, 100, &CActionPaneView::OnPaneRowExpanded)
END_MESSAGE_MAP()

namespace {

// The columns: caption (number, section, default text, category) and width.
struct ColumnSpec {
    int text;
    const WCHAR* section;
    const WCHAR* caption;
    const WCHAR* category;
    int width;
};
constexpr ColumnSpec kColumns[kPaneColumnCount] = {
    {5, nullptr, u"Item ID", kTextCategory, 160},
    {85, u"Namespace", u"Name", kTextCategory, 190},
    {148, u"NameSpace", u"Version", kTextCategory, 55},
    {2, u"Castavy", u"State", kTextCategory, 90},
    {12, u"Castavy", u"Checked Out By", kTextCategory, 115},
    {6, u"NameSpace", u"File", u"Notification Editor", 110},
    {717, u"Namespace", u"Configuration", kTextCategory, 120},
    {15, u"Castavy", u"Found In", kTextCategory, 150},
};

// The row icons: id and name in the application's icons, key in the cache.
struct RowIcon {
    DWORD id;
    const WCHAR* name;
    LONG key;
};
constexpr RowIcon kItemIcon{501, u"PNG_ITEM", 0};
constexpr RowIcon kItemRefreshIcon{901, u"PNG_ITEM_REFRESH", 2};
constexpr RowIcon kCutListIcon{483, u"PNG_WELDMENT_CUT_LIST", 4};
constexpr RowIcon kBomIcon{145, u"PNG_SAVE_BOM", 8};
// The size kind of the row icons (the small icon size).
constexpr int kRowIconSizeKind = 3;

// The size code the workflow-icon library loads the row icons at: 3 (its
// 16-pixel pictures) on a 96-DPI screen, 1 (pictures it scales to the
// screen) on any other.
int RowIconSizeCode() { return CDPIHelper::dpiX() == 96 ? 3 : 1; }

constexpr COLORREF kFirstPaintColour = RGB(85, 170, 255);
constexpr COLORREF kSecondPaintColour = RGB(251, 200, 79);

// The command-bar kinds of a selection.
constexpr int kKindOther = 0;
constexpr int kKindItem = 1;
constexpr int kKindFolder = 2;
constexpr int kKindFile = 4;
constexpr int kKindBom = 16;

const CCacheObjInner* InnerOf(const CReportRecord* record) {
    if (!record || !record->moNode || !record->moNode->moCacheObj) return nullptr;
    return record->moNode->moCacheObj->moInner.get();
}

const CCacheObjInner* InnerOf(const RefPtr<CTreeNode>& node) {
    return node && node->moCacheObj ? node->moCacheObj->moInner.get() : nullptr;
}

bool HidesFiles(const RefPtr<CTreeNode>& node) {
    const CCacheObjInner* inner = InnerOf(node);
    return inner && inner->mpoCache && inner->mpoCache->mlHideFiles != 0;
}

// Whether one of the node's links is an item (a link that cannot be read
// counts as one: the row keeps its expand button).
bool HasChildItem(const RefPtr<CTreeNode>& node) {
    std::vector<CacheObjKey> children;
    if (GetChildKeys(node->moCacheObj->moInner, children) != S_OK) {
        SetErrorInfo(0, nullptr);
        return true;
    }
    return std::any_of(children.begin(), children.end(),
                       [](const CacheObjKey& key) { return key.meObjectType == ItmObjectType_Item; });
}

int KindOfSelected(LONG type) {
    switch (type) {
    case ItmObjectType_Item:
        return kKindItem;
    case ItmObjectType_File:
        return kKindFile;
    case ItmObjectType_BOM:
        return kKindBom;
    default:
        return kKindOther;
    }
}

int KindOfShownFolder(LONG type) {
    switch (type) {
    case ItmObjectType_Root_ItemFolder:
    case ItmObjectType_Vault:
    case ItmObjectType_ItemFolder:
        return kKindFolder;
    case ItmObjectType_Item:
        return kKindItem;
    default:
        return kKindOther;
    }
}

// The first row that shows `object`; null when none does.
CXTPReportRow* RowOfObject(CXTPReportControl* control, const RefPtr<CCacheObj>& object) {
    CXTPReportRows* rows = control->GetRows();
    for (int index = 0; object && rows && index < rows->GetCount(); ++index) {
        auto* record = DYNAMIC_DOWNCAST(CReportRecord, rows->GetAt(index)->GetRecord());
        if (record && record->moNode && record->moNode->moCacheObj.get() == object.get()) return rows->GetAt(index);
    }
    return nullptr;
}

// Whether the item's links are all in the cache already.
bool ChildrenLoaded(const CCacheObjInner* inner) {
    if (!inner || !inner->mpoItem) return false;
    CComPtr<IItmLinkManager> links;
    if (FAILED(inner->mpoItem->get_LinkManager(&links)) || !links) return false;
    VARIANT_BOOL unloaded = VARIANT_TRUE;
    return SUCCEEDED(links->HasUnloadedChildren(&unloaded)) && unloaded == VARIANT_FALSE;
}

}  // namespace

bool gbAdjustSelectPath(const CString& folderPath, const CString& path, int& start, int& end, bool& last,
                        bool prefixed) {
    const std::u16string_view folder(folderPath.GetString(), folderPath.GetLength());
    const std::u16string_view whole(path.GetString(), path.GetLength());
    if (folder.empty() || start < 0 || static_cast<size_t>(start) > whole.size()) return false;
    const std::u16string_view rest = whole.substr(start);
    // The root folder's "\<items>" that a prefixed path holds after its
    // vault part and the folder path does not.
    constexpr size_t kRootLength = 8;
    size_t matched = 0;  // characters of `rest` the folder took
    if (!prefixed) {
        if (rest.size() < folder.size() || rest.substr(0, folder.size()) != folder) return false;
        matched = folder.size();
    } else {
        if (rest.size() < folder.size() + kRootLength) return false;
        const size_t vaultPart = folder.find(u'\\');
        const size_t head = vaultPart == std::u16string_view::npos ? folder.size() : vaultPart;
        if (rest.substr(0, head) != folder.substr(0, head)) return false;
        if (rest.substr(head + kRootLength, folder.size() - head) != folder.substr(head)) return false;
        matched = folder.size() + kRootLength;
    }
    if (matched == rest.size()) {
        start += static_cast<int>(matched) + 1;
        end = start;
        return true;
    }
    if (rest[matched] != u'\\') return false;
    start += static_cast<int>(matched) + 1;
    const size_t next = whole.find(u'\\', start);
    if (next == std::u16string_view::npos) {
        end = static_cast<int>(whole.size());
        last = true;
    } else {
        end = static_cast<int>(next);
    }
    return true;
}

CActionPaneView::CActionPaneView() = default;

CActionPaneView::~CActionPaneView() {
    if (mpoBomCallback) mpoBomCallback->Release();
}

int CActionPaneView::OnCreate(LPCREATESTRUCT lpcs) {
    if (CMasterView::OnCreate(lpcs) == -1) return -1;
    CXTPReportControl* control = mpoGetReportControl();
    if (!control) return -1;
    control->GetReportHeader()->SetAutoColumnSizing(FALSE);
    mvCreateColumns();
    gbLoadColumnStates(*control->GetColumns(), goActionPaneColumnStatesPath());
    // Without a stored sort the list goes by Item ID: the cache hands a
    // folder's children over in its key order, which means nothing to the
    // user. The header shows the sort it is given.
    CXTPReportColumns* columns = control->GetColumns();
    if (columns->GetSortOrder()->GetCount() == 0) columns->SetSortColumn(columns->Find(kPaneColumnItemId), TRUE);
    mbColumnsMade = true;
    mvLoadIcons();

    CXTPReportPaintManager* paint = control->GetPaintManager();
    paint->SetColumnStyle(xtpReportColumnOffice);
    // The selected rows: light blue while the pane has the focus, amber
    // while it does not.
    paint->m_clrHighlight = kFirstPaintColour;
    paint->m_clrSelectedRow = kSecondPaintColour;
    paint->m_strNoItems = goLocalisedText(17, nullptr, u"There are no items to show.").c_str();
    paint->m_strSortBy = goLocalisedText(18, nullptr, u"Sort By: ").c_str();
    control->AllowEdit(FALSE);
    control->SetTreeIndent(10);
    return 0;
}

void CActionPaneView::mvCreateColumns() {
    CXTPReportControl* control = mpoGetReportControl();
    for (int id = 0; id < kPaneColumnCount; ++id) {
        const ColumnSpec& defaults = kColumns[id];
        const std::u16string caption =
            goLocalisedText(defaults.text, defaults.section, defaults.caption, defaults.category);
        CXTPReportColumn* column = control->AddColumn(new CXTPReportColumn(id, caption.c_str(), defaults.width, TRUE));
        if (id == kPaneColumnItemId) column->SetTreeColumn(TRUE);
    }
}

void CActionPaneView::mvLoadIcons() {
    CXTPReportControl* control = mpoGetReportControl();
    const int size = glDesiredIconSize(kRowIconSizeKind);
    const int sizeCode = RowIconSizeCode();
    auto* host = dynamic_cast<ActionPaneHostLink*>(GetParentFrame());
    IconsManager* icons = host ? host->mpoGetIconsManager() : nullptr;
    // Without the application's icons the pane loads its own once; the
    // cache copies each icon, so none outlives its owner here.
    RefPtr<IconsManager> own;
    if (!icons) {
        own = RefPtr<IconsManager>(new IconsManager);
        icons = own.get();
    }
    auto add = [&](const RowIcon& icon) {
        return m_iconCache.mlAddIcon(icons->GetIcon(icon.id, icon.name, sizeCode), icon.key, size);
    };
    itemIcon = add(kItemIcon);
    itemRefreshIcon = add(kItemRefreshIcon);
    cutListIcon = add(kCutListIcon);
    bomIcon = add(kBomIcon);
    if (auto list = m_iconCache.mpoGetImageList(size)) control->SetImageList(list->GetSafeHandle());
}

void CActionPaneView::OnDestroy() {
    mvSaveColumnStates();
    // The card preview beneath outlives the pane: it is left empty, as the
    // preview manager's end leaves it, while it is surely still there.
    if (SkellanLib::IPreviewFrame* preview = moPreviewManager.mpoGetPreview()) preview->ShowText(u"", 1, 1);
    moPreviewManager.mvSetPreview(nullptr, nullptr);
    mpoPreviewFrame = nullptr;
    CMasterView::OnDestroy();
    m_folderNode = RefPtr<CTreeNode>();
}

void CActionPaneView::mvSaveColumnStates() {
    CXTPReportControl* control = mpoGetReportControl();
    if (!control || !mbColumnsMade) return;
    const std::u16string path = goActionPaneColumnStatesPath();
    if (path.empty()) return;
    if (const int error = glSaveColumnStates(*control->GetColumns(), path)) {
        CFileException failure(error == ENOSPC ? CFileException::diskFull : CFileException::genericException, error,
                               path.c_str());
        failure.ReportError();
    }
}

void CActionPaneView::OnUpdate(CView* /*pSender*/, LPARAM /*lHint*/, CObject* pHint) {
    if (CCommandGUIObject* update = gpoAsCommandGUIObject(pHint)) update->mbApplyToActionPane(*this);
}

CXTPReportColumn* CActionPaneView::mpoGetNameColumn() const {
    CXTPReportControl* control = mpoGetReportControl();
    return control ? control->GetColumns()->Find(kPaneColumnName) : nullptr;
}

void CActionPaneView::mvSetShown(LONG folderId, const CString& path, bool showsItem) {
    mlShownFolderId = folderId;
    m_folderPath = path;
    mbShowsItem = showsItem;
    if (path.IsEmpty()) m_folderNode = RefPtr<CTreeNode>();
}

bool CActionPaneView::mbBuildRows(const RefPtr<CTreeNode>& folderNode) {
    const RefPtr<CCacheObj> folder = folderNode ? folderNode->moCacheObj : RefPtr<CCacheObj>();
    if (!folder || !folder->moInner || !folder->moInner->mpoCache) return false;
    m_folderNode = folderNode;
    CCache* cache = folder->moInner->mpoCache;
    std::vector<RefPtr<CCacheObj>> children;
    cache->mvGetChildren(*folder->moInner, children);
    // A folder's rows are its items, as the vault lists the folder. The
    // cache may also hold a BOM in the folder, once it was loaded under its
    // item (its folder is the item's): it shows under that item only, else
    // what the folder lists would hang on what was loaded before.
    for (RefPtr<CCacheObj>& child : children) {
        if (!child || !child->moInner || child->moInner->meType != ItmObjectType_Item) continue;
        mpoAddNodeRecord(RefPtr<CTreeNode>(new CTreeNode(std::move(child))), nullptr);
    }
    return true;
}

void CActionPaneView::mvReset() {
    moPreviewManager.mvClear();
    m_folderNode = RefPtr<CTreeNode>();
    mlShownFolderId = 0;
    mbShowsItem = false;
}

bool CActionPaneView::mbReplacePathPrefix(const CString& oldPrefix, const CString& newPrefix) {
    const std::u16string path = m_folderPath.GetString();
    const std::u16string prefix = oldPrefix.GetString();
    if (path.compare(0, prefix.size(), prefix) != 0) return false;
    m_folderPath = (std::u16string(newPrefix.GetString()) + path.substr(prefix.size())).c_str();
    return true;
}

void CActionPaneView::mvOnSelectionChanged(bool updateCommandBars, bool updatePreview) {
    CXTPReportControl* control = mpoGetReportControl();
    CXTPReportSelectedRows* selected = control ? control->GetSelectedRows() : nullptr;
    if (!selected) return;
    auto* host = dynamic_cast<ActionPaneHostLink*>(GetParentFrame());
    const bool barsWanted = updateCommandBars && host && GetFocus() == control->GetSafeHwnd();
    const int count = selected->GetCount();
    if (count == 0) {
        if (updatePreview) moPreviewManager.mvClear();
        if (barsWanted && m_folderNode && IsNodeVaultConnected(m_folderNode, mpoGetDocument())) {
            const CCacheObjInner* shown = InnerOf(m_folderNode);
            host->mvUpdatePaneCommandBars(this, KindOfShownFolder(shown ? shown->meType : -1), true);
        }
        return;
    }
    if (count == 1) {
        auto* record = DYNAMIC_DOWNCAST(CReportRecord, selected->GetAt(0)->GetRecord());
        const CCacheObjInner* inner = InnerOf(record);
        if (!inner) return;
        if (barsWanted) host->mvUpdatePaneCommandBars(this, KindOfSelected(inner->meType), false);
        if (updatePreview) moPreviewManager.mbUpdatePreview(record);
        return;
    }
    if (updatePreview) {
        const std::u16string text =
            goLocalisedText(1, u"Search", u"The selection contains more than one file or folder.");
        moPreviewManager.mvShowSeveral(text.c_str());
    }
    if (barsWanted) host->mvUpdatePaneCommandBars(this, kKindOther, false);
}

CReportRecord* CActionPaneView::mpoAddNodeRecord(RefPtr<CTreeNode> node, CReportRecord* parent) {
    CXTPReportControl* control = mpoGetReportControl();
    if (!control || !InnerOf(node)) return nullptr;
    auto* record = new CActionPaneViewRecord(this, node);
    const CCacheObjInner* parentInner = InnerOf(parent);
    if (parent && parent->mlKind == kRecordKindActionPane && parentInner && parentInner->meType == ItmObjectType_Item)
        parent->GetChilds()->Add(record);
    else
        control->GetRecords()->Add(record);
    // An item whose links are all loaded has no placeholder of its own; it
    // still opens when it has children, at the top level as under an item
    // (else an item opened once could not be opened again after the folder
    // is shown anew).
    if (InnerOf(node)->meType == ItmObjectType_Item && !record->HasChildren()) {
        LONG state = kChildStateNone;
        try {
            state = glGetNodeChildState(node->moCacheObj);
        } catch (const _com_error&) {
            state = kChildStateNone;
        }
        // With files hidden, an item whose loaded links are all files or
        // BOMs would open onto nothing.
        if (state == kChildStateLoaded && HidesFiles(node) && !HasChildItem(node)) state = kChildStateNone;
        if (state != kChildStateNone) record->GetChilds()->Add(new CFakeRecord(kRecordKindItemChildren));
    }
    return record;
}

void CActionPaneView::mvAddItemRecords(const std::vector<RefPtr<CCacheObj>>& objects, CReportRecord* parent,
                                       bool withFiles) {
    for (const RefPtr<CCacheObj>& object : objects) {
        if (!object || !object->moInner) continue;
        const LONG type = object->moInner->meType;
        const bool shown =
            type == ItmObjectType_Item || (withFiles && (type == ItmObjectType_File || type == ItmObjectType_BOM));
        if (shown) mpoAddNodeRecord(RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>(object))), parent);
    }
    if (CXTPReportControl* control = mpoGetReportControl()) control->Populate();
}

CReportRecord* CActionPaneView::mpoMakeChildRecord(CReportRecord* parent, RefPtr<CTreeNode> node) {
    const CCacheObjInner* inner = InnerOf(node);
    if (!inner || !gbIsActionPaneRow(inner->meType, inner->mpoCache && inner->mpoCache->mlHideFiles != 0))
        return nullptr;
    return mpoAddNodeRecord(std::move(node), parent);
}

void CActionPaneView::mvReplacePlaceholder(CReportRecord* record, CReportRecord* placeholder) {
    CXTPReportControl* control = mpoGetReportControl();
    if (!placeholder || !record || !control) return;
    // The record stays while the load may run a message loop (a login).
    const ui::ReportRecordRef held = record;
    CXTPReportRecords* children = record->GetChilds();
    for (int index = 0; index < children->GetCount(); ++index)
        if (children->GetAt(index) == placeholder) {
            children->RemoveAt(index);
            break;
        }
    CHalvaranDoc* document = mpoGetDocument();
    const CCacheObjInner* inner = InnerOf(record);
    if (!document || !inner || !inner->mpoCache) {
        control->Populate();
        return;
    }
    RefPtr<CVaultNode> vault;
    CCache* cache = nullptr;
    if (document->mbFindNodeVault(record->moNode, &vault)) cache = document->GetVaultCache(vault->moViewID);
    if (!cache) {
        control->Populate();
        return;
    }
    std::vector<RefPtr<CCacheObj>> loaded;
    HRESULT hr = S_OK;
    try {
        if (ChildrenLoaded(inner)) {
            hr = LoadItemLinks(record->moNode, cache, loaded);
        } else {
            try {
                hr = ExpandCacheObject(vault, record->moNode, cache, loaded);
            } catch (const _com_error& error) {
                hr = error.Error();
            }
            // The user's setting: a first load is followed by a refresh from
            // the item server, also when the load failed (the refresh shows
            // the item as the server has it now).
            if (mbRefreshOnExpand())
                if (auto* frame = dynamic_cast<ViewFrameLink*>(GetTopLevelFrame())) frame->mhRefreshSelection(true);
        }
    } catch (const _com_error& error) {
        hr = error.Error();
    }
    if (FAILED(hr)) {
        control->Populate();
        return;
    }
    record->SetExpanded(TRUE);
    // Hide Files leaves an opened item with its child items only.
    mvAddItemRecords(loaded, record, cache->mlHideFiles == 0);
}

void CActionPaneView::OnPaneRowExpanded(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    auto* notify = reinterpret_cast<ui::ReportRowNotify*>(pNMHDR);
    if (!notify->row || !notify->row->IsExpanded()) return;
    auto* record = DYNAMIC_DOWNCAST(CReportRecord, notify->row->GetRecord());
    if (!record || !gbHasPlaceholderChild(record)) return;
    mvReplacePlaceholder(record, DYNAMIC_DOWNCAST(CReportRecord, record->GetChilds()->GetAt(0)));
}

void CActionPaneView::mvSelectRecord(CReportRecord* record) {
    if (record && record->mlKind == kRecordKindActionPane) moPreviewManager.mbUpdatePreview(record);
}

void CActionPaneView::mvPostCommandBarUpdate() {
    if (HWND window = GetSafeHwnd()) PostMessageW(window, kCommandBarUpdateMessage, 0, 0);
}

LRESULT CActionPaneView::OnPaneCommandBarUpdate(WPARAM, LPARAM) {
    mvUpdateCommandBar();
    return 0;
}

void CActionPaneView::mvRecordHook2(CReportRecord* record) {
    if (auto* row = DYNAMIC_DOWNCAST(CActionPaneViewRecord, record)) row->mvRefresh(this, record);
}

void CActionPaneView::mvFocusFirstRow() {
    CXTPReportControl* control = mpoGetReportControl();
    if (!control || control->GetRows()->GetCount() == 0) return;
    CXTPReportRow* first = control->GetRows()->GetAt(0);
    control->SetFocusedRow(first, FALSE);
    ui::ReportRowNotify notify{};
    notify.hdr.hwndFrom = control->GetSafeHwnd();
    notify.hdr.idFrom = 100;
    notify.hdr.code = NM_CLICK;
    notify.row = first;
    SendMessageW(GetSafeHwnd(), WM_NOTIFY, notify.hdr.idFrom, reinterpret_cast<LPARAM>(&notify));
}

int CActionPaneView::mlOnNodeRefreshed(const RefPtr<CTreeNode>& node) {
    const CCacheObjInner* inner = InnerOf(node);
    if (!inner || !inner->mpoItem) return -1;
    IItmObject* item = inner->mpoItem;
    switch (inner->meType) {
    case ItmObjectType_Item: {
        VARIANT_BOOL upToDate = VARIANT_TRUE;
        item->get_IsUpToDate(&upToDate);
        return upToDate != VARIANT_FALSE ? itemIcon : itemRefreshIcon;
    }
    case ItmObjectType_BOM:
        return bomIcon;
    case ItmObjectType_File: {
        CComPtr<IItmFile> file;
        VARIANT_BOOL cutList = VARIANT_FALSE;
        if (SUCCEEDED(item->QueryInterface(IID_PPV_ARGS(&file))) && file &&
            SUCCEEDED(file->get_IsCutlistItem(&cutList)) && cutList != VARIANT_FALSE)
            return cutListIcon;
        BSTR name = nullptr;
        std::u16string fileName = inner->moName;
        if (SUCCEEDED(item->get_Name(&name)) && name) fileName = com::BstrText(name);
        SysFreeString(name);
        const int index = m_iconCache.mlGetFileIconIndex(fileName.c_str(), nullptr);
        // A new type's icon may have grown the list.
        if (CXTPReportControl* control = mpoGetReportControl())
            if (auto list = m_iconCache.mpoGetImageList(glDesiredIconSize(kRowIconSizeKind)))
                control->SetImageList(list->GetSafeHandle());
        return index;
    }
    default:
        return -1;
    }
}

bool CActionPaneView::mbPreviewHoldsCheckIn() const {
    // The card preview only shows: it never holds a card open for editing,
    // so it never holds a check-in back.
    return false;
}

void CActionPaneView::mvForgetShownBom() {
    if (moPreviewManager.moGetRequest().type == ItmObjectType_BOM) moPreviewManager.mvForgetRequest();
}

void CActionPaneView::mvSetPreviewFrame(PreviewFrame* previewFrame) {
    mpoPreviewFrame = previewFrame;
    moPreviewManager.mvSetPreview(previewFrame, this);
}

void CActionPaneView::mvSetBomViewCallback(BomViewCallbackImpl* callback) {
    if (callback) callback->AddRef();
    if (mpoBomCallback) mpoBomCallback->Release();
    mpoBomCallback = callback;
}

CString CActionPaneView::moGetRecordPath(CString& path, CReportRecord* record) {
    // The names from the top-level row down to the record.
    std::u16string below;
    for (CXTPReportRecord* at = record; at; at = at->GetParentRecord()) {
        const CCacheObjInner* inner = InnerOf(DYNAMIC_DOWNCAST(CReportRecord, at));
        if (!inner) break;
        below = u"\\" + inner->moName + below;
    }
    path = (std::u16string(m_folderPath.GetString()) + below).c_str();
    return path;
}

LRESULT CActionPaneView::OnItemEdited(WPARAM wParam, LPARAM lParam) {
    // The master view runs the rename (the vault attached first, the
    // explorer marked busy, a failure shown); the row may go in a refresh
    // while it runs.
    const ui::ReportRecordRef held = DYNAMIC_DOWNCAST(CReportRecord, reinterpret_cast<CXTPReportRecord*>(wParam));
    const LRESULT started = OnItemNameEdited(wParam, lParam);
    if (started != 1) return started;
    // The tree shows the shown folder selected again, quietly: its row is
    // what the pane lists already. The edited row stays selected here.
    CHalvaranDoc* document = mpoGetDocument();
    auto* tree = dynamic_cast<ItemFolderUpdateLink*>(document ? document->mpoGetItemFolderView() : nullptr);
    if (CXTPReportControl* treeControl = tree ? tree->mpoGetReportControl() : nullptr;
        treeControl && m_folderNode && m_folderNode->mpoLastRecord)
        if (CXTPReportRow* folderRow = treeControl->GetRows()->Find(m_folderNode->mpoLastRecord))
            treeControl->GetSelectedRows()->Select(folderRow);
    CXTPReportControl* control = mpoGetReportControl();
    CXTPReportRow* row = control && held.In(control) ? control->GetRows()->Find(held) : nullptr;
    // The rename may have listed the folder anew: the row of the same object,
    // whose selection the pane then shows (the preview, the command bars).
    const auto* edited = DYNAMIC_DOWNCAST(CReportRecord, static_cast<CXTPReportRecord*>(held));
    const bool listedAnew = !row;
    if (!row && control && edited && edited->moNode) row = RowOfObject(control, edited->moNode->moCacheObj);
    if (row) {
        control->GetSelectedRows()->Select(row);
        control->SetFocusedRow(row, FALSE);
        if (listedAnew) mvOnSelectionChanged(true, true);
    }
    return 1;
}

BOOL CActionPaneView::OnMouseWheel(UINT keys, short delta, CPoint point) {
    HWND preview = mpoPreviewFrame ? mpoPreviewFrame->GetSafeHwnd() : nullptr;
    RECT area{};
    if (!preview || !::GetWindowRect(preview, &area) || !PtInRect(&area, point)) return FALSE;
    // The wheel over the card preview scrolls the preview, not the rows.
    SendMessageW(preview, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(delta)), MAKELPARAM(point.x, point.y));
    return TRUE;
}
