#include "explorer/document/drop_path_checks.h"

#include "explorer/document/halvaran_doc.h"

#include "explorer/data/get_folder.h"
#include "explorer/data/vault_node.h"

#include "common/error_codes.h"

#include "bellquist/enums.h"
#include "bellquist/item_names.h"
#include "com/bstr.h"
#include "winapi/shell_paths.h"
#include "winapi/text.h"

using namespace BellquistLib;

namespace {

std::u16string_view NamePart(std::u16string_view path) {
    while (!path.empty() && (path.back() == u'\\' || path.back() == u'/')) path.remove_suffix(1);
    const size_t separator = path.find_last_of(u"\\/");
    return separator == std::u16string_view::npos ? path : path.substr(separator + 1);
}

bool ContainsIgnoreCase(std::u16string_view text, std::u16string_view part) {
    const std::u16string folded = winapi::FoldCase(text);
    return folded.find(winapi::FoldCase(part)) != std::u16string::npos;
}

// Whether `path` begins with `root`, without regard to case or to which
// separator either uses (paths dropped from the desktop come with slashes).
bool BeginsWithRoot(std::u16string_view path, std::u16string_view root) {
    if (path.size() < root.size()) return false;
    for (size_t i = 0; i < root.size(); ++i) {
        const bool separators = (path[i] == u'\\' || path[i] == u'/') && (root[i] == u'\\' || root[i] == u'/');
        if (!separators && winapi::FoldCase(path[i]) != winapi::FoldCase(root[i])) return false;
    }
    return true;
}

}  // namespace

bool IsItemFilePath(std::u16string_view path) {
    return HasItemExtension(NamePart(path)) || ContainsIgnoreCase(path, u"<items>");
}

std::u16string GetNodeLocalPath(const RefPtr<CTreeNode>& node, const CHalvaranDoc* document) {
    if (!node || !node->moCacheObj || !node->moCacheObj->moInner || !node->moCacheObj->moInner->mpoItem) return {};
    BSTR raw = nullptr;
    if (FAILED(node->moCacheObj->moInner->mpoItem->get_Path(&raw))) {
        SysFreeString(raw);
        return {};
    }
    std::u16string path = com::BstrText(raw);
    SysFreeString(raw);
    if (!path.empty() && path.front() == u'\\') {
        RefPtr<CVaultNode> vault;
        if (!document || !document->mbFindNodeVault(node, &vault) || !vault) return {};
        std::u16string root = vault->moRootPath;
        while (!root.empty() && root.back() == u'\\') root.pop_back();
        path = root + path;
    }
    if (IsItemFilePath(path)) {
        while (!path.empty() && path.back() == u'\\') path.pop_back();
        path += u'\\';
    }
    return path;
}

HRESULT CanDropPathsOnNode(const CHalvaranDoc* document, const std::vector<std::u16string>& paths,
                           const RefPtr<CTreeNode>& target, LONG limit) {
    RefPtr<CVaultNode> vault;
    if (!document || !target || !target->moCacheObj || !target->moCacheObj->moInner ||
        !document->mbFindNodeVault(target, &vault) || !vault)
        return E_ITEM_INVALID_TARGET;
    const LONG type = target->moCacheObj->moInner->meType;
    const bool onFolder = type >= ItmObjectType_Root_ItemFolder && type <= ItmObjectType_ItemFolder;
    if (!onFolder && type != ItmObjectType_Item) return E_ITEM_INVALID_TARGET;
    if (paths.empty()) return E_ITEM_INVALID_SOURCE;

    const std::u16string& root = vault->moRootPath;
    LONG looked = 0;
    for (const std::u16string& path : paths) {
        if (limit >= 0 && looked++ >= limit) break;
        const bool itemPath = IsItemFilePath(path);
        if (path.empty() || (!itemPath && PathIsDirectoryW(path.c_str()))) return E_ITEM_INVALID_SOURCE;
        if (!BeginsWithRoot(path, root)) return E_ITEM_INVALID_TARGET;
        if (onFolder) {
            if (!itemPath) return E_ITEM_INVALID_SOURCE;
            HelperUtilsNS::GetFolder pathFolder(path);
            HelperUtilsNS::GetFolderItem targetFolder(target);
            if (!pathFolder.mbGetFolder() || !targetFolder.mbGetFolder() ||
                !winapi::EqualsIgnoreCase(pathFolder.Folder(), targetFolder.Folder()))
                continue;
            // An item folder dropped on the folder that holds it stays where
            // it is; one from the folder above may come down.
            if (ContainsIgnoreCase(path, u"<items>") && pathFolder.mbGetParentFolder() &&
                !winapi::EqualsIgnoreCase(pathFolder.ParentFolder(), targetFolder.Folder()))
                continue;
            return E_ITEM_INVALID_TARGET;
        }
        const std::u16string_view pathName = NamePart(path);
        const std::u16string& targetName = target->moCacheObj->moInner->moName;
        if (HasItemExtension(targetName) && HasItemExtension(pathName) &&
            winapi::EqualsIgnoreCase(targetName, pathName))
            return E_ITEM_INVALID_TARGET;
    }
    return S_OK;
}
