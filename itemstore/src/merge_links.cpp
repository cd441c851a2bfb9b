// MergeNs::CMerge: the collected links into the objects' link managers, and
// the report of the links a link manager refused.
#include "itemstore/merge.h"

#include "merge_data.h"

#include "itemstore/itm_link_manager_private.h"

#include "bellquist/enums.h"
#include "bellquist/ids.h"
#include "com/com_error.h"
#include "com/error_info.h"
#include "com/owned_safearray.h"
#include "com/record_info.h"
#include "com/safearray.h"
#include "common/com_errors.h"
#include "winapi/text.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

using namespace BellquistLib;

namespace MergeNs {

// Hands links to the link managers: this server's take them as they lie
// (IPrivateItmLinkManager::AddLinksFrom); any other gets an array of the
// item server's ItmLink records, made with record information looked up
// once for all of them (a lookup by GUIDs for each of a fetch's thousands of
// objects cost about as much as the links' addition itself).
class CMerge::LinkArrays {
public:
    // AddLinks of `links`. Raises when an array is needed and cannot be made
    // (as ghCreateRecordArray does).
    HRESULT mhAddLinks(IItmLinkManager* manager, std::span<const ItmLink> links) {
        if (CComQIPtr<IPrivateItmLinkManager> own(manager); own)
            return own->AddLinksFrom(links.data(), static_cast<LONG>(links.size()));
        if (!mbLookedUp) {
            // Record information is looked up in the neutral English locale,
            // as ghCreateRecordArray looks it up.
            constexpr LCID kRecordInfoLocale = 9;
            IRecordInfo* info = nullptr;
            mhLookup = GetRecordInfoFromGuids(LIBID_BellquistLib, kLibraryMajorVersion, kLibraryMinorVersion,
                                              kRecordInfoLocale, ItmLink::kRecordGuid, &info);
            moInfo.Attach(info);
            mbLookedUp = true;
        }
        if (FAILED(mhLookup)) gvRaiseComError(mhLookup, ComErrorText::kNoRecordInfo);
        com::OwnedSafeArray array(SafeArrayCreateVectorEx(VT_RECORD, 0, static_cast<ULONG>(links.size()), moInfo));
        if (!array) gvRaiseComError(E_OUTOFMEMORY, ComErrorText::kCreateVectorFailed);
        void* data = nullptr;
        if (HRESULT hr = SafeArrayAccessData(array.get(), &data); FAILED(hr))
            gvRaiseFailedCall(hr, ComErrorText::kCouldNotLockSafeArray);
        std::copy(links.begin(), links.end(), static_cast<ItmLink*>(data));
        SafeArrayUnaccessData(array.get());
        return manager->AddLinks(array.get());
    }

private:
    bool mbLookedUp = false;
    HRESULT mhLookup = S_OK;
    CComPtr<IRecordInfo> moInfo;
};

namespace {

// Puts an error info with `description` into the thread's slot.
void SetErrorDescription(const std::u16string& description) {
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create))) return;
    IErrorInfo* errorInfo = nullptr;
    if (SUCCEEDED(create->SetDescription(description.c_str())) &&
        SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&errorInfo)))) {
        SetErrorInfo(0, errorInfo);
        errorInfo->Release();
    }
    create->Release();
}

}  // namespace

void CMerge::mvAddLinksToObjects(int mode) {
    LinkArrays arrays;
    if (mode == 0) {
        for (auto& [key, data] : moObjectsInOrder) {
            if (key[0] == ItmObjectType_Item) mvAddLinks(arrays, key, *data);
        }
    }
    for (auto& [key, data] : moFolders) mvAddLinks(arrays, key, data);
}

// A link manager checks the whole array before it adds anything, so one
// link that breaks its rules (a wrong link type, a second dynamic link)
// would cost the object all its links. When the whole array is refused, the
// links are offered one at a time in their order: every link that passes is
// added, and each refused one is kept for the report. Offered one by one,
// the first dynamic link wins and a later one is refused.
void CMerge::mvAddLinks(LinkArrays& arrays, const ObjectKey& key, ItemData& data) {
    if (data.mlLinkCount == 0) return;
    CComPtr<IItmLinkManager> manager;
    if (FAILED(data.moObject->get_LinkManager(&manager)) || !manager) return;
    try {
        moLinksOfObject.clear();
        for (uint32_t at = data.mlFirstLink; at != kNoLink; at = moLinks[at].mlNext)
            moLinksOfObject.push_back(moLinks[at].moLink);
        if (SUCCEEDED(arrays.mhAddLinks(manager, moLinksOfObject))) return;
        for (const ItmLink& link : moLinksOfObject) {
            HRESULT hr = arrays.mhAddLinks(manager, std::span<const ItmLink>(&link, 1));
            if (FAILED(hr)) moRefusedLinks.push_back(RefusedLink{key, link, hr});
        }
    } catch (const _com_error&) {
        // No record array: this object gets no links; the merge goes on.
    } catch (const std::bad_alloc&) {}
}

void CMerge::mvReportRefusedLinks() const {
    if (moRefusedLinks.empty()) return;
    try {
        std::string text;
        for (const RefusedLink& refused : moRefusedLinks) {
            char line[200];
            std::snprintf(line, sizeof line,
                          "%sThe link from object %d of type %d to object %d of type %d (configuration %d) was "
                          "refused (0x%08X).",
                          text.empty() ? "" : " ", refused.moParent[1], refused.moParent[0],
                          static_cast<int>(refused.moLink.mlObjectID), static_cast<int>(refused.moLink.meObjectType),
                          static_cast<int>(refused.moLink.mlConfigID), static_cast<unsigned>(refused.mhResult));
            text += line;
        }
        text += " The other links were added.";
        SetErrorDescription(winapi::ToUtf16(text));
    } catch (const std::bad_alloc&) {}
}

}  // namespace MergeNs
