// What the vault-interface back end's gets hand back: the items whose
// documents the get brought into the view folder, fetched anew through the
// client back end, so that the explorer can show the versions now on disk
// without reading the whole folder again - also after a get that stopped
// half-way.

#include "proxy_oxn_interface.h"
#include "proxy_tavrosk_api.h"

#include "oxn_batch_support.h"

#include "bellquist/enums.h"
#include "bellquist/ids.h"
#include "bellquist/item_names.h"
#include "bellquist/records.h"
#include "com/ccom_ptr.h"
#include "com/kept_error_info.h"
#include "com/method_boundary.h"
#include "common/com_errors.h"
#include "common/error_codes.h"
#include "common/record_array.h"
#include "oxnvault/ids.h"
#include "oxnvault/interfaces.h"

#include <algorithm>
#include <optional>
#include <set>

using namespace BellquistLib;
using OxnVaultLib::IOxnBatchGet;
using OxnVaultLib::IOxnResultList;
using OxnVaultLib::kListDone;

namespace {

// The items with their direct children (each item's files and child items;
// a child item the get brought is an item of the list itself), from the
// vault alone into the cache, children the vault no longer links marked
// removed, modified now for what is checked out here; at their latest
// unless a version was got.
constexpr LONG kGotItemsFetchFlags = Bgtf_UpdateFileCache | Bgtf_IgnoreInputFromFileCache |
                                     Bgtf_MarkMissingChildrenRemoved | Bgtf_SetModifiedNowForMyCheckedOut;

}  // namespace

void CProxyOxnInterface::mvAddGotItem(BSTR path, LONG fileId, LONG folderId, std::vector<GotItem>& got) {
    const std::u16string_view name = goFileNamePart(com::BstrView(path));
    if (fileId == 0 || !HasItemExtension(name)) return;
    // A document is listed once per get; the check keeps a repeated entry
    // from fetching its item twice.
    if (std::any_of(got.begin(), got.end(), [fileId](const GotItem& item) { return item.mlID == fileId; })) return;
    got.push_back({fileId, folderId, std::u16string(name)});
}

void CProxyOxnInterface::mvListGotItems(IOxnBatchGet* get, std::vector<GotItem>& got) {
    com::KeptErrorInfo kept;
    CComPtr<IOxnResultList> done;
    if (FAILED(get->GetResultList(kListDone, &done))) return;
    // A list that fails half-way leaves the items read up to there.
    static_cast<void>(ghWalkOxnResultList(
        done, [&](BSTR path, LONG fileId, LONG folderId) { mvAddGotItem(path, fileId, folderId, got); }));
}

HRESULT CProxyOxnInterface::mhReturnGotItems(HRESULT getResult, const std::vector<GotItem>& got, bool copyMetaData,
                                             LONG version, SAFEARRAY** returnedItems) {
    if (!returnedItems || got.empty()) return getResult;
    // After a failed get its own error info is what the caller reads.
    std::optional<com::KeptErrorInfo> kept;
    if (FAILED(getResult)) kept.emplace();
    SAFEARRAY* fetched = nullptr;
    const HRESULT hr = com::Boundary([&]() -> HRESULT {
        RecordArray<ItmObjectData> records;
        records.mvCreate(static_cast<ULONG>(got.size()), LIBID_BellquistLib, BellquistLib::kLibraryMajorVersion,
                         BellquistLib::kLibraryMinorVersion);
        ItmObjectData* record = records.mpoBegin();
        for (const GotItem& item : got) {
            // Under no parent: the vault places each item in its folder.
            record->meObjectType = ItmObjectType_Item;
            record->mlObjectID = item.mlID;
            record->mlParentProjectID = item.mlFolderID;
            record->mlConfigID = -1;
            record->mbIsUpToDate = 1;
            // The version got, which the fetch stores in the item cache as
            // the local one (the latest would claim a version not on disk).
            if (version > 0) record->mlAttachedVersion = version;
            record->moFilename = SysAllocStringLen(item.moName.data(), static_cast<UINT>(item.moName.size()));
            if (!record->moFilename) _com_issue_error(E_OUTOFMEMORY);
            ++record;
        }
        const LONG flags =
            kGotItemsFetchFlags | (version > 0 ? 0 : Bgtf_Latest) | (copyMetaData ? Bgtf_CopyMetaData : 0);
        return mhFetchGotItems(records.mpoGetArray(), flags, &fetched);
    });
    if (FAILED(hr)) {
        if (kept) kept->LogIfFailed(hr, "vault get: the items got before the failure could not be fetched");
        return FAILED(getResult) ? getResult : hr;
    }
    *returnedItems = fetched;
    return getResult;
}

HRESULT CProxyOxnInterface::mhFetchGotItems(SAFEARRAY* records, LONG flags, SAFEARRAY** fetched) {
    if (!mpoClientBackEnd) return E_OXN_NOT_INITIALIZED;
    return mpoClientBackEnd->mhFetchTrees(records, flags, 0, 0, VARIANT_FALSE, fetched, nullptr, nullptr);
}
