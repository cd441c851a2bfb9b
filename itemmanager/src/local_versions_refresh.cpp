// gvRefreshFileLocalVersions: the local versions of the files a fetch
// returned, as the client library finds them from the local files' times.
#include "item_object_conversion.h"
#include "record_conversions.h"

#include "item_list.h"

#include "itemstore/itm_object_data.h"

#include "bellquist/ids.h"
#include "bellquist/item_interfaces.h"
#include "com/bstr.h"
#include "com/com_error.h"
#include "com/error_info.h"
#include "com/ole_date.h"
#include "common/com_errors.h"
#include "common/record_array.h"
#include "tavrosk/client_interfaces.h"
#include "winapi/file_write_times.h"
#include "winapi/system_time.h"

#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

using namespace BellquistLib;
using TavroskClientLib::ITavroskFileInfo;

namespace {

constexpr LONG kFlagLinkedFile = 0x2;  // ItemObjectFlags bit 1: timed from the linked file

// The file whose time stands for the object: its path, or with the
// linked-file flag the linked file's name in the folder of its path.
std::u16string LocalFileOf(IItmObject& object) {
    BSTR path = nullptr;
    gvCheckHResult(object.get_Path(&path), u"Failed to get file path from IItmObject");
    std::u16string file = com::BstrText(path);
    SysFreeString(path);
    LONG flags = 0;
    gvCheckHResult(object.get_ItemObjectFlags(&flags), u"Failed to get object flags from IItmObject");
    if (flags & kFlagLinkedFile) {
        BSTR linked = nullptr;
        gvCheckHResult(object.get_LinkedFileName(&linked), u"Failed to get linked file name from IItmObject");
        const size_t separator = file.find_last_of(u"\\/");
        file.resize(separator == std::u16string::npos ? 0 : separator);
        file += u'\\';
        file += com::BstrText(linked);
        SysFreeString(linked);
    }
    return file;
}

// The file's last-write time as the vault keeps file times: UTC, whole even
// seconds. Nothing when no file is there or a conversion fails.
std::optional<DATE> VaultTimeOf(winapi::FileWriteTimes& times, const std::u16string& file) {
    // Path policy: the item's path is in the system's Windows form ("\"
    // separators, drive letters); FileWriteTimes maps it to the POSIX path by
    // winapi::ToPosixPath (winapi/path_mapping.h), the one translation every
    // file access of the item server goes through. Nothing is translated
    // here.
    const std::optional<FILETIME> written = times.LastWriteTime(file);
    SYSTEMTIME time{};
    if (!written || !FileTimeToSystemTime(&*written, &time)) return std::nullopt;
    time.wMilliseconds = 0;
    time.wSecond &= ~1;
    DATE date = 0;
    if (!SystemTimeToVariantTime(&time, &date)) return std::nullopt;
    return date;
}

// A SAFEARRAY this function owns, destroyed with this holder.
struct HeldArray {
    SAFEARRAY* array = nullptr;
    HeldArray() = default;
    HeldArray(const HeldArray&) = delete;
    HeldArray& operator=(const HeldArray&) = delete;
    ~HeldArray() {
        if (array) SafeArrayDestroy(array);
    }
};

void Refresh(IUnknown* client, SAFEARRAY* objects) {
    ItemList list(objects);
    // The file objects, and those with a local file with its time. The
    // folders of the view are each listed once for all their files.
    struct Timed {
        IItmObject* object;  // held in `files`
        DATE modified;
    };
    std::vector<CComPtr<IItmObject>> files;
    std::vector<Timed> timed;
    winapi::FileWriteTimes times;
    for (LONG i = 0; i < list.mlCount(); ++i) {
        CComPtr<IItmObject> object = gpoItemOf(list[i]);
        if (!object) continue;
        ItmObjectType type = ItmObjectType_Undefined;
        gvCheckHResult(object->get_Type(&type), u"Failed to get item type from IItmObject");
        if (type != ItmObjectType_File) continue;
        gvCheckHResult(object->put_LocalVersion(-1), u"Failed to set local version from IItmObject");
        files.push_back(object);
        if (const std::optional<DATE> time = VaultTimeOf(times, LocalFileOf(*object))) timed.push_back({object, *time});
    }
    if (timed.empty()) return;

    HeldArray sent;
    {
        // The records are made in place: the array's destruction frees those
        // made so far.
        RecordArray<ItmObjectData> array;
        array.mvCreate(static_cast<ULONG>(timed.size()), LIBID_BellquistLib, kLibraryMajorVersion,
                       kLibraryMinorVersion);
        ItmObjectData* record = array.mpoBegin();
        for (const Timed& file : timed) {
            gvCheckHResult(ghItmObjectToData(file.object, record), u"Failed to convert IItmObject to ItmObjectData");
            record->moModified = file.modified;
            ++record;
        }
        array.mvHandOut(&sent.array);
    }

    CComPtr<ITavroskFileInfo> fileInfo;
    if (!client || FAILED(client->QueryInterface(ITavroskFileInfo::kIid, reinterpret_cast<void**>(&fileInfo)))) return;
    // In and out: the library may hand back another array, having freed ours.
    if (FAILED(fileInfo->GetLocalVersions(&sent.array))) {
        SetErrorInfo(0, nullptr);  // the library's failure ends here
        return;
    }
    if (!sent.array) return;

    std::unordered_map<LONG, LONG> localVersions;
    {
        RecordArray<ItmObjectData> returned(sent.array);
        localVersions.reserve(static_cast<size_t>(returned.mlGetCount()));
        for (const ItmObjectData* record = returned.mpoBegin(); record != returned.mpoEnd(); ++record)
            localVersions[record->mlObjectID] = record->mlLocalVersion;  // a later record wins
    }
    for (const CComPtr<IItmObject>& object : files) {
        LONG id = 0;
        gvCheckHResult(object->get_ID(&id), u"Failed to get object ID from IItmObject");
        if (auto found = localVersions.find(id); found != localVersions.end())
            gvCheckHResult(object->put_LocalVersion(found->second), u"Failed to set local version from IItmObject");
    }
}

}  // namespace

void gvRefreshFileLocalVersions(IUnknown* client, SAFEARRAY* objects) {
    if (!objects) return;
    try {
        Refresh(client, objects);
    } catch (const _com_error&) {
        // Swallowed: the objects handled so far keep what was set, and the
        // caller's result stands.
    } catch (const std::bad_alloc&) {}
}
