#include "navigation.h"

#include "oxnvault/ids.h"
#include "oxnvault/interfaces.h"

#include "common/desktop_ini.h"

#include "com/bstr.h"
#include "com/ccom_ptr.h"
#include "winapi/shell_paths.h"

namespace {

// The vault object's path of the folder `folderId`, or of the document
// `documentId` within that folder (when `documentId` is not 0); empty when
// the vault object does not answer one.
std::u16string VaultObjectPath(IUnknown* vaultObject, LONG folderId, LONG documentId) {
    CComQIPtr<OxnVaultLib::IOxnVault5> vault(vaultObject);
    if (!vault) return {};
    CComPtr<IUnknown> object;
    const LONG type = documentId ? OxnVaultLib::kObjectFile : OxnVaultLib::kObjectFolder;
    if (vault->GetVaultObject(type, documentId ? documentId : folderId, &object) != S_OK || !object) return {};
    BSTR path = nullptr;
    HRESULT hr = E_NOINTERFACE;
    if (documentId) {
        if (CComQIPtr<OxnVaultLib::IOxnFile> file(object); file) hr = file->GetPathInFolder(folderId, &path);
    } else {
        if (CComQIPtr<OxnVaultLib::IOxnFolder> folder(object); folder) hr = folder->GetLocalPath(&path);
    }
    std::u16string text = SUCCEEDED(hr) ? com::BstrText(path) : std::u16string();
    SysFreeString(path);
    return text;
}

// The vault node of that view GUID in the frame's vault list, with its tree
// node; null when the frame has no list or the list no such vault.
RefPtr<CVaultNode> FindVault(FrameNavigation& frame, const GUID& viewId) {
    RefPtr<CVaultManager> vaults = frame.mpoGetVaultManager();
    if (!vaults) return {};
    RefPtr<CVaultNode> node = vaults->FindVaultNode(viewId);
    if (!node || !node->moTreeNode) return {};
    return node;
}

// Whether `path` names a local folder from its root: on a drive ("X:", as
// the vault client writes view folders) or from the Linux root ("/home/..."),
// where view folders lie here. Network ("\\server\share", "//server") and
// relative paths name no view folder.
bool IsLocalRootedPath(const std::u16string& path) {
    if (PathGetDriveNumberW(path.c_str()) != -1) return true;
    return !path.empty() && path[0] == u'/' && (path.size() == 1 || (path[1] != u'/' && path[1] != u'\\'));
}

}  // namespace

void gvNavigateToVaultFolder(FrameNavigation& frame, const GUID& viewId, bool& found, LONG folderId,
                             const std::set<LONG>& itemIds) {
    found = false;
    RefPtr<CVaultNode> node = FindVault(frame, viewId);
    if (!node) return;
    frame.mvSetCurrentVault(viewId);
    if (frame.mbHasVaultRow(*node)) {
        if (SUCCEEDED(frame.mhAttachVault(viewId))) {
            // A failed load leaves the row unfocused, but the vault found.
            if (frame.mbVaultRowChildrenLoaded(*node) || SUCCEEDED(frame.mhLoadVaultRowChildren(*node)))
                frame.mvFocusVaultRow(*node);
            found = true;
        }
    }
    if (folderId != 0 && node->mpoGetVault()) {
        if (itemIds.size() == 1) {
            const std::u16string path = VaultObjectPath(node->mpoGetVault(), folderId, *itemIds.begin());
            if (!path.empty()) frame.mvSelectPathAndFocusRow(path);
        } else {
            const std::u16string path = VaultObjectPath(node->mpoGetVault(), folderId, 0);
            if (!path.empty()) {
                if (itemIds.empty())
                    frame.mvSelectPathAndFocusRow(path);
                else
                    frame.mvSelectItems(path, itemIds);
            }
        }
    }
    frame.mvFocus(folderId != 0 ? FrameNavigation::kFocusActionPane : FrameNavigation::kFocusFolderView);
}

void gvNavigateToPath(FrameNavigation& frame, const std::u16string& path) {
    if (!IsLocalRootedPath(path)) return;
    // The first "<items>", in any case, as the file system compares names.
    const WCHAR* items = StrStrIW(path.c_str(), u"<items>");
    if (!items) return;
    const std::u16string viewRoot(path.c_str(), static_cast<size_t>(items - path.c_str()));
    GUID viewId{};
    if (!GetDesktopIniGuid(viewRoot.c_str(), kDesktopIniViewId, viewId)) return;
    RefPtr<CVaultManager> vaults = frame.mpoGetVaultManager();
    if (!vaults || !vaults->FindVaultNode(viewId)) return;
    frame.mvSetCurrentVault(viewId);
    if (FAILED(frame.mhAttachVault(viewId))) return;
    frame.mvSelectPathAndFocusRow(path);
    frame.mvFocus(FrameNavigation::kFocusActionPane);
    frame.mvFocusActionPaneFirstRow();
}
