#include "explorer/commands/object_info_commands.h"

#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"

#include "explorer/data/cache_obj.h"
#include "explorer/data/tree_node.h"

#include "explorer/support/desktop_programs.h"
#include "explorer/support/shell_properties.h"

#include "common/error_codes.h"

#include "com/bstr.h"
#include "com/bstr_t.h"
#include "ombriel/item_history.h"
#include "oxnvault/interfaces.h"
#include "ui/framework/frame_wnd.h"
#include "vennacle/sp_mgr.h"
#include "winapi/shell_paths.h"
#include "winapi/text.h"

#include <string>

using namespace BellquistLib;

namespace {

// Item flag bit 0: the item stands for a file linked to it.
constexpr LONG kItemLinksAFile = 1;
constexpr char16_t kItemsFolder[] = u"<items>";

// The row the command is for: the one selected row's item object; null
// with S_OK for any other number of rows, E_POINTER for a row without a
// cached object, E_ITEM_INVALID_OBJECT for one whose object never came from
// the item server.
HRESULT TheOneItem(CCommandManager& command, CComPtr<IItmObject>& item) {
    const std::vector<RefPtr<CTreeNode>> nodes = command.GetSelectedNodes();
    if (nodes.size() != 1) return S_OK;
    const RefPtr<CTreeNode>& node = nodes.front();
    if (!node || !node->moCacheObj || !node->moCacheObj->moInner) return E_POINTER;
    item = node->moCacheObj->moInner->mpoItem;
    return item ? S_OK : E_ITEM_INVALID_OBJECT;
}

RefPtr<CVaultNode> ViewVault(CCommandManager& command) {
    CommandViewLink* view = command.mpoGetViewLink();
    return view ? view->GetViewVault() : RefPtr<CVaultNode>();
}

HWND FrameWindow(CCommandManager& command) {
    CFrameWnd* frame = command.mpoGetFrame();
    return frame ? frame->m_hWnd : nullptr;
}

bool ReadPath(IItmObject* item, std::u16string& path) {
    _bstr_t text;
    if (item->get_Path(text.GetAddress()) != S_OK) return false;
    path = com::BstrText(text.GetBSTR());
    return true;
}

bool ReadLong(IItmObject* item, HRESULT (STDMETHODCALLTYPE IItmObject::*getter)(LONG*), LONG& value) {
    return (item->*getter)(&value) == S_OK;
}

// The path without its last element and the separator before it.
std::u16string WithoutFileSpec(std::u16string path) {
    PathRemoveFileSpecW(path.data());
    path.resize(std::char_traits<char16_t>::length(path.c_str()));
    return path;
}

std::u16string WithoutTrailingBackslash(std::u16string path) {
    PathRemoveBackslashW(path.data());
    path.resize(std::char_traits<char16_t>::length(path.c_str()));
    return path;
}

// What follows `prefix` in `path` (compared without case, as the system's
// paths are); the whole path when it does not start with the prefix or
// holds nothing after it.
std::u16string AfterPrefix(const std::u16string& path, const std::u16string& prefix) {
    if (path.size() <= prefix.size()) return path;
    if (winapi::FoldCase(std::u16string_view(path).substr(0, prefix.size())) != winapi::FoldCase(prefix)) return path;
    return path.substr(prefix.size());
}

std::u16string WithSingleBackslashes(std::u16string text) {
    for (std::size_t at; (at = text.find(u"\\\\")) != std::u16string::npos;) text.erase(at, 1);
    return text;
}

}  // namespace

PropertiesPaths goPropertiesPaths(LONG type, const std::u16string& path, const std::u16string& rootPath) {
    switch (type) {
    case ItmObjectType_Item: {
        const std::u16string prefix = path.find(kItemsFolder) != std::u16string::npos
                                          ? WithSingleBackslashes(rootPath + u"\\" + kItemsFolder + u"\\")
                                          : rootPath;
        return {rootPath, WithoutFileSpec(WithoutTrailingBackslash(AfterPrefix(path, prefix))) + u"\\"};
    }
    case ItmObjectType_Vault:
    case ItmObjectType_ItemFolder:
        return {rootPath, AfterPrefix(path, rootPath)};
    default:
        return {WithoutFileSpec(path), path};
    }
}

HRESULT ghShowHistoryCommand(CCommandManager& command, bool& /*refreshMark*/) {
    CComPtr<IItmObject> item;
    if (const HRESULT hr = TheOneItem(command, item); FAILED(hr) || !item) return hr;
    const RefPtr<CVaultNode> vault = ViewVault(command);
    if (!vault) return E_POINTER;
    std::u16string path;
    // The id alone may name a BOM, a document and a folder at once: the kind
    // goes with it.
    ItmObjectType type{};
    LONG parentProjectId = 0, id = 0;
    if (!ReadPath(item, path) || item->get_Type(&type) != S_OK ||
        !ReadLong(item, &IItmObject::get_ParentProjectID, parentProjectId) || !ReadLong(item, &IItmObject::get_ID, id))
        return E_ITEM_INVALID_OBJECT;
    const RefPtr<DbInfo> info = vault->GetDbInfo();
    if (!info) return E_POINTER;
    if (!vault->mpoGetVault()) return S_OK;
    CComPtr<OxnVaultLib::IOxnVault5> vaultObject;
    vault->mpoGetVault()->QueryInterface(com::uuidof<OxnVaultLib::IOxnVault5>(),
                                         reinterpret_cast<void**>(&vaultObject));
    // The dialog gets a reference of its own for its call, dropped after it:
    // the connection stays the vault node's (and the DbInfo's) whatever the
    // dialog does with it.
    SpMgrPtr held;
    if (SpMgr* connection = info->mpoSpMgr.get()) {
        connection->AddRef();
        held.reset(connection);
    }
    gvShowItemHistory(path.c_str(), type, parentProjectId, id, info->mlUserID, held.get(),
                      vaultObject.GetInterfacePtr(), FrameWindow(command));
    return S_OK;
}

HRESULT ghShowPropertiesCommand(CCommandManager& command, bool& /*refreshMark*/) {
    CComPtr<IItmObject> item;
    if (const HRESULT hr = TheOneItem(command, item); FAILED(hr) || !item) return hr;
    const RefPtr<CVaultNode> vault = ViewVault(command);
    if (!vault) return E_POINTER;
    ItmObjectType type{};
    LONG parentProjectId = 0, id = 0;
    if (item->get_Type(&type) != S_OK || !ReadLong(item, &IItmObject::get_ParentProjectID, parentProjectId) ||
        !ReadLong(item, &IItmObject::get_ID, id))
        return E_ITEM_INVALID_OBJECT;
    const bool folder = type == ItmObjectType_Vault || type == ItmObjectType_ItemFolder;
    const LONG folderId = folder ? id : parentProjectId;
    const LONG itemId = folder ? 0 : id;
    const RefPtr<DbInfo> info = vault->GetDbInfo();
    if (!info) return E_POINTER;
    if (!vault->mpoGetVault()) return S_OK;
    std::u16string path;
    if (!ReadPath(item, path)) return E_ITEM_INVALID_OBJECT;
    const PropertiesPaths paths = goPropertiesPaths(type, path, info->moRootPath);
    ShowShellProperties(paths.first.c_str(), paths.second.c_str(), type, folderId, itemId, info->mpoSpMgr.get(),
                        FrameWindow(command));
    return S_OK;
}

HRESULT ghBrowseToCommand(CCommandManager& command, bool& /*refreshMark*/) {
    CComPtr<IItmObject> item;
    if (FAILED(TheOneItem(command, item)) || !item) return S_OK;
    std::u16string path;
    if (!ReadPath(item, path)) return S_OK;
    LONG flags = 0;
    _bstr_t linked;
    if (item->get_ItemObjectFlags(&flags) == S_OK && (flags & kItemLinksAFile) != 0 &&
        item->get_LinkedFileName(linked.GetAddress()) == S_OK && linked.length() != 0)
        path = WithoutFileSpec(path) + u"\\" + com::BstrText(linked.GetBSTR());
    gvShowInFileManager(path);
    return S_OK;
}

HRESULT ghViewFileCommand(CCommandManager& command, bool& /*refreshMark*/) {
    CComPtr<IItmObject> item;
    if (const HRESULT hr = TheOneItem(command, item); FAILED(hr) || !item) return hr;
    if (!ViewVault(command)) return E_POINTER;
    ItmObjectType type{};
    if (item->get_Type(&type) != S_OK) return E_ITEM_INVALID_OBJECT;
    if (type == ItmObjectType_Vault || type == ItmObjectType_ItemFolder) return S_OK;
    std::u16string path;
    if (!ReadPath(item, path)) return E_ITEM_INVALID_OBJECT;
    gvOpenWithDefaultApplication(path, FrameWindow(command));
    return S_OK;
}

void gvInstallObjectInfoCommands() {
    gvSetItemCommandHandler(CommandHandler::kHistory, &ghShowHistoryCommand);
    gvSetItemCommandHandler(CommandHandler::kProperties, &ghShowPropertiesCommand);
    gvSetItemCommandHandler(CommandHandler::kBrowseTo, &ghBrowseToCommand);
    gvSetItemCommandHandler(CommandHandler::kViewFile, &ghViewFileCommand);
}
