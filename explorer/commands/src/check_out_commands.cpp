#include "explorer/commands/check_out_commands.h"

#include "explorer/commands/action_pane_command_link.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"
#include "explorer/commands/selected_item_array.h"

#include "explorer/document/halvaran_doc.h"

#include "explorer/data/cache.h"
#include "explorer/data/get_versions_refresh.h"
#include "explorer/data/item_helpers.h"

#include "common/error_codes.h"

#include "com/com_error.h"
#include "com/variant.h"
#include "ui/framework/view.h"

#include <set>

using namespace BellquistLib;

namespace {

constexpr LONG kItemsFoldersBoms = kTypeMaskItem | kTypeMaskFolder | kTypeMaskBom;
// Item flag bit 0 of a file: the file is left out of a state change.
constexpr LONG kFileKeptOutOfStateChange = 1;

template <class Operation>
HRESULT RunOnFilteredSelection(CCommandManager& command, HRESULT whenEmpty, Operation operation) {
    CHalvaranDoc* document = nullptr;
    GUID vault{};
    if (const HRESULT hr = command.mhGetHandlerVault(document, vault); FAILED(hr)) return hr;
    const std::vector<RefPtr<CTreeNode>> nodes = FilterNodesByType(command.GetSelectedNodes(), kItemsFoldersBoms);
    if (nodes.empty()) return whenEmpty;
    com::OwnedSafeArray items;
    if (const HRESULT hr = ghBuildItemArray(nodes, items); FAILED(hr)) return hr;
    return operation(*document, vault, items.get());
}

// A BOM checked in changes what its parent items show; a parent that was
// checked in itself was fetched again by the check-in already.
void RefreshParentsOfBoms(CHalvaranDoc& document, const GUID& vault, const std::vector<RefPtr<CTreeNode>>& nodes) {
    CCache* cache = document.GetVaultCache(vault);
    if (!cache) return;
    std::vector<RefPtr<CCacheObj>> boms;
    std::set<LONG> others;
    for (const RefPtr<CTreeNode>& node : nodes) {
        if (glNodeType(node) == ItmObjectType_BOM)
            boms.push_back(node->moCacheObj);
        else
            others.insert(node->moCacheObj->moInner->mlID);
    }
    if (boms.empty()) return;
    std::vector<RefPtr<CCacheObj>> parents;
    cache->mvGetParentItems(boms, parents, &others);
    // The parents' fresh trees into the cache and the views. The check-in is
    // done; a failed refresh leaves only the explorer's copy stale, which the
    // next refresh mends.
    ghRunObjectsRefresh(*cache, parents);
}

bool LeftOutOfStateChange(const RefPtr<CTreeNode>& node) {
    if (glNodeType(node) != ItmObjectType_File) return false;
    IItmObject* item = node->moCacheObj->moInner->mpoItem.GetInterfacePtr();
    LONG flags = 0;
    // A file whose flags cannot be read is handed on: the item server judges
    // it.
    return item && SUCCEEDED(item->get_ItemObjectFlags(&flags)) && (flags & kFileKeptOutOfStateChange) != 0;
}

}  // namespace

HRESULT ghCheckOutCommand(CCommandManager& command, bool& /*refreshMark*/) {
    return RunOnFilteredSelection(command, S_OK, [](CHalvaranDoc& document, const GUID& vault, SAFEARRAY* items) {
        return document.mhCheckOut(vault, items, VARIANT_FALSE);
    });
}

HRESULT ghUndoCheckOutCommand(CCommandManager& command, bool& /*refreshMark*/) {
    return RunOnFilteredSelection(command, S_OK, [](CHalvaranDoc& document, const GUID& vault, SAFEARRAY* items) {
        return document.mhUndoCheckOut(vault, items);
    });
}

HRESULT ghCheckInCommand(CCommandManager& command, bool& /*refreshMark*/) {
    CHalvaranDoc* document = nullptr;
    GUID vault{};
    if (const HRESULT hr = command.mhGetHandlerVault(document, vault); FAILED(hr)) return hr;
    const std::vector<RefPtr<CTreeNode>> nodes = FilterNodesByType(command.GetSelectedNodes(), kItemsFoldersBoms);
    if (nodes.empty()) return S_FALSE;
    if (const auto* pane = dynamic_cast<const ActionPaneCommandLink*>(document->mpoGetActionPaneView());
        pane && pane->mbPreviewHoldsCheckIn())
        return S_FALSE;
    com::OwnedSafeArray items;
    if (const HRESULT hr = ghBuildItemArray(nodes, items); FAILED(hr)) return hr;
    const HRESULT hr = document->mhCheckIn(vault, items.get());
    if (FAILED(hr)) return hr;
    RefreshParentsOfBoms(*document, vault, nodes);
    return hr;
}

HRESULT ghChangeStateCommand(CCommandManager& command, bool& refreshMark) {
    CHalvaranDoc* document = nullptr;
    GUID vault{};
    if (const HRESULT hr = command.mhGetHandlerVault(document, vault); FAILED(hr)) return hr;
    const std::vector<RefPtr<CTreeNode>> selected = command.GetSelectedNodes();
    if (selected.empty()) return S_OK;
    std::vector<RefPtr<CTreeNode>> kept;
    for (const RefPtr<CTreeNode>& node : selected)
        if (!LeftOutOfStateChange(node)) kept.push_back(node);
    if (kept.empty()) return E_OXN_NULL_VALUE;
    com::OwnedSafeArray items;
    if (const HRESULT hr = ghBuildItemArray(kept, items); FAILED(hr)) return hr;

    ItmMenuContext& context = *command.mpoGetContext();
    VARIANT name;
    VariantInit(&name);
    if (const HRESULT converted = VariantChangeType(&name, &context.moArgument, 0, VT_BSTR); FAILED(converted))
        _com_issue_error(converted);
    const CString transition(name.bstrVal ? name.bstrVal : u"");
    VariantClear(&name);
    if (transition.IsEmpty()) return S_OK;

    LONG refreshed = 0;
    const HRESULT hr = document->mhChangeState(vault, items.get(), transition, &refreshed, context.mbRevoke);
    // Items may have changed before a failure: the mark holds either way.
    refreshMark = refreshed != 0;
    // The document destroys the array when the change succeeds.
    if (SUCCEEDED(hr)) items.release();
    if (SUCCEEDED(hr) && kept.size() == 1 && glNodeType(kept.front()) == ItmObjectType_BOM && command.mbInActionPane())
        if (auto* pane = dynamic_cast<ActionPaneCommandLink*>(command.mpoGetView())) pane->mvForgetShownBom();
    return hr;
}

HRESULT ghFetchSelectedTreesCommand(CCommandManager& command, bool& /*refreshMark*/) {
    CHalvaranDoc* document = nullptr;
    GUID vault{};
    if (const HRESULT hr = command.mhGetHandlerVault(document, vault); FAILED(hr)) return hr;
    const std::vector<RefPtr<CTreeNode>> nodes = command.GetSelectedNodes();
    if (nodes.empty()) return S_OK;
    com::OwnedSafeArray items;
    if (const HRESULT hr = ghBuildItemArray(nodes, items); FAILED(hr)) return hr;
    return document->mhBatchGetTrees(vault, items.get(), true, false, nullptr);
}

void gvInstallCheckOutCommands() {
    gvSetItemCommandHandler(CommandHandler::kCheckOut, &ghCheckOutCommand);
    gvSetItemCommandHandler(CommandHandler::kUndoCheckOut, &ghUndoCheckOutCommand);
    gvSetItemCommandHandler(CommandHandler::kCheckIn, &ghCheckInCommand);
    gvSetItemCommandHandler(CommandHandler::kChangeState, &ghChangeStateCommand);
    gvSetItemCommandHandler(CommandHandler::kFetchSelectedTrees, &ghFetchSelectedTreesCommand);
}
