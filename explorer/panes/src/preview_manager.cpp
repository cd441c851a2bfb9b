#include "explorer/panes/preview_manager.h"

#include "explorer/document/drop_path_checks.h"
#include "explorer/document/halvaran_doc.h"
#include "explorer/document/report_record.h"

#include "explorer/data/cache.h"
#include "explorer/data/cache_obj.h"
#include "explorer/data/vault_manager.h"
#include "explorer/data/vault_node.h"

#include "common/registry.h"
#include "common/settings_light.h"

#include "bellquist/enums.h"
#include "brevanne/api/interfaces.h"
#include "com/bstr.h"
#include "com/ccom_ptr.h"
#include "skellan/api/preview_frame.h"
#include "ui/input.h"
#include "winapi/registry.h"
#include "winapi/visible_text.h"

#include <map>
#include <utility>

using namespace BellquistLib;

namespace {

const CCacheObjInner* InnerOf(const CReportRecord* record) {
    if (!record || !record->moNode || !record->moNode->moCacheObj) return nullptr;
    return record->moNode->moCacheObj->moInner.get();
}

// The card modes read so far, per vault and user.
std::map<std::pair<std::u16string, std::u16string>, LONG>& CardModes() {
    static std::map<std::pair<std::u16string, std::u16string>, LONG> modes;
    return modes;
}

LONG ReadCardMode(const std::u16string& vaultName, const std::u16string& userName) {
    const std::u16string key = std::u16string(kProductKeyPath) + u"\\Vaults\\" + vaultName + u"\\Settings\\" + userName;
    Registry settings;
    std::u16string value;
    if (settings.mbOpen(HKEY_CURRENT_USER, key.c_str(), KEY_READ | KEY_WRITE, 1) &&
        settings.mbGetString(u"11", value) && value == u"1")
        return 1;
    return 2;
}

// Everything the preview is handed for one object.
struct PreviewShow {
    LONG type = 0;
    LONG cardMode = 0;         // files: 1 or 2; items and BOMs: 0
    std::u16string localPath;  // files: the local copy in the vault's view
    CString recordPath;        // items: the row's path; BOMs: its owner's
    std::u16string name;       // the object's cached name
};

// The preview library shows local files and texts: a file is rendered from
// its copy in the view, in full (card mode 2) or as its name only (card
// mode 1); an item or a BOM, which have no file, show where they stand.
void Show(SkellanLib::IPreviewFrame& preview, const PreviewShow& show) {
    if (show.type == ItmObjectType_File) {
        preview.SetViewMode(show.cardMode == 1 ? SkellanLib::kViewModeText : SkellanLib::kViewModeFull);
        preview.ShowFile(show.localPath.c_str());
        return;
    }
    // The name on the first line, where it stands on the second: each shown
    // with its formatting characters as marks, so that neither reorders
    // itself or breaks into more lines.
    std::u16string text = winapi::VisibleText(show.name);
    const std::u16string place = static_cast<const WCHAR*>(show.recordPath);
    if (!place.empty()) text += u"\n" + winapi::VisibleText(place);
    preview.ShowText(text.c_str(), 1, 0);
}

}  // namespace

void gvGetPreviewRequest(PreviewRequest& request, const CReportRecord* record) {
    const CCacheObjInner* inner = InnerOf(record);
    if (!inner) {
        request.type = request.id = request.localVersion = -1;
        request.name.clear();
        return;
    }
    request.type = inner->meType;
    request.id = inner->mlID;
    request.localVersion = const_cast<CCacheObjInner*>(inner)->mlGetLocalVersion();
    request.lockViewId = inner->moGetLockViewID();
    request.modified = inner->mdGetModifiedDate();
    request.name = inner->meType == ItmObjectType_BOM ? inner->moName : std::u16string();
}

LONG glCardMode(const std::u16string& vaultName, const std::u16string& userName) {
    auto key = std::make_pair(vaultName, userName);
    auto found = CardModes().find(key);
    if (found != CardModes().end()) return found->second;
    const LONG mode = ReadCardMode(vaultName, userName);
    CardModes().emplace(std::move(key), mode);
    return mode;
}

void gvForgetCardModes() { CardModes().clear(); }

CPreviewManager::~CPreviewManager() {
    if (mpoPreview) mpoPreview->ShowText(u"", 1, 1);
}

bool CPreviewManager::mbSameRequest(const CReportRecord* record) const {
    if (!InnerOf(record)) return false;
    PreviewRequest now = moRequest;
    gvGetPreviewRequest(now, record);
    return now.type == moRequest.type && now.id == moRequest.id && now.localVersion == moRequest.localVersion &&
           now.modified == moRequest.modified && now.lockViewId == moRequest.lockViewId && now.name == moRequest.name;
}

LONG CPreviewManager::mbUpdatePreview(CReportRecord* record) {
    if (mbSameRequest(record)) return 1;
    // Stored before anything is shown: an object whose show fails is not
    // tried again while it stays the same.
    gvGetPreviewRequest(moRequest, record);
    mpoRecord = record;

    const CCacheObjInner* inner = InnerOf(record);
    if (!mpoPreview || !record || !record->mpoDocument || !inner || !inner->mpoItem) return 0;
    CHalvaranDoc* document = record->mpoDocument;
    if (!document->moVaultManager || !inner->mpoCache) return 0;
    RefPtr<CVaultNode> vault = document->moVaultManager->FindVaultNode(inner->mpoCache->moViewID);
    if (!vault) return 0;
    RefPtr<DbInfo> info = vault->GetDbInfo();

    IItmObject* item = inner->mpoItem;
    LONG projectId = 0;
    BSTR path = nullptr;
    if (item->get_ParentProjectID(&projectId) != S_OK) return 0;
    if (item->get_Path(&path) != S_OK) {
        SysFreeString(path);
        return 0;
    }
    SysFreeString(path);
    // An unreadable type is no type the preview shows.
    ItmObjectType type = ItmObjectType_Undefined;
    if (FAILED(item->get_Type(&type))) type = ItmObjectType_Undefined;

    PreviewShow show;
    show.type = type;
    show.name = inner->moName;
    switch (type) {
    case ItmObjectType_File:
        show.cardMode = glCardMode(info->moVaultName, info->moUserName);
        show.localPath = GetNodeLocalPath(record->moNode, document);
        if (show.localPath.empty()) return 0;
        break;
    case ItmObjectType_Item:
        if (mpoPaths) mpoPaths->moGetRecordPath(show.recordPath, record);
        break;
    case ItmObjectType_BOM: {
        // The BOM is shown under its owner: the row path up to the BOM.
        CString recordPath;
        if (mpoPaths) mpoPaths->moGetRecordPath(recordPath, record);
        std::u16string owner = recordPath.GetString();
        const size_t cut = owner.rfind(u'\\');
        if (cut != std::u16string::npos) owner.resize(cut);
        show.recordPath = owner.c_str();
        break;
    }
    default:
        return 0;
    }

    // Only a vault the vault client is logged in to is shown.
    const CComPtr<IUnknown>& vaultObject = vault->mpoGetVault();
    CComPtr<BrevanneLib::IVaultRapper> login;
    if (!vaultObject || FAILED(vaultObject->QueryInterface(IID_PPV_ARGS(&login))) || !login) return 0;

    // The preview may take the focus; the user's stays where it was.
    HWND focus = GetFocus();
    Show(*mpoPreview, show);
    SetFocus(focus);
    mlState = kShowsObject;
    return 1;
}

void CPreviewManager::mvClear() {
    gvGetPreviewRequest(moRequest, nullptr);
    if (mpoPreview) mpoPreview->ShowText(u"", 1, 0);
    mlState = kCleared;
    mpoRecord = nullptr;
}

void CPreviewManager::mvShowSeveral(const CString& text) {
    gvGetPreviewRequest(moRequest, nullptr);
    if (mpoPreview) mpoPreview->ShowText(text, 1, 0);
    mlState = kShowsSeveral;
}
