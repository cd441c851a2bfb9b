#include "folder_view_path.h"

#include "explorer/data/cache_obj.h"
#include "explorer/data/tree_node.h"
#include "explorer/data/vault_node.h"

#include "common/desktop_ini.h"

#include "winapi/text.h"

#include <string_view>

namespace {

constexpr std::u16string_view kItems = u"<items>";

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The length of `root` at the start of `path` when `path` lies in that
// folder (either separator, case ignored, the root's trailing separators
// not needed); npos otherwise.
size_t RootLength(std::u16string_view root, std::u16string_view path) {
    while (!root.empty() && IsSeparator(root.back())) root.remove_suffix(1);
    if (root.empty() || path.size() < root.size()) return std::u16string_view::npos;
    for (size_t at = 0; at < root.size(); ++at) {
        if (IsSeparator(root[at]) && IsSeparator(path[at])) continue;
        if (winapi::FoldCase(root[at]) != winapi::FoldCase(path[at])) return std::u16string_view::npos;
    }
    if (path.size() > root.size() && !IsSeparator(path[root.size()])) return std::u16string_view::npos;
    return root.size();
}

// Where "<items>" stands as a whole name in `path` (after a separator or at
// the start, before one or at the end), in any case; npos when nowhere.
size_t ItemsName(std::u16string_view path) {
    const std::u16string folded = winapi::FoldCase(path);
    const std::u16string marker = winapi::FoldCase(kItems);
    for (size_t at = folded.find(marker); at != std::u16string::npos; at = folded.find(marker, at + 1)) {
        const size_t after = at + marker.size();
        if ((at == 0 || IsSeparator(path[at - 1])) && (after == path.size() || IsSeparator(path[after]))) return at;
    }
    return std::u16string_view::npos;
}

// `rest` (the path after the view folder) below the vault's row.
std::u16string RowPath(const CVaultNode& vault, std::u16string_view rest) {
    std::u16string names(rest);
    for (char16_t& c : names)
        if (c == u'/') c = u'\\';
    while (!names.empty() && names.back() == u'\\') names.pop_back();
    while (!names.empty() && names.front() == u'\\') names.erase(0, 1);
    if (ItemsName(names) != 0) names = std::u16string(kItems) + (names.empty() ? u"" : u"\\") + names;
    const CCacheObj* root = vault.moTreeNode ? vault.moTreeNode->moCacheObj.get() : nullptr;
    const std::u16string& name = root && root->moInner ? root->moInner->moName : vault.moName;
    return u"\\" + name + u"\\" + names;
}

}  // namespace

std::u16string goFolderViewRowPath(const CVaultManager& vaults, const std::u16string& path) {
    for (const auto& [viewId, vault] : vaults.Vaults()) {
        if (!vault) continue;
        const size_t length = RootLength(vault->moRootPath, path);
        if (length != std::u16string_view::npos) return RowPath(*vault, std::u16string_view(path).substr(length));
    }
    const size_t items = ItemsName(path);
    if (items == std::u16string_view::npos || items == 0) return path;
    GUID viewId{};
    if (!GetDesktopIniGuid(path.substr(0, items).c_str(), kDesktopIniViewId, viewId)) return path;
    RefPtr<CVaultNode> vault = vaults.FindVaultNode(viewId);
    return vault ? RowPath(*vault, std::u16string_view(path).substr(items)) : path;
}
