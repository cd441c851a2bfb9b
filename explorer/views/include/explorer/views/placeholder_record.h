// When a row gets a placeholder child (CFakeRecord), decided from its
// object's link manager, and whether a record has one.
#pragma once

#include "explorer/views/fake_record.h"

#include "bellquist/item_interfaces.h"
#include "winapi/types.h"

class CXTPReportRecord;

// The placeholder `record` needs, or null in *out: for a folder, kind
// kRecordKindFolderWithLinks when it has links, else (and for an item without
// loaded links) kRecordKindUnloadedChildren when children are not loaded - a
// folder-tree record always has one then, other records only when the link
// manager says so. The placeholder is new, with one reference for the
// caller (a record list's Add takes it). E_POINTER without `links` or `out`;
// a failed call of the link manager raises with its interface's error info.
HRESULT ghMakePlaceholderRecord(const CReportRecord* record, BellquistLib::IItmLinkManager* links, bool forFolder,
                                CFakeRecord** out);

// Whether the record's only child is a placeholder.
bool gbHasPlaceholderChild(CXTPReportRecord* record);
