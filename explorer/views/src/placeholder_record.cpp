#include "explorer/views/placeholder_record.h"

#include "common/com_errors.h"

#include "ui/toolkit/report/report_records.h"

using namespace BellquistLib;

HRESULT ghMakePlaceholderRecord(const CReportRecord* record, IItmLinkManager* links, bool forFolder,
                                CFakeRecord** out) {
    if (!links || !out) return E_POINTER;
    *out = nullptr;
    VARIANT_BOOL unloaded = VARIANT_FALSE;
    if (!forFolder) {
        gvCheckCall(links->HasUnloadedChildren(&unloaded), links);
        if (unloaded == VARIANT_FALSE) return S_OK;
    }
    LONG count = 0;
    gvCheckCall(links->GetLinkCount(LinkType_All, &count), links);
    if (count > 0) {
        if (forFolder) *out = new CFakeRecord(kRecordKindFolderWithLinks);
        return S_OK;
    }
    if (record && record->mlKind == kRecordKindFolderTree) {
        *out = new CFakeRecord(kRecordKindUnloadedChildren);
        return S_OK;
    }
    gvCheckCall(links->HasUnloadedChildren(&unloaded), links);
    if (unloaded == VARIANT_TRUE) *out = new CFakeRecord(kRecordKindUnloadedChildren);
    return S_OK;
}

bool gbHasPlaceholderChild(CXTPReportRecord* record) {
    if (!record || !record->HasChildren()) return false;
    CXTPReportRecords* children = record->GetChilds();
    if (children->GetCount() != 1) return false;
    const auto* child = DYNAMIC_DOWNCAST(CReportRecord, children->GetAt(0));
    return child && (child->mlKind == kRecordKindUnloadedChildren || child->mlKind == kRecordKindFolderWithLinks ||
                     child->mlKind == kRecordKindItemChildren);
}
