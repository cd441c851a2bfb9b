#include "explorer/interaction/paste_link_commands.h"

#include "explorer/interaction/application_payload.h"

#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"

#include "explorer/document/halvaran_doc.h"
#include "explorer/document/report_record.h"

#include "explorer/data/application_link.h"
#include "explorer/data/cache.h"
#include "explorer/data/item_helpers.h"
#include "explorer/data/link_op_refresh.h"
#include "explorer/data/node_descendants.h"
#include "explorer/data/refresh.h"

#include "common/error_codes.h"

#include "com/ccom_ptr.h"
#include "com/owned_safearray.h"
#include "ui/framework/frame_wnd.h"

#include <memory>
#include <vector>

using namespace BellquistLib;

namespace {

// A Cut or Drag moves its objects out of their parent items only when every
// one lies under an item (an item, file or BOM; a BOM adds its own flag to
// the file's). An item in a folder is no link: such a payload is linked
// without removal.
constexpr DWORD kUnderItemFlags = kHoldsItemUnderItem | kHoldsFileUnderItem | kHoldsBomUnderItem;

bool MovesOutOfItems(const CDragDropContainer& payload) {
    if (payload.mlOperation != kPayloadCut && payload.mlOperation != kPayloadDrag) return false;
    const DWORD flags = payload.mlKindFlags;
    return flags != kKindFlagsNotComputed && flags != 0 && (flags & ~kUnderItemFlags) == 0;
}

RefPtr<CTreeNode> TargetNode(const CDragDropContainer& payload) {
    return payload.mpoTargetRecord ? payload.mpoTargetRecord->moNode : nullptr;
}

// The vault the dispatcher attached for the command: the document's current
// one, with its cache.
struct CommandVault {
    CHalvaranDoc* document = nullptr;
    GUID viewId{};
    CCache* cache = nullptr;
};
HRESULT CurrentVault(CCommandManager& command, CommandVault& out) {
    out.document = command.mpoGetDocument();
    const GUID* current = out.document ? out.document->mpoGetCurrentVault() : nullptr;
    if (!current) return E_POINTER;
    out.viewId = *current;
    out.cache = out.document->GetVaultCache(out.viewId);
    return out.cache ? S_OK : E_POINTER;
}

// Silent check-out of `objects`, then the frame refreshes them.
HRESULT CheckOutSilently(CCommandManager& command, const CommandVault& vault, std::vector<RefPtr<CCacheObj>>& objects) {
    SAFEARRAY* raw = nullptr;
    if (HRESULT hr = CacheObjsToSafeArray(objects, &raw); FAILED(hr)) return hr;
    const com::OwnedSafeArray items(raw);
    if (HRESULT hr = vault.document->mhCheckOut(vault.viewId, items.get(), VARIANT_TRUE); FAILED(hr)) return hr;
    // The check-out stands; a failed refresh of the views does not undo it.
    if (auto* frame = dynamic_cast<ViewFrameLink*>(command.mpoGetFrame())) frame->mhRefreshObjects(objects);
    return S_OK;
}

}  // namespace

HRESULT ghPasteLinks(CCommandManager& command, RefPtr<CDragDropContainer> payload, CCache* cache,
                     CReportRecord* targetRecord) {
    if (!payload || !cache) return E_INVALIDARG;
    const RefPtr<CTreeNode> target = targetRecord ? targetRecord->moNode : nullptr;
    if (!target || !target->moCacheObj || glNodeType(target) != ItmObjectType_Item) return E_ITEM_INVALID_TARGET;
    if (payload->mlPasteMark != kPasteMarkPasting || payload->mlOperation == kPayloadFiles) return S_OK;
    CommandViewLink* view = command.mpoGetViewLink();
    const RefPtr<CVaultNode> vault = view ? view->GetViewVault() : nullptr;
    if (!vault || !vault->mpoGetItmManager()) return E_POINTER;

    // Released without a commit on every early return: the item cache then
    // rolls the link changes back.
    CComPtr<ILocalTransactionMgr> transaction;
    if (HRESULT hr = vault->mpoGetItmManager()->BeginLocalTransaction(&transaction); FAILED(hr)) return hr;
    if (!transaction) return E_POINTER;
    if (HRESULT hr = transaction->BeginTransaction(); FAILED(hr)) return hr;

    std::vector<RefPtr<CTreeNode>> nodes;
    payload->mlGetNodes(nodes);
    std::vector<RefPtr<CCacheObj>> objects;
    NodesToCacheObjs(nodes, objects);

    std::vector<std::shared_ptr<LinkOpRefresh>> changed;
    if (MovesOutOfItems(*payload)) {
        if (HRESULT hr = cache->mhApplyLinkOperation(nullptr, objects, LinkOp_Remove, transaction, &changed);
            FAILED(hr))
            return hr;
    }
    RefPtr<CCacheObj> item = target->moCacheObj;
    if (HRESULT hr = cache->mhApplyLinkOperation(&item, objects, LinkOp_New, transaction, &changed); FAILED(hr))
        return hr;
    if (HRESULT hr = transaction->Commit(); FAILED(hr)) return hr;
    transaction = nullptr;

    // The links are in the item cache now; the cached items and the views
    // follow, all through one refresh step of the application's.
    RefreshNs::RefreshItemPtr step;
    if (RefreshNs::RefreshIF* application = GetApplicationRefresh()) {
        RefreshNs::RefreshItemI* made = nullptr;
        if (application->Refresh(0, cache, &made) == 1) step.reset(made);
    }
    for (const std::shared_ptr<LinkOpRefresh>& record : changed) record->mhApply(*cache, step.get());
    return S_OK;
}

HRESULT ghAutoCheckOutParents(CCommandManager& command, bool& /*refreshMark*/) {
    const RefPtr<CDragDropContainer> payload = GetClipboardContainer();
    if (!payload) return E_OXN_NULL_VALUE;
    const ItmMenuContext* context = command.mpoGetContext();
    if (!context) return E_POINTER;

    if (context->mlCommandId == static_cast<LONG>(kCmdCheckOutTarget)) {
        const RefPtr<CTreeNode> target = TargetNode(*payload);
        if (!target || !target->moCacheObj || !target->moCacheObj->moInner || !target->moCacheObj->moInner->mpoItem)
            return E_INVALIDARG;
        if (glNodeType(target) != ItmObjectType_Item) return S_OK;
        CommandVault vault;
        if (HRESULT hr = CurrentVault(command, vault); FAILED(hr)) return hr;
        std::vector<RefPtr<CCacheObj>> objects{target->moCacheObj};
        return CheckOutSilently(command, vault, objects);
    }

    std::vector<RefPtr<CCacheObj>> held;
    payload->mvGetCacheObjects(held, nullptr);
    if (held.empty()) return S_OK;
    CommandVault vault;
    if (HRESULT hr = CurrentVault(command, vault); FAILED(hr)) return hr;
    std::vector<RefPtr<CCacheObj>> parents;
    vault.cache->mvGetParentItems(held, parents);
    if (parents.empty()) return S_OK;
    return CheckOutSilently(command, vault, parents);
}

HRESULT ghPreloadTrees(CCommandManager& command, bool& /*refreshMark*/) {
    const RefPtr<CDragDropContainer> payload = GetClipboardContainer();
    if (!payload) return E_OXN_NULL_VALUE;
    const ItmMenuContext* context = command.mpoGetContext();
    if (!context) return E_POINTER;
    CommandVault vault;
    if (HRESULT hr = CurrentVault(command, vault); FAILED(hr)) return hr;

    std::vector<RefPtr<CTreeNode>> list;
    bool folderTarget = false;
    if (context->mlCommandId == static_cast<LONG>(kCmdPreloadTarget)) {
        const RefPtr<CTreeNode> target = TargetNode(*payload);
        if (!target || !target->moCacheObj || !target->moCacheObj->moInner) return E_INVALIDARG;
        const CCacheObjInner& inner = *target->moCacheObj->moInner;
        folderTarget = inner.meType != ItmObjectType_Item;
        if (inner.mbComplete || (folderTarget && inner.mbEnumerated)) return S_OK;
        list.push_back(target);
    } else if (payload->mbHoldsNodes) {
        for (const RefPtr<CTreeNode>& node : payload->moNodes)
            if (node) CollectDescendants(vault.cache, node, list, kLoadMaskNotLoaded);
    }
    if (list.empty()) return S_OK;
    if (folderTarget) return vault.document->mhEnumItemFolder(vault.viewId, list.front());

    SAFEARRAY* raw = nullptr;
    if (HRESULT hr = NodesToSafeArray(list, &raw); FAILED(hr)) return hr;
    const com::OwnedSafeArray items(raw);
    return vault.document->mhBatchGetTrees(vault.viewId, items.get(), true, false, nullptr);
}

void gvInstallPasteLinkCommands() {
    gvSetItemCommandHandler(CommandHandler::kAutoCheckOut, &ghAutoCheckOutParents);
    gvSetItemCommandHandler(CommandHandler::kPreloadTrees, &ghPreloadTrees);
}
