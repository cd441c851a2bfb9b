#include "object_records.h"

#include "bellquist/records.h"
#include "record_strings.h"
#include "tavrosk/ids.h"
#include "vault_objects.h"
#include "vaultdb/schema.h"

namespace tavrosk {

using BellquistLib::ItmObjectData;

PlacedObject InItsFolder(const VaultObject& object) {
    const bool isFolder = IsFolderType(object.type);
    return {&object,           object.parentProjectId, object.parentProjectId ? LONG{vaultdb::kObjectItemFolder} : 0,
            vaultdb::kLinkBom, vaultdb::kLinkOpNone,   isFolder ? 0 : object.latestVersion};
}

namespace {

// The record's fields other than its texts.
void FillPlacement(ItmObjectData& record, const PlacedObject& placed, VaultReader& reader) {
    const VaultObject& object = *placed.object;
    record.mlParentObjectID = placed.parentId;
    record.meParentDocType = static_cast<BellquistLib::ItmObjectType>(placed.parentType);
    record.meObjectType = static_cast<BellquistLib::ItmObjectType>(object.type);
    record.meLinkType = static_cast<BellquistLib::ItmLinkType>(placed.linkType);
    record.meLinkOperation = static_cast<BellquistLib::ItmLinkOperation>(placed.linkOperation);
    record.mlObjectID = object.id;
    record.mlParentProjectID = object.parentProjectId;
    record.mlAttachedVersion = placed.attachedVersion;
    record.mlLocalVersion = -1;  // the item server reads the local files itself
    record.mlLatestVersion = object.latestVersion;
    record.mlConfigID = object.configId;
    record.mlLockedBy = object.lockedBy;
    record.mlStatusID = object.stateId;
    const bool isDocument = object.type == vaultdb::kObjectItem || object.type == vaultdb::kObjectFile;
    record.moModified = isDocument ? reader.VersionTime(object.id, placed.attachedVersion) : object.created;
    record.moLockViewID = object.lockViewId;
    record.mbHasChildren = object.hasChildren ? VARIANT_TRUE : VARIANT_FALSE;
    record.mbIsUpToDate = 1;
    record.mlItmObjectFlags = object.flags;
    record.mlDynLinkedFileVersion = object.dynamicFileVersion;
    record.mbIsCutlist = object.isCutlist ? VARIANT_TRUE : VARIANT_FALSE;
}

// A copy of a text (null: the empty text).
BSTR CopyString(BSTR text) { return NewString(com::BstrView(text)); }

// The text itself, taken out of its holder; a new empty text for a null one.
BSTR TakeString(CComBSTR& text) { return text ? text.Detach() : NewString({}); }

// The record's texts: copies of the object's.
void CopyTexts(ItmObjectData& record, const VaultObject& object) {
    record.moFilename = CopyString(object.name);
    record.moPath = CopyString(object.path);
    record.moConfigName = CopyString(object.configName);
    record.moLockedBy = CopyString(object.lockedByName);
    record.moLockedPath = CopyString(object.lockedPath);
    record.moState = CopyString(object.state);
    record.moDomain = CopyString(object.domain);
    record.moAlternateName = CopyString(object.alternateName);
    record.mbsLinkedFile = CopyString(object.linkedFile);
}

// The record's texts: those of the object, which is left without them.
void TakeTexts(ItmObjectData& record, VaultObject& object) {
    record.moFilename = TakeString(object.name);
    record.moPath = TakeString(object.path);
    record.moConfigName = TakeString(object.configName);
    record.moLockedBy = TakeString(object.lockedByName);
    record.moLockedPath = TakeString(object.lockedPath);
    record.moState = TakeString(object.state);
    record.moDomain = TakeString(object.domain);
    record.moAlternateName = TakeString(object.alternateName);
    record.mbsLinkedFile = TakeString(object.linkedFile);
}

// The record's texts: copies of those of another record of the same object.
void CopyTexts(ItmObjectData& record, const ItmObjectData& same) {
    record.moFilename = CopyString(same.moFilename);
    record.moPath = CopyString(same.moPath);
    record.moConfigName = CopyString(same.moConfigName);
    record.moLockedBy = CopyString(same.moLockedBy);
    record.moLockedPath = CopyString(same.moLockedPath);
    record.moState = CopyString(same.moState);
    record.moDomain = CopyString(same.moDomain);
    record.moAlternateName = CopyString(same.moAlternateName);
    record.mbsLinkedFile = CopyString(same.mbsLinkedFile);
}

}  // namespace

void FillObjectRecord(ItmObjectData& record, const PlacedObject& placed, VaultReader& reader) {
    FillPlacement(record, placed, reader);
    CopyTexts(record, *placed.object);
}

void MakeObjectRecords(RecordArray<ItmObjectData>& records, const std::vector<PlacedObject>& placed,
                       VaultReader& reader) {
    records.mvCreate(static_cast<ULONG>(placed.size()), TavroskClientLib::LIBID_TavroskClientLib,
                     TavroskClientLib::kLibraryMajorVersion, TavroskClientLib::kLibraryMinorVersion);
    ItmObjectData* const first = records.mpoBegin();
    for (size_t at = 0; at < placed.size(); ++at) {
        ItmObjectData& record = first[at];
        FillPlacement(record, placed[at], reader);
        // An object placed more than once (a file under several items) has
        // its texts in its first record: the others copy them from there.
        VaultObject& object = reader.Own(*placed[at].object);
        if (object.textsRecord == VaultObject::kTextsKept) {
            object.textsRecord = static_cast<uint32_t>(at);
            TakeTexts(record, object);
        } else {
            CopyTexts(record, first[object.textsRecord]);
        }
    }
}

}  // namespace tavrosk
