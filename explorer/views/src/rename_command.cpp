#include "explorer/views/rename_command.h"

#include "explorer/views/command_gui_objects.h"
#include "explorer/views/master_view_helper.h"

#include "explorer/interaction/master_view_link.h"
#include "explorer/interaction/user_permissions.h"

#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"

#include "explorer/document/halvaran_doc.h"
#include "explorer/document/report_record.h"
#include "explorer/document/selection_helper.h"

#include "explorer/data/application_link.h"
#include "explorer/data/cache.h"
#include "explorer/data/item_path_iterator.h"
#include "explorer/data/refresh.h"
#include "explorer/data/vault_node.h"

#include "explorer/support/localised_text.h"

#include "common/error_codes.h"

#include "bellquist/item_names.h"
#include "com/bstr.h"
#include "ui/framework/afx_message_box.h"
#include "ui/framework/view.h"
#include "ui/toolkit/report/report_row.h"
#include "winapi/text.h"
#include "winapi/visible_text.h"
#include "winapi/wide_format.h"

#include <string>
#include <vector>

using namespace BellquistLib;

namespace {

// The longest local path and name the vault's file system takes.
constexpr size_t kMaxPath = 255;
// The folder below the view folder that holds the item folders' tree.
constexpr size_t kItemsFolderLength = 7;  // "<items>"

std::u16string Trimmed(std::u16string_view text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && iswspace(text[first])) ++first;
    while (last > first && iswspace(text[last - 1])) --last;
    return std::u16string(text.substr(first, last - first));
}

void ShowRefusedName(const std::u16string& name, const WCHAR* refused) {
    const std::u16string format =
        goLocalisedText(36, nullptr, u"\"%s\" is not a valid Item Name.\nThe name may not contain: \"%s\"!");
    const std::u16string shown = winapi::VisibleText(name);
    AfxMessageBox(winapi::FormatTexts(format.c_str(), {shown.c_str(), refused}).c_str(), MB_ICONEXCLAMATION | MB_OK);
}

RefPtr<CTreeNode> RowToRename(CCommandManager& command, CReportRecord* record) {
    if (record) return record->moNode;
    const std::vector<RefPtr<CTreeNode>> selected = command.GetSelectedNodes();
    return selected.size() == 1 ? selected.front() : RefPtr<CTreeNode>();
}

}  // namespace

bool gbIsValidItemName(std::u16string_view name) {
    const std::u16string trimmed = Trimmed(name);
    if (trimmed.empty()) return false;
    if (trimmed.find(u'\\') != std::u16string::npos) {
        ShowRefusedName(trimmed, u"\\");
        return false;
    }
    const std::u16string folded = winapi::FoldCase(trimmed);
    if (folded.find(winapi::FoldCase(kItemExtension)) != std::u16string::npos ||
        folded.find(winapi::FoldCase(u"<items>")) != std::u16string::npos) {
        ShowRefusedName(trimmed, u".<item> <items>");
        return false;
    }
    return true;
}

HRESULT ghRename(CCommandManager& command, CReportRecord* record) {
    const ItmMenuContext* context = command.mpoGetContext();
    if (!context || context->moNewName.length() == 0) return S_OK;
    const RefPtr<CTreeNode> node = RowToRename(command, record);
    if (!node || !node->moCacheObj || !node->moCacheObj->moInner || !node->moCacheObj->moInner->mpoItem) return S_OK;
    const std::u16string requested = Trimmed(static_cast<const OLECHAR*>(context->moNewName));
    if (!gbIsValidItemName(requested)) return S_OK;
    const CString shown = node->GetDisplayName();
    if (requested == shown.GetString()) return S_OK;

    CHalvaranDoc* document = command.mpoGetDocument();
    if (!document || !document->mpoGetCurrentVault()) return S_FALSE;

    // The selection of the view: its vault tells an object checked out here.
    auto* view = dynamic_cast<MasterViewLink*>(command.mpoGetView());
    CMasterViewHelper helper(view);
    RefPtr<SelectionHelper> selection(new SelectionHelper(view ? &helper : nullptr, &node, &node + 1));
    MenuRights rights;
    if (FAILED(ghQueryMenuRights(document, selection, rights))) return E_OXN_PERMISSION_DENIED;
    if (!UserPermissions(document, selection, std::move(rights)).HasPermission(kCmdRename)) {
        AfxMessageBox(goLocalisedText(46, nullptr, u"You lack permission to rename this item").c_str(), MB_OK);
        return S_OK;
    }

    const RefPtr<CCacheObj>& object = node->moCacheObj;
    CCacheObjInner& inner = *object->moInner;
    CCache* cache = inner.mpoCache;
    CVaultNode* vault = cache ? cache->Owner() : nullptr;
    if (!vault) return E_POINTER;
    std::u16string newName = requested;
    std::u16string oldName = shown.GetString();
    if (inner.meType == ItmObjectType_Item) {
        newName += kItemExtension;
        oldName += kItemExtension;
    }

    // The new path: the folder path with the old name at its end replaced.
    std::u16string newPath = cache->GetFolderPath(object).GetString();
    if (newPath.size() >= oldName.size() &&
        winapi::EqualsIgnoreCase(std::u16string_view(newPath).substr(newPath.size() - oldName.size()), oldName))
        newPath.resize(newPath.size() - oldName.size());
    newPath += newName;
    const size_t localLength =
        newPath.size() - std::min(newPath.size(), vault->moName.size()) + kItemsFolderLength + vault->moRootPath.size();
    if (localLength >= kMaxPath || newName.size() >= kMaxPath) return E_OXN_PATH_TOO_LONG;

    if (HRESULT hr = document->mhRename(vault->moViewID, inner.mpoItem, CString(newName.c_str())); FAILED(hr))
        return hr;

    // The name as the item server now has it.
    BSTR live = nullptr;
    if (SUCCEEDED(inner.mpoItem->get_Name(&live)) && live) inner.moName = com::BstrText(live);
    SysFreeString(live);
    if (inner.meType == ItmObjectType_Vault || inner.meType == ItmObjectType_ItemFolder)
        cache->mvUpdateChildPaths(inner.mpoItem);

    // An item renamed in the action pane: its folder's row is shown again.
    CReportRecord* reselect = nullptr;
    if (inner.meType == ItmObjectType_Item && command.mbInActionPane())
        if (CXTPReportRow* folderRow =
                CMasterViewHelper(dynamic_cast<MasterViewLink*>(command.mpoGetView())).mpoGetFolderRow())
            reselect = DYNAMIC_DOWNCAST(CReportRecord, folderRow->GetRecord());
    CGUIRename rename(cache, reselect, record ? record : node->mpoLastRecord, CString(requested.c_str()));
    document->UpdateAllViews(nullptr, 0, &rename);

    // The views are offered the object at each of its paths, beside the path
    // it had there.
    if (RefreshNs::RefreshIF* application = GetApplicationRefresh()) {
        RefreshNs::RefreshItemI* made = nullptr;
        if (application->Refresh(0, cache, &made) == 1) {
            RefreshNs::RefreshItemPtr step(made);
            ItemPathIterator paths;
            paths.Init(cache, object, CString(oldName.c_str()));
            while (paths.ForEach(*step) == 1) step->mvEndObject(paths, 0);
        }
    }
    return S_OK;
}

void gvInstallRenameCommand() {
    gvSetItemCommandHandler(CommandHandler::kRename,
                            [](CCommandManager& command, bool&) { return ghRename(command, nullptr); });
}
