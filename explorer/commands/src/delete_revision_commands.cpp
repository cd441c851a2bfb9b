#include "explorer/commands/delete_revision_commands.h"

#include "explorer/commands/action_pane_command_link.h"
#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"
#include "explorer/commands/selected_item_array.h"

#include "explorer/document/halvaran_doc.h"

#include "explorer/data/item_helpers.h"

#include "ui/framework/view.h"

#include "common/error_codes.h"

#include <algorithm>

using namespace BellquistLib;

HRESULT ghDeleteCommand(CCommandManager& command, bool& /*refreshMark*/) {
    CHalvaranDoc* document = nullptr;
    GUID vault{};
    if (const HRESULT hr = command.mhGetHandlerVault(document, vault); FAILED(hr)) return hr;
    const std::vector<RefPtr<CTreeNode>> nodes =
        FilterNodesByType(command.GetSelectedNodes(), kTypeMaskItem | kTypeMaskFolder | kTypeMaskBom);
    if (nodes.empty()) return S_FALSE;
    // A vault is never deleted from here; the rest of such a selection is
    // left alone too, so that the user sees the whole selection refused.
    if (std::any_of(nodes.begin(), nodes.end(),
                    [](const RefPtr<CTreeNode>& node) { return glNodeType(node) == ItmObjectType_Vault; }))
        return S_FALSE;
    com::OwnedSafeArray items;
    if (const HRESULT hr = ghBuildItemArray(nodes, items); FAILED(hr)) return hr;
    const bool destroy = command.mpoGetContext()->mlCommandId == static_cast<LONG>(kCmdDestroy);
    return document->mhDelete(vault, destroy ? VARIANT_TRUE : VARIANT_FALSE, items.get());
}

HRESULT ghIncrementRevisionCommand(CCommandManager& command, bool& /*refreshMark*/) {
    CHalvaranDoc* document = nullptr;
    GUID vault{};
    if (const HRESULT hr = command.mhGetHandlerVault(document, vault); FAILED(hr)) return hr;
    const std::vector<RefPtr<CTreeNode>> nodes = command.GetSelectedNodes();
    com::OwnedSafeArray items;
    // Nothing selected is a failure here (E_OXN_NULL_VALUE), shown by the
    // caller: the user asked for a revision of nothing.
    if (const HRESULT hr = ghBuildItemArray(nodes, items); FAILED(hr)) return hr;
    const HRESULT hr = document->mhIncrRevision(vault, items.get());
    if (SUCCEEDED(hr) && nodes.size() == 1 && glNodeType(nodes.front()) == ItmObjectType_BOM && command.mbInActionPane())
        if (auto* pane = dynamic_cast<ActionPaneCommandLink*>(command.mpoGetView())) pane->mvForgetShownBom();
    return hr;
}

void gvInstallDeleteRevisionCommands() {
    gvSetItemCommandHandler(CommandHandler::kDelete, &ghDeleteCommand);
    gvSetItemCommandHandler(CommandHandler::kIncrementRevision, &ghIncrementRevisionCommand);
}
