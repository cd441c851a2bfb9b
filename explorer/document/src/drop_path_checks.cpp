#include "explorer/document/drop_path_checks.h"

#include "explorer/document/halvaran_doc.h"

#include "explorer/data/get_folder.h"
#include "explorer/data/item_helpers.h"
#include "explorer/data/vault_node.h"

#include "common/error_codes.h"

#include "bellquist/item_names.h"
#include "com/bstr.h"
#include "com/error_info.h"
#include "ui/framework/view.h"
#include "winapi/shell_paths.h"

using namespace BellquistLib;
using HelperUtilsNS::GetFolder;
using HelperUtilsNS::GetFolderItem;
using HelperUtilsNS::SamePathIgnoreCase;

namespace {

const CCacheObjInner* InnerOf(const RefPtr<CTreeNode>& node) {
    return node && node->moCacheObj ? node->moCacheObj->moInner.get() : nullptr;
}

bool EndsWithSeparator(std::u16string_view path) {
    return !path.empty() && (path.back() == u'\\' || path.back() == u'/');
}

// `objectPath` as a local path below `root`: a path relative to the vault
// (leading backslash) gets the view folder in front; an item path ends in
// exactly one backslash.
std::u16string LocalPathBelow(std::u16string root, std::u16string objectPath) {
    if (!objectPath.empty() && objectPath.front() == u'\\') {
        while (EndsWithSeparator(root)) root.pop_back();
        objectPath = root + objectPath;
    }
    if (IsItemFilePath(objectPath)) {
        while (EndsWithSeparator(objectPath)) objectPath.pop_back();
        objectPath += u'\\';
    }
    return objectPath;
}

// The node's object path (get_Path); empty when it cannot be had.
std::u16string ObjectPath(const RefPtr<CTreeNode>& node) {
    const CCacheObjInner* inner = InnerOf(node);
    if (!inner || !inner->mpoItem) return {};
    BSTR path = nullptr;
    if (FAILED(inner->mpoItem->get_Path(&path))) {
        SysFreeString(path);
        SetErrorInfo(0, nullptr);
        return {};
    }
    std::u16string text = com::BstrText(path);
    SysFreeString(path);
    return text;
}

// The last element's name, also of an item path that ends in a separator.
std::u16string_view FileNameOf(std::u16string_view path) {
    while (EndsWithSeparator(path)) path.remove_suffix(1);
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// A drop of `path` on the folder whose local folder is `targetFolder`.
HRESULT CheckPathOnFolder(const std::u16string& path, bool isItemPath, const std::u16string& targetFolder) {
    if (!isItemPath) return E_ITEM_INVALID_SOURCE;
    // An item's local path ends in a separator (GetNodeLocalPath): it is
    // still a file, in the folder above it.
    std::u16string file = path;
    if (HasItemExtension(FileNameOf(file)))
        while (EndsWithSeparator(file)) file.pop_back();
    GetFolder source(file);
    if (!source.mbGetFolder() || !SamePathIgnoreCase(source.Folder(), targetFolder)) return S_OK;
    // Already in the target: only an item folder whose folder one level up
    // is not the target still moves.
    const bool itemFolderPath = !HasItemExtension(FileNameOf(path)) && IsItemFilePath(path);
    if (itemFolderPath && source.mbGetParentFolder() && !SamePathIgnoreCase(source.ParentFolder(), targetFolder))
        return S_OK;
    return E_ITEM_INVALID_TARGET;
}

// A drop of `path` on the item `target`: anything but the item's own file.
HRESULT CheckPathOnItem(std::u16string_view path, const RefPtr<CTreeNode>& target) {
    std::u16string targetName = InnerOf(target)->moName;
    if (!HasItemExtension(targetName)) targetName += kItemExtension;
    const std::u16string_view fileName = FileNameOf(path);
    if (HasItemExtension(fileName) && SamePathIgnoreCase(fileName, targetName)) return E_ITEM_INVALID_TARGET;
    return S_OK;
}

// Whether paths may land on `target` by its kind (an item, or a root
// folder, vault or item folder) in a vault the document knows, which goes
// to `vault`.
bool PathTargetVault(const CHalvaranDoc* document, const RefPtr<CTreeNode>& target, RefPtr<CVaultNode>& vault) {
    if (!document || !document->mbFindNodeVault(target, &vault)) return false;
    const LONG type = InnerOf(target)->meType;
    return type == ItmObjectType_Item || (type >= ItmObjectType_Root_ItemFolder && type <= ItmObjectType_ItemFolder);
}

}  // namespace

std::u16string GetNodeLocalPath(const RefPtr<CTreeNode>& node, const CHalvaranDoc* document) {
    RefPtr<CVaultNode> vault;
    if (!InnerOf(node) || !document || !document->mbFindNodeVault(node, &vault)) return {};
    const std::u16string path = ObjectPath(node);
    if (path.empty()) return {};
    return LocalPathBelow(vault->moRootPath, path);
}

HRESULT CanDropPathsOnNodeKind(const CHalvaranDoc* document, const RefPtr<CTreeNode>& target) {
    RefPtr<CVaultNode> vault;
    return PathTargetVault(document, target, vault) ? S_OK : E_ITEM_INVALID_TARGET;
}

HRESULT CanDropPathsOnNode(const CHalvaranDoc* document, const std::vector<std::u16string>& paths,
                           const RefPtr<CTreeNode>& target, LONG limit) {
    RefPtr<CVaultNode> vault;
    if (!PathTargetVault(document, target, vault)) return E_ITEM_INVALID_TARGET;
    const bool onItem = InnerOf(target)->meType == ItmObjectType_Item;
    const bool onFolder = !onItem;
    if (paths.empty()) return E_ITEM_INVALID_SOURCE;

    // The target's folder as a local path: the object's own path is relative
    // to the vault, the dropped ones are local, so the two compare only once
    // the view folder is put in front.
    std::u16string targetFolder;
    if (onFolder) {
        GetFolderItem folder(target, LocalPathBelow(vault->moRootPath, ObjectPath(target)));
        if (folder.mbGetFolder()) targetFolder = folder.Folder();
    }

    const size_t count = limit >= 0 ? std::min(paths.size(), static_cast<size_t>(limit)) : paths.size();
    for (size_t i = 0; i < count; ++i) {
        const std::u16string& path = paths[i];
        const bool isItemPath = IsItemFilePath(path);
        if (path.empty() || (!isItemPath && PathIsDirectoryW(path.c_str()))) return E_ITEM_INVALID_SOURCE;
        if (!HelperUtilsNS::PathStartsWithIgnoreCase(path, vault->moRootPath)) return E_ITEM_INVALID_TARGET;
        const HRESULT hr = onFolder ? CheckPathOnFolder(path, isItemPath, targetFolder) : CheckPathOnItem(path, target);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT CanDropPaths(CView* view, const std::vector<std::u16string>& paths, const RefPtr<CTreeNode>& target) {
    const CHalvaranDoc* document = view ? dynamic_cast<CHalvaranDoc*>(view->GetDocument()) : nullptr;
    if (!document) return E_ITEM_INVALID_TARGET;
    return CanDropPathsOnNode(document, paths, target, -1);
}

bool IsNodeVaultConnected(const RefPtr<CTreeNode>& node, const CHalvaranDoc* document) {
    RefPtr<CVaultNode> vault;
    return document && document->mbFindNodeVault(node, &vault) && vault->mpoGetItmManager();
}
