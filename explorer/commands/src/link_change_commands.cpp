#include "explorer/commands/link_change_commands.h"

#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"

#include "explorer/document/halvaran_doc.h"

#include "explorer/data/cache.h"
#include "explorer/data/item_helpers.h"

#include "common/error_codes.h"

#include "com/owned_safearray.h"

#include <vector>

using namespace BellquistLib;

namespace {

// The cache of the document's current vault; null without one.
CCache* CurrentCache(CCommandManager& command, GUID* viewId = nullptr) {
    CHalvaranDoc* document = command.mpoGetDocument();
    const GUID* current = document ? document->mpoGetCurrentVault() : nullptr;
    if (!current) return nullptr;
    if (viewId) *viewId = *current;
    return document->GetVaultCache(*current);
}

}  // namespace

HRESULT ghApplyLinkChange(CCommandManager& command, ItmLinkOperation operation) {
    // A switch changes how an item links a file; only files take part.
    const LONG mask = operation == LinkOp_Switch ? kTypeMaskFile : kTypeMaskAny;
    std::vector<RefPtr<CTreeNode>> nodes;
    for (const RefPtr<CTreeNode>& node : command.GetSelectedNodes())
        if (node && MatchesObjectTypeMask(node->moCacheObj, mask)) nodes.push_back(node);
    std::vector<RefPtr<CCacheObj>> objects;
    NodesToCacheObjs(nodes, objects);
    if (objects.empty()) return S_OK;
    CCache* cache = CurrentCache(command);
    if (!cache) return E_POINTER;
    return cache->mhApplyLinkOperation(nullptr, objects, operation, nullptr, nullptr);
}

HRESULT ghUpdateFromFile(CCommandManager& command, UINT commandId) {
    if (!command.mpoGetView()) return S_OK;
    const std::vector<RefPtr<CTreeNode>> selected = command.GetSelectedNodes();
    if (selected.size() != 1) return S_OK;
    const RefPtr<CTreeNode>& node = selected.front();
    if (!node || !node->moCacheObj || !node->moCacheObj->moInner || !node->moCacheObj->moInner->mpoItem)
        return E_ITEM_INVALID_OBJECT;
    if (node->moCacheObj->moInner->meType != ItmObjectType_Item) return E_ITEM_INVALID_TARGET;

    SAFEARRAY* raw = nullptr;
    if (const HRESULT hr = CacheObjsToSafeArray({node->moCacheObj}, &raw); FAILED(hr)) return hr;
    const com::OwnedSafeArray items(raw);
    if (commandId != kCmdUpdateFromFile) return E_INVALIDARG;
    GUID viewId{};
    if (!CurrentCache(command, &viewId)) return E_POINTER;
    const HRESULT hr = command.mpoGetDocument()->mhUpdateItemsFromDynLink(viewId, items.get());
    if (SUCCEEDED(hr)) node->moCacheObj->mvSetModifiedNow();
    return hr;
}

void gvInstallLinkChangeCommands() {
    gvSetItemCommandHandler(CommandHandler::kRemoveFromItem,
                            [](CCommandManager& command, bool&) { return ghApplyLinkChange(command, LinkOp_Remove); });
    gvSetItemCommandHandler(CommandHandler::kChangeLinkType,
                            [](CCommandManager& command, bool&) { return ghApplyLinkChange(command, LinkOp_Switch); });
    gvSetItemCommandHandler(CommandHandler::kUpdateFromFile, [](CCommandManager& command, bool&) {
        const ItmMenuContext* context = command.mpoGetContext();
        return ghUpdateFromFile(command, context ? static_cast<UINT>(context->mlCommandId) : 0);
    });
}
