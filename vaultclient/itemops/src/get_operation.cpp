#include "get_operation.h"

#include "operation_vaults.h"
#include "vault_items.h"

#include "bellquist/records.h"
#include "com/method_boundary.h"
#include "common/com_errors.h"
#include "common/error_codes.h"
#include "common/record_array.h"
#include "oxnvault/view_copy.h"
#include "vaultdb/locks.h"
#include "vaultdb/schema.h"
#include "vaultdb/transaction.h"
#include "winapi/guid_text.h"
#include "winapi/path_mapping.h"
#include "winapi/save_file.h"
#include "winapi/text.h"

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

namespace itemops {

using BellquistLib::ItmObjectData;

namespace {

bool LocalFileExists(const std::u16string& path) {
    struct stat status {};
    return ::stat(winapi::ToPosixPath(path).c_str(), &status) == 0;
}

// Whether the file is checked out in the view `viewGuid` - itself, or
// covered by an item checked out there - by any user.
bool CheckedOutHere(vaultdb::LockReader& locks, LONG fileId, LONG userId, const std::u16string& viewGuid) {
    vaultdb::DocumentLock lock;
    gvCheckHResult(locks.ReadCovering(fileId, userId, viewGuid, lock),
                   u"The check-outs could not be read from the vault database.");
    return lock.HeldIn(viewGuid);
}

// Places a copy written beside its target (oxnvault::WriteVersionBeside):
// S_OK, or the failure with `message`.
HRESULT PlaceCopy(winapi::SaveFile& copy, std::u16string& message) {
    const int result = copy.Commit();
    if (result == 0) return S_OK;
    message = copy.IsPlaced() ? u"The file was written into the view folder, but its folder could not be flushed to "
                                u"disk: the copy may not survive a power cut."
                              : u"The file could not be written into the view folder.";
    return oxnvault::HresultOfFileError(result);
}

std::u16string Number(LONG value) { return winapi::ToUtf16(std::to_string(value)); }

// What the get list says of an item: an input record at the version got.
struct ItemToRefresh {
    LONG id = 0;
    LONG folderId = 0;
    std::u16string name;
    std::u16string folderPath;
    LONG version = 0;
    LONG latestVersion = 0;
};

void FillInputRecord(ItmObjectData& record, const ItemToRefresh& item) {
    record.mlParentObjectID = item.folderId;
    record.meParentDocType = BellquistLib::ItmObjectType_ItemFolder;
    record.meObjectType = BellquistLib::ItmObjectType_Item;
    record.meLinkType = BellquistLib::LinkType_BOM;
    record.meLinkOperation = BellquistLib::LinkOp_None;
    record.mlObjectID = item.id;
    record.mlParentProjectID = item.folderId;
    record.moFilename = SysAllocStringLen(item.name.data(), static_cast<UINT>(item.name.size()));
    record.moPath = SysAllocStringLen(item.folderPath.data(), static_cast<UINT>(item.folderPath.size()));
    if (!record.moFilename || !record.moPath) gvRaiseComError(E_OUTOFMEMORY, u"The get list could not be made.");
    record.mlAttachedVersion = item.version;
    record.mlLocalVersion = item.version;
    record.mlLatestVersion = item.latestVersion;
    record.mlConfigID = -1;
}

}  // namespace

HRESULT CItmGetOperation::ItmStartOperation(VARIANT oParam, SAFEARRAY** poLockUniqueDocs, SAFEARRAY** poGetUniqueDocs) {
    if (!poLockUniqueDocs || !poGetUniqueDocs) return E_POINTER;
    *poLockUniqueDocs = nullptr;
    *poGetUniqueDocs = nullptr;
    LONG asked = 0;
    if (!ReadAskedVersion(oParam, asked)) return E_INVALIDARG;
    if (!setup_.Ready()) return E_UNEXPECTED;
    return com::Boundary([&]() -> HRESULT {
        std::vector<ItemToRefresh> items;
        std::vector<std::u16string> problems;
        bool cancelled = false;
        const std::vector<OperationVault> vaults = ReadOperationVaults(setup_.Utils());
        // Files land below the view folder; without one a path would land
        // anywhere. Checked before anything is copied.
        for (const OperationVault& vault : vaults)
            if (vault.viewPath.empty())
                gvRaiseComError(E_OXN_MISSING_VIEW_INFO, u"The session has no view folder to get the files into.");
        for (const OperationVault& vault : vaults) {
            vaultdb::Database& database = vault.Database();
            const std::u16string viewGuid = vaultdb::FoldKey(winapi::GuidToString(vault.viewGuid));
            vaultdb::LockReader locks(database);
            for (const OperationRoot& root : vault.roots) {
                if (cancelled) break;
                if (root.type != BellquistLib::Ot_Item) {
                    setup_.Report(BellquistLib::ItmObjectType_Undefined, root.documentId, root.projectId, u"", u"",
                                  false);
                    continue;
                }
                const std::optional<VaultItem> item = FindItem(database, root.documentId);
                if (!item || item->deleted) {
                    problems.push_back(u"(item " + Number(root.documentId) + u"): The vault has no such item.");
                    setup_.Report(BellquistLib::ItmObjectType_Item, root.documentId, root.projectId, u"", u"", false);
                    continue;
                }
                bool processed = true;
                for (const LinkedFile& file : LinkedFiles(database, item->id, asked)) {
                    std::u16string path;
                    std::u16string refusal;
                    // A name the view cannot hold refuses that file only.
                    if (FAILED(
                            oxnvault::BuildViewFilePath(vault.viewPath, file.folderPath, file.name, path, refusal))) {
                        problems.push_back(u"(file " + Number(file.id) + u"): " + refusal);
                        processed = false;
                        continue;
                    }
                    if (!file.versionFound) {
                        problems.push_back(path + u": The vault has no version " + Number(file.version) +
                                           u" of the file.");
                        processed = false;
                        continue;
                    }
                    // Checked out in this view - itself or through an item,
                    // by this user or another vault user in the same view
                    // folder: the local copy holds that user's work.
                    bool replaceConfirmed = false;
                    if (CheckedOutHere(locks, file.id, vault.userId, viewGuid) && LocalFileExists(path)) {
                        const OperationSetup::Replace answer = setup_.AskReplace(path);
                        if (answer == OperationSetup::Replace::kCancel) {
                            cancelled = true;
                            processed = false;
                            break;
                        }
                        if (answer == OperationSetup::Replace::kNo) continue;  // the user's work stays
                        replaceConfirmed = true;
                    }
                    std::u16string message;
                    const oxnvault::StoredVersion version{file.id, vaultdb::kObjectFile, file.version, file.modifiedUtc,
                                                          file.hasContents};
                    std::unique_ptr<winapi::SaveFile> copy;
                    HRESULT hr =
                        oxnvault::WriteVersionBeside(database, version, vault.viewPath, path, true, copy, message);
                    if (hr == S_OK) {
                        // Placed under the vault's write lock, the check-out
                        // read again: one taken since the question keeps the
                        // copy, and none comes between that read and the
                        // rename.
                        vaultdb::Transaction placing(database);
                        gvCheckHResult(placing.Begin(), u"The vault database could not be locked for the get.");
                        if (!replaceConfirmed && CheckedOutHere(locks, file.id, vault.userId, viewGuid) &&
                            LocalFileExists(path))
                            continue;  // the copy is abandoned with its save
                        hr = PlaceCopy(*copy, message);
                    }
                    if (FAILED(hr)) {
                        problems.push_back(path + u": " + message);
                        processed = false;
                        continue;
                    }
                }
                setup_.Report(BellquistLib::ItmObjectType_Item, item->id, item->folderId, item->name, item->folderPath,
                              processed);
                items.push_back({item->id, item->folderId, item->name, item->folderPath,
                                 asked > 0 ? asked : item->latestVersion, item->latestVersion});
            }
        }

        RecordArray<ItmObjectData> getList, lockList;
        getList.mvCreate(static_cast<ULONG>(items.size()), ItemOperationsLib::LIBID_ItemOperationsLib,
                         ItemOperationsLib::kLibraryMajorVersion, ItemOperationsLib::kLibraryMinorVersion);
        ItmObjectData* record = getList.mpoBegin();
        for (const ItemToRefresh& item : items) FillInputRecord(*record++, item);
        lockList.mvCreate(0, ItemOperationsLib::LIBID_ItemOperationsLib, ItemOperationsLib::kLibraryMajorVersion,
                          ItemOperationsLib::kLibraryMinorVersion);

        setup_.ShowProblems(u"Some files could not be got into the view folder.", problems);
        started_ = true;
        anyItem_ = !items.empty();
        latestAsked_ = asked == 0;
        lockList.mvHandOut(poLockUniqueDocs);
        getList.mvHandOut(poGetUniqueDocs);
        return anyItem_ ? S_OK : S_FALSE;
    });
}

HRESULT CItmGetOperation::ItmEndOperation(VARIANT oParam) {
    if (!started_) return E_UNEXPECTED;
    IUnknown* given = oParam.vt == VT_DISPATCH  ? static_cast<IUnknown*>(oParam.pdispVal)
                      : oParam.vt == VT_UNKNOWN ? oParam.punkVal
                                                : nullptr;
    if (!given) return E_INVALIDARG;
    return com::Boundary([&]() -> HRESULT {
        CComQIPtr<BellquistLib::IItmOperationPropertyResult> result(given);
        if (!result) return E_INVALIDARG;
        if (!anyItem_) return S_FALSE;
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_I4;
        value.lVal = latestAsked_ ? ItemOperationsLib::kGotLatest : ItemOperationsLib::kGotAskedVersion;
        return result->SetResult(ItemOperationsLib::kGetResultProperty, &value);
    });
}

}  // namespace itemops
