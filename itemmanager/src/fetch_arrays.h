// Small owners of the lists that the client back end's tree fetch passes
// around, so that every way out of a fetch frees them.
#pragma once

#include "record_conversions.h"  // DataRecordList, gvFreeDataRecords

#include "itemstore/itm_object_data.h"

#include "bellquist/enums.h"
#include "bellquist/ids.h"
#include "bellquist/records.h"
#include "com/com_error.h"
#include "com/owned_safearray.h"  // the arrays the fetch holds
#include "com/safearray.h"
#include "common/record_array.h"

#include <cstring>
#include <memory>

// Records made for the library, freed with their strings and connections at
// the end of the scope.
struct DataRecords {
    DataRecordList list;
    DataRecords() = default;
    ~DataRecords() { gvFreeDataRecords(list); }
    DataRecords(const DataRecords&) = delete;
    DataRecords& operator=(const DataRecords&) = delete;
};

// Records made in place in the record array handed to the library (no list
// of them made first and copied: at 100,000 items that list was 25 MB fresh
// from the system at every fetch). Room for an estimate; a larger count
// moves them into an array twice the size; the room left unused is given
// back when the array is handed out. Until then every record made is freed
// with the array at the end of the scope. Creating an array raises its
// failure as RecordArray does.
class RecordsInPlace {
public:
    explicit RecordsInPlace(ULONG room) : mlRoom(room ? room : 1) { moArray = NewArray(mlRoom); }

    // The next record's place, zeroed: it counts as made once mvAdded is
    // called, and owns nothing until then.
    BellquistLib::ItmObjectData& moNext() {
        if (mlCount == mlRoom) Grow();
        return moArray->mpoBegin()[mlCount];
    }
    void mvAdded() { ++mlCount; }
    ULONG mlGetCount() const { return mlCount; }

    // Hands the array of the records made to an [out] argument (null on a
    // failure, with the records freed).
    void mvHandOut(SAFEARRAY** out) {
        SAFEARRAY* array = nullptr;
        moArray->mvHandOut(&array);
        com::OwnedSafeArray held(array);
        // The unused records own nothing: cleared, their room given back.
        SAFEARRAYBOUND bound{mlCount, 0};
        if (HRESULT hr = SafeArrayRedim(array, &bound); FAILED(hr)) _com_issue_error(hr);
        *out = held.release();
    }

private:
    static std::unique_ptr<RecordArray<BellquistLib::ItmObjectData>> NewArray(ULONG count) {
        auto array = std::make_unique<RecordArray<BellquistLib::ItmObjectData>>();
        array->mvCreate(count, BellquistLib::LIBID_BellquistLib, BellquistLib::kLibraryMajorVersion,
                        BellquistLib::kLibraryMinorVersion);
        return array;
    }
    void Grow() {
        std::unique_ptr<RecordArray<BellquistLib::ItmObjectData>> larger = NewArray(2 * mlRoom);
        // The strings and connections move: the old records own nothing more.
        std::memcpy(larger->mpoBegin(), moArray->mpoBegin(), mlCount * sizeof(BellquistLib::ItmObjectData));
        std::memset(moArray->mpoBegin(), 0, mlCount * sizeof(BellquistLib::ItmObjectData));
        moArray = std::move(larger);
        mlRoom *= 2;
    }

    ULONG mlRoom;
    ULONG mlCount = 0;
    std::unique_ptr<RecordArray<BellquistLib::ItmObjectData>> moArray;
};

// The start of an input record for an item that the back end asks for by
// id: all zero but the type (item), its place (an item of an item folder,
// held by the BOM link of an item there, unchanged) and the configuration
// (none, -1). Without a parent type the cached-tree read would drop the
// item's own record and the client library would place the item itself.
inline void gvStartItemRecord(BellquistLib::ItmObjectData& record, LONG id) {
    record = BellquistLib::ItmObjectData{};
    record.meObjectType = BellquistLib::ItmObjectType_Item;
    record.meParentDocType = BellquistLib::ItmObjectType_ItemFolder;
    record.meLinkType = BellquistLib::LinkType_BOM;
    record.meLinkOperation = BellquistLib::LinkOp_None;
    record.mlConfigID = -1;
    record.mlObjectID = id;
}
