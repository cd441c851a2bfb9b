#include "explorer/views/new_item_commands.h"

#include "explorer/views/command_gui_objects.h"
#include "explorer/views/master_view_helper.h"

#include "explorer/interaction/drag_drop_container.h"
#include "explorer/interaction/master_view_link.h"

#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"

#include "explorer/document/halvaran_doc.h"
#include "explorer/document/report_record.h"

#include "explorer/data/application_link.h"
#include "explorer/data/cache.h"
#include "explorer/data/item_helpers.h"
#include "explorer/data/item_path_iterator.h"
#include "explorer/data/refresh.h"

#include "common/error_codes.h"

#include "com/bstr.h"
#include "com/owned_safearray.h"
#include "ui/framework/frame_wnd.h"
#include "ui/framework/view.h"
#include "ui/toolkit/report/report_row.h"

#include <set>
#include <string>
#include <vector>

using namespace BellquistLib;

namespace {

IItmObject* ItemOf(const RefPtr<CTreeNode>& node) {
    return node && node->moCacheObj && node->moCacheObj->moInner ? node->moCacheObj->moInner->mpoItem : nullptr;
}

bool IsFolderTarget(LONG type) {
    return type == ItmObjectType_Root_ItemFolder || type == ItmObjectType_Vault || type == ItmObjectType_ItemFolder;
}

CReportRecord* RecordOf(CXTPReportRow* row) {
    return row ? DYNAMIC_DOWNCAST(CReportRecord, row->GetRecord()) : nullptr;
}

// After the items were made: the folder they went into comes up in the
// frame with the new items selected. The folder is the one the command was
// given (the rows may have been rebuilt meanwhile, the folder view's
// selection with them). Nothing without a frame or the folder's path.
void ShowGeneratedItems(CCommandManager& command, const RefPtr<CTreeNode>& folder,
                        const std::vector<CComPtr<IItmObject>>& generated) {
    auto* frame = dynamic_cast<ViewFrameLink*>(command.mpoGetFrame());
    IItmObject* folderItem = ItemOf(folder);
    if (!frame || !folderItem) return;
    BSTR path = nullptr;
    if (FAILED(folderItem->get_Path(&path))) return;
    const std::u16string folderPath = com::BstrText(path);
    SysFreeString(path);

    // The generation hands back the files it used beside the items it made;
    // only items are rows of the folder (ids are unique per kind only).
    std::set<LONG> ids;
    for (const CComPtr<IItmObject>& item : generated) {
        ItmObjectType type = ItmObjectType_Undefined;
        LONG id = 0;
        if (item && SUCCEEDED(item->get_Type(&type)) && type == ItmObjectType_Item && SUCCEEDED(item->get_ID(&id)))
            ids.insert(id);
    }
    frame->mvSelectItems(folderPath, ids);
}

HRESULT GenerateIntoFolder(CCommandManager& command, const CMasterViewHelper& helper, CReportRecord* folderRecord,
                           const GUID& viewId) {
    std::vector<std::u16string> paths;
    if (const HRESULT hr = helper.GenerateItemsFromFiles(paths, true); FAILED(hr)) return hr;
    // The files travel as a payload of their own, never published: the
    // user's pending cut or copy stays for its paste.
    const RefPtr<CDragDropContainer> files(new CDragDropContainer(paths, kPayloadFiles, folderRecord, helper.View()));
    if (files->mbHoldsNodes) return E_ITEM_INVALID_SOURCE;
    SAFEARRAY* raw = nullptr;
    if (const HRESULT hr = files->mhToSafeArray(&raw, nullptr); FAILED(hr)) return hr;
    const com::OwnedSafeArray pathArray(raw);

    CHalvaranDoc* document = command.mpoGetDocument();
    // Held: the generation's dialogs and refreshes may rebuild the rows.
    const RefPtr<CTreeNode> folderNode = folderRecord->moNode;
    std::vector<RefPtr<CCacheObj>> cached;
    std::vector<CComPtr<IItmObject>> generated;
    if (const HRESULT hr =
            document->mhGenerateItemFromFilePath(viewId, pathArray.get(), ItemOf(folderNode), cached, generated);
        FAILED(hr))
        return hr;
    // A cancelled generation made nothing: nothing to show, the views stay.
    if (generated.empty()) return S_OK;

    // The items are made; what follows only shows them.
    if (auto* frame = dynamic_cast<ViewFrameLink*>(command.mpoGetFrame())) {
        std::vector<RefPtr<CCacheObj>> folder{folderNode->moCacheObj};
        frame->mhRefreshObjects(folder);
    }
    ShowGeneratedItems(command, folderNode, generated);
    return S_OK;
}

HRESULT GenerateFromObject(CCommandManager& command, const CMasterViewHelper& helper, CReportRecord* source,
                           const GUID& viewId) {
    CXTPReportRow* folderRow = helper.mpoGetFolderRow();
    if (!folderRow) return S_OK;
    CReportRecord* folderRecord = RecordOf(folderRow);
    if (!folderRecord) return E_ITEM_INVALID_ITEM_TYPE;
    SAFEARRAY* raw = nullptr;
    if (const HRESULT hr = CacheObjsToSafeArray({source->moNode->moCacheObj}, &raw); FAILED(hr)) return hr;
    const com::OwnedSafeArray files(raw);
    std::vector<CComPtr<IItmObject>> generated;
    return command.mpoGetDocument()->mhGenerateItemFromFile(viewId, files.get(), ItemOf(folderRecord->moNode),
                                                            generated);
}

}  // namespace

HRESULT ghNewItemFromFile(CCommandManager& command) {
    auto* view = dynamic_cast<MasterViewLink*>(command.mpoGetView());
    CHalvaranDoc* document = command.mpoGetDocument();
    const GUID* current = document ? document->mpoGetCurrentVault() : nullptr;
    if (!view || !current) return S_OK;
    const GUID viewId = *current;
    const CMasterViewHelper helper(view);

    // An item chosen is no file to generate from: the files the user picks
    // go into the current folder instead.
    CReportRecord* target = helper.GetSelectedRecords();
    if (!target || glNodeType(target->moNode) == ItmObjectType_Item) target = RecordOf(helper.mpoGetFolderRow());
    if (!target || !target->moNode || !target->moNode->moCacheObj) return S_OK;
    if (IsFolderTarget(glNodeType(target->moNode))) return GenerateIntoFolder(command, helper, target, viewId);
    return GenerateFromObject(command, helper, target, viewId);
}

HRESULT ghNewItem(CCommandManager& command) {
    CHalvaranDoc* document = command.mpoGetDocument();
    const GUID* current = document ? document->mpoGetCurrentVault() : nullptr;
    if (!current) return S_OK;
    const GUID viewId = *current;
    // A name being edited is committed before the new row comes.
    CGUITriggerRenameComplete endEditing;
    document->UpdateAllViews(nullptr, 0, &endEditing);

    const CMasterViewHelper helper(dynamic_cast<MasterViewLink*>(command.mpoGetView()));
    CXTPReportRow* folderRow = helper.mpoGetFolderRow();
    CReportRecord* folderRecord = RecordOf(folderRow);
    if (!folderRecord || !folderRecord->moNode || !folderRecord->moNode->moCacheObj) return S_OK;
    if (!folderRow->IsExpanded()) folderRow->SetExpanded(TRUE);

    RefPtr<CCacheObj> created;
    if (const HRESULT hr = document->mhCreateNewItem(folderRecord->moNode, &created); FAILED(hr)) return hr;
    CCache* cache = document->GetVaultCache(viewId);
    if (!cache || !created) return S_OK;

    CGUINewItem shown(cache, folderRecord, created);
    document->UpdateAllViews(nullptr, 0, &shown);
    // Every view that shows the folder elsewhere is offered its paths; the
    // commanding frame's own views show the new row already.
    if (RefreshNs::RefreshIF* application = GetApplicationRefresh()) {
        CFrameWnd* frame = command.mpoGetFrame();
        const UINT_PTR sender = frame ? reinterpret_cast<UINT_PTR>(frame->GetSafeHwnd()) : 0;
        RefreshNs::RefreshItemI* made = nullptr;
        if (application->Refresh(sender, cache, &made) == 1) {
            RefreshNs::RefreshItemPtr step(made);
            ItemPathIterator paths;
            paths.Init(cache, folderRecord->moNode->moCacheObj);
            while (paths.ForEach(*step) == 1) step->mvEndObject(paths, 0);
        }
    }
    return S_OK;
}

void gvInstallNewItemCommands() {
    gvSetItemCommandHandler(CommandHandler::kNewItemFromFile,
                            [](CCommandManager& command, bool&) { return ghNewItemFromFile(command); });
    gvSetItemCommandHandler(CommandHandler::kNewItem,
                            [](CCommandManager& command, bool&) { return ghNewItem(command); });
}
