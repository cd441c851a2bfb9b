#include "explorer/commands/get_version_commands.h"

#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"
#include "explorer/commands/selected_item_array.h"

#include "explorer/document/halvaran_doc.h"

#include "explorer/data/item_helpers.h"

#include "common/error_codes.h"

#include "com/variant.h"

#include <optional>

namespace {

// The picked version: a value that fits a 32-bit integer and is 0 or more.
// The submenu stores it unsigned 64-bit; a value too large for the item
// server's version, an empty argument or a negative one names no version.
std::optional<LONG> PickedVersion(const VARIANT& argument) {
    if (argument.vt == VT_EMPTY || argument.vt == VT_NULL) return std::nullopt;
    VARIANT version;
    VariantInit(&version);
    if (FAILED(VariantChangeType(&version, &argument, 0, VT_I4))) return std::nullopt;
    const LONG value = version.lVal;
    VariantClear(&version);
    if (value < 0) return std::nullopt;
    return value;
}

}  // namespace

HRESULT ghGetLatestVersionCommand(CCommandManager& command, bool& /*refreshMark*/) {
    CHalvaranDoc* document = command.mpoGetDocument();
    if (!document || !command.mpoGetContext()) return E_POINTER;
    const GUID* vault = document->mpoGetCurrentVault();
    if (!vault) return E_OXN_MISSING_VIEW_INFO;
    const std::vector<RefPtr<CTreeNode>> nodes =
        FilterNodesByType(command.GetSelectedNodes(), kTypeMaskItem | kTypeMaskFolder);
    if (nodes.empty()) return S_OK;
    com::OwnedSafeArray items;
    if (const HRESULT hr = ghBuildItemArray(nodes, items); FAILED(hr)) return hr;
    return document->mhGetLatestVersion(*vault, items.get(), false);
}

HRESULT ghGetVersionCommand(CCommandManager& command, bool& /*refreshMark*/) {
    CHalvaranDoc* document = command.mpoGetDocument();
    if (!document || !command.mpoGetContext()) return E_POINTER;
    const GUID* vault = document->mpoGetCurrentVault();
    if (!vault) return E_OXN_MISSING_VIEW_INFO;
    const std::vector<RefPtr<CTreeNode>> nodes = command.GetSelectedNodes();
    if (nodes.size() != 1) return S_OK;
    const RefPtr<CTreeNode>& node = nodes.front();
    if (!node || !node->moCacheObj || !node->moCacheObj->moInner || !node->moCacheObj->moInner->mpoItem) return S_OK;
    const std::optional<LONG> version = PickedVersion(command.mpoGetContext()->moArgument);
    if (!version) return S_OK;
    return document->mhGetSpecificVersion(*vault, node->moCacheObj->moInner->mpoItem.GetInterfacePtr(), *version);
}

void gvInstallGetVersionCommands() {
    gvSetItemCommandHandler(CommandHandler::kGetLatestVersion, &ghGetLatestVersionCommand);
    gvSetItemCommandHandler(CommandHandler::kGetVersion, &ghGetVersionCommand);
}
