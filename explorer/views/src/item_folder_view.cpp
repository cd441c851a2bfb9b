#include "explorer/views/item_folder_view.h"

#include "explorer/views/command_gui_objects.h"
#include "explorer/views/fake_record.h"
#include "explorer/views/item_folder_item.h"
#include "explorer/views/item_folder_report_record.h"
#include "explorer/views/placeholder_record.h"

#include "explorer/data/cache.h"
#include "explorer/data/vault_manager.h"
#include "explorer/document/halvaran_doc.h"
#include "explorer/support/localised_text.h"
#include "explorer/support/workflow_icons.h"

#include "bellquist/enums.h"
#include "com/ccom_ptr.h"
#include "com/com_error.h"
#include "ui/icons.h"
#include "ui/image_list.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace BellquistLib;

IMPLEMENT_DYNCREATE(CItemFolderView, CMasterView)

BEGIN_MESSAGE_MAP(CItemFolderView, CMasterView)
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// The row icons, in FolderTreeIcon order.
constexpr const WCHAR* kRowIcons[] = {u"PNG_TAVROSK", u"PNG_ITEM_FOLDER", u"PNG_ITEM", u"PNG_ITEM_REFRESH"};
constexpr int kRowIconSize = 16;
constexpr int kRowIconSizeCode = 3;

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
        const std::u16string caption = goLocalisedText(3, nullptr, u"Item Folders");
        mpoNameColumn = control->AddColumn(new CXTPReportColumn(0, caption.c_str(), 20, TRUE));
        mpoNameColumn->SetTreeColumn(TRUE);
        mpoNameColumn->SetSortable(TRUE);
        control->AllowEdit(TRUE);
        control->SetMultipleSelection(FALSE);
        control->SetTreeIndent(10);
        control->ShowHeader(FALSE);
        control->SetRowsCompareFunc(&CItemFolderView::mlCompareRows);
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
    mpoNameColumn = nullptr;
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

void CItemFolderView::mvAlignSelection(CReportRecord* record) {
    CXTPReportControl* control = mpoGetReportControl();
    if (!control || !record) return;
    CXTPReportRow* row = control->GetRows()->Find(record);
    if (!row || (row->IsSelected() && row->IsFocused())) return;
    mbAligning = true;
    control->SetFocusedRow(row, FALSE);
    mbAligning = false;
}

void CItemFolderView::mvOnSelectionChanged() {
    if (mbAligning) return;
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
        // The other views follow: the action pane lists the folder.
        const ui::ReportRecordRef held = record;
        CGUIIFVSelChange change(record->moNode->moCacheObj->moInner->mpoCache, record, false);
        document->UpdateAllViews(this, 0, &change);
    }
    CMasterView::mvOnSelectionChanged();
}
