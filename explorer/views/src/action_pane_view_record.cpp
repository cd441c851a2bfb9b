#include "explorer/views/action_pane_view_record.h"

#include "explorer/views/item_text.h"
#include "explorer/views/placeholder_record.h"

#include "bellquist/enums.h"
#include "com/ccom_ptr.h"
#include "com/com_error.h"
#include "ui/toolkit/report/report_records.h"

#include <utility>

using namespace BellquistLib;

IMPLEMENT_DYNAMIC(CActionPaneViewRecord, CReportRecord)

CActionPaneViewRecord::CActionPaneViewRecord(ActionPaneLink* view, RefPtr<CTreeNode> node) {
    mvBuildCells(view, node, true);
}

void CActionPaneViewRecord::mvRefresh(ActionPaneLink* view, CReportRecord* other) {
    if (other && other->moNode) mvBuildCells(view, other->moNode, false);
}

void CActionPaneViewRecord::mvBuildCells(ActionPaneLink* view, const RefPtr<CTreeNode>& node, bool buildCells) {
    if (!node || !node->moCacheObj || !node->moCacheObj->moInner) return;
    IItmObject* item = node->moCacheObj->moInner->mpoItem;
    if (!item) return;
    VARIANT_BOOL upToDate = VARIANT_TRUE;
    if (FAILED(item->get_IsUpToDate(&upToDate))) return;
    ItmObjectType type = ItmObjectType_Undefined;
    item->get_Type(&type);
    const bool isItem = type == ItmObjectType_Item;

    CFakeRecord* placeholder = nullptr;
    if (isItem) {
        CComPtr<IItmLinkManager> links;
        if (FAILED(item->get_LinkManager(&links)) || !links) return;
        try {
            if (FAILED(ghMakePlaceholderRecord(this, links, false, &placeholder))) return;
        } catch (const _com_error&) {
            return;
        }
    }

    if (buildCells) {
        const int rowIcon = view ? view->mlOnNodeRefreshed(node) : XTP_REPORT_NOICON;
        for (LONG column = 0; column < kActionPaneColumnCount; ++column)
            AddItem(new CItemText(column, node->moCacheObj, !isItem || upToDate != VARIANT_FALSE,
                                  column == kColumnItemId ? rowIcon : XTP_REPORT_NOICON));
    }
    // A refresh adds a placeholder only to a row without children, so the
    // loaded children of an expanded row stay.
    const bool wantsPlaceholder = buildCells ? !gbHasPlaceholderChild(this) : !HasChildren();
    if (placeholder && wantsPlaceholder)
        GetChilds()->Add(placeholder);
    else if (placeholder)
        placeholder->InternalRelease();

    mlKind = kRecordKindActionPane;
    if (moNode != node) {
        if (moNode && moNode->mpoLastRecord == this) moNode->mpoLastRecord = nullptr;
        moNode = node;
    }
    mpoDocument = view ? view->mpoGetDocument() : nullptr;
    mvBecomeNodesRecord();
}
