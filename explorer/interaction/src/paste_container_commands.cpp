#include "explorer/interaction/paste_container_commands.h"

#include "explorer/interaction/application_payload.h"
#include "explorer/interaction/drop_cycle_check.h"
#include "explorer/interaction/master_view_link.h"
#include "explorer/interaction/paste_link_commands.h"

#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"

#include "explorer/document/halvaran_doc.h"
#include "explorer/document/report_record.h"

#include "explorer/data/application_link.h"
#include "explorer/data/cache.h"
#include "explorer/data/item_helpers.h"
#include "explorer/data/link_op_refresh.h"
#include "explorer/data/refresh.h"

#include "common/error_codes.h"

#include "com/ccom_ptr.h"
#include "com/owned_safearray.h"
#include "ui/framework/frame_wnd.h"
#include "ui/framework/view.h"

#include <set>

using namespace BellquistLib;

namespace {

bool IsFolderType(LONG type) { return type == ItmObjectType_Vault || type == ItmObjectType_ItemFolder; }

// What may not move into a folder: an item or file under an item (a link,
// not a folder's object), and a file.
constexpr DWORD kNotIntoFolder = kHoldsItemUnderItem | kHoldsFile | kHoldsFileUnderItem;

// The mode of the path walk: expand on the way, collapse again.
constexpr UINT kWalkExpandingOnTheWay = 8;

ViewFrameLink* FrameOf(CCommandManager& command) { return dynamic_cast<ViewFrameLink*>(command.mpoGetFrame()); }

// The nodes of the rows of `paths` in the document's item-folder view, in
// order; empty when one path has no row there.
std::vector<RefPtr<CTreeNode>> RowsOfPaths(CHalvaranDoc* document, const std::vector<std::u16string>& paths) {
    auto* folderView = document ? dynamic_cast<MasterViewLink*>(document->mpoGetItemFolderView()) : nullptr;
    if (!folderView) return {};
    std::vector<RefPtr<CTreeNode>> nodes;
    for (const std::u16string& path : paths) {
        CReportRecord* record = nullptr;
        if (FAILED(folderView->mhSelectPath(CString(path.c_str()), &record, kWalkExpandingOnTheWay)) || !record ||
            !record->moNode)
            return {};
        nodes.push_back(record->moNode);
    }
    return nodes;
}

// The application's refresh step for `cache` (empty when it takes none).
RefreshNs::RefreshItemPtr ApplicationRefreshStep(CCache* cache) {
    RefreshNs::RefreshItemPtr step;
    if (RefreshNs::RefreshIF* application = GetApplicationRefresh()) {
        RefreshNs::RefreshItemI* made = nullptr;
        if (application->Refresh(0, cache, &made) == 1) step.reset(made);
    }
    return step;
}

// Files linked to the target item: the cache takes the item's new links and
// the views are offered the new rows under every path of the item.
void ShowLinkedFiles(CCache& cache, LinkOpRefresh& change) {
    RefreshNs::RefreshItemPtr step = ApplicationRefreshStep(&cache);
    // The files are linked in the vault; a failed update of the cache or
    // the views does not undo that.
    change.mhApply(cache, step.get());
}

}  // namespace

HRESULT ghPasteContainer(CCommandManager& command) {
    const RefPtr<CDragDropContainer> payload = GetClipboardContainer();
    if (!payload) return E_OXN_NULL_VALUE;
    if (const HRESULT hr = CheckDropCyclicReferences(payload); FAILED(hr)) return hr;
    payload->mlPasteMark = kPasteMarkPasting;

    CHalvaranDoc* document = command.mpoGetDocument();
    const GUID* current = document ? document->mpoGetCurrentVault() : nullptr;
    CCache* cache = current ? document->GetVaultCache(*current) : nullptr;
    if (!cache) return E_OXN_NULL_VALUE;

    CReportRecord* target = payload->mpoTargetRecord;
    if (!target || !target->moNode || !payload->mbCanDropOn(target->moNode)) return E_ITEM_INVALID_TARGET;
    const LONG targetType = glNodeType(target->moNode);

    HRESULT hr = S_OK;
    if (IsFolderType(targetType)) {
        hr = ghMoveIntoFolder(command, payload, cache, target);
    } else if (payload->mbHoldsNodes) {
        if (targetType == ItmObjectType_Item) hr = ghPasteLinks(command, payload, cache, target);
    } else {
        LinkOpRefresh change;
        change.moTarget = target->moNode->moCacheObj;
        change.meOperation = LinkOp_New;
        if (change.moTarget && change.moTarget->moInner)
            GetChildKeys(change.moTarget->moInner, change.moPreviousChildren);
        hr = ghLinkDroppedFiles(command, payload, change.moObjects);
        if (SUCCEEDED(hr) && change.moTarget) ShowLinkedFiles(*cache, change);
    }
    if (FAILED(hr)) return hr;

    // A copy may be pasted again; anything else was used up.
    if (payload->mlOperation != kPayloadCopy && GetClipboardContainer() == payload) gvSetClipboardContainer(nullptr);
    return S_OK;
}

HRESULT ghMoveIntoFolder(CCommandManager& command, RefPtr<CDragDropContainer> payload, CCache* cache,
                         CReportRecord* targetRecord) {
    if (!payload || !cache) return E_INVALIDARG;
    const RefPtr<CTreeNode> target = targetRecord ? targetRecord->moNode : nullptr;
    const DWORD flags = payload->mlKindFlags;
    if (!IsFolderType(glNodeType(target)) || flags == kKindFlagsNotComputed || flags == 0 || (flags & kNotIntoFolder))
        return E_ITEM_INVALID_TARGET;
    IItmObject* targetItem = target->moCacheObj->moInner->mpoItem;
    if (!targetItem) return E_ITEM_INVALID_TARGET;
    LONG targetId = 0;
    if (const HRESULT hr = targetItem->get_ID(&targetId); FAILED(hr)) return hr;

    // Files of the view folder dropped from outside move as the items of
    // their rows; one path without a row moves nothing.
    if (!payload->mbHoldsNodes) {
        payload->moNodes = RowsOfPaths(command.mpoGetDocument(), payload->moPaths);
        if (!payload->moNodes.empty()) {
            payload->mbHoldsNodes = true;
            payload->mlKindFlags = kKindFlagsNotComputed;
            payload->mvComputeKindFlags();
        }
    }

    SAFEARRAY* raw = nullptr;
    if (const HRESULT hr = payload->mhToSafeArray(&raw, nullptr); FAILED(hr)) return hr;
    const com::OwnedSafeArray items(raw);
    std::vector<RefPtr<CTreeNode>> nodes;
    payload->mlGetNodes(nodes);
    if (nodes.empty() || !payload->mbHoldsNodes || !items) return E_OXN_FILE_NOT_FOUND;

    // The folders the items leave, once each, then the folder they enter.
    std::vector<RefPtr<CCacheObj>> changed;
    std::set<const CCacheObj*> seen;
    for (const RefPtr<CTreeNode>& node : nodes) {
        RefPtr<CCacheObj> parent;
        if (cache->mbGetParentFolder(node->moCacheObj, parent) && parent && seen.insert(parent.get()).second)
            changed.push_back(parent);
    }
    changed.push_back(target->moCacheObj);

    CComQIPtr<IItmFolder> folder(targetItem);
    if (!folder) return E_NOINTERFACE;
    CHalvaranDoc* document = command.mpoGetDocument();
    if (!document) return E_POINTER;
    if (const HRESULT hr = document->mhMove(cache->moViewID, folder, items.get()); FAILED(hr)) return hr;
    if (ViewFrameLink* frame = FrameOf(command)) frame->mhRefreshObjects(changed);
    return S_OK;
}

HRESULT ghLinkDroppedFiles(CCommandManager& command, const RefPtr<CDragDropContainer>& payload,
                           std::vector<RefPtr<CCacheObj>>& linked) {
    linked.clear();
    if (!payload) return E_INVALIDARG;
    CReportRecord* target = payload->mpoTargetRecord;
    if (!target || !target->moNode) return E_ITEM_INVALID_TARGET;
    SAFEARRAY* raw = nullptr;
    bool holdsNodes = false;
    if (const HRESULT hr = payload->mhToSafeArray(&raw, &holdsNodes); FAILED(hr)) return hr;
    const com::OwnedSafeArray paths(raw);
    if (holdsNodes) return E_ITEM_INVALID_SOURCE;

    CHalvaranDoc* document = command.mpoGetDocument();
    if (!document) return E_POINTER;
    SAFEARRAY* linkedRaw = nullptr;
    if (const HRESULT hr = document->mhLinkFileFromFilePath(target->moNode, paths.get(), &linkedRaw); FAILED(hr))
        return hr;
    const com::OwnedSafeArray objects(linkedRaw);
    const CCacheObjInner* inner = target->moNode->moCacheObj ? target->moNode->moCacheObj->moInner.get() : nullptr;
    if (inner && inner->mpoCache && objects) inner->mpoCache->mvFindObjects(objects.get(), linked);

    if (const HRESULT hr =
            payload->mhSetNodesFromCacheObjects(linked, dynamic_cast<MasterViewLink*>(command.mpoGetView()));
        FAILED(hr))
        return hr;
    if (ViewFrameLink* frame = FrameOf(command)) frame->mhRefreshSelection(false);
    return S_OK;
}

void gvInstallPasteContainerCommands() {
    gvSetItemCommandHandler(CommandHandler::kPaste,
                            [](CCommandManager& command, bool&) { return ghPasteContainer(command); });
}
