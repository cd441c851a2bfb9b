// CFakeRecord: the placeholder child that gives a row its expand button
// before the row's children are loaded. It has no node, document or cells.
#pragma once

#include "explorer/document/report_record.h"

class CFakeRecord : public CReportRecord {
    DECLARE_DYNAMIC(CFakeRecord)
public:
    // `kind`: kRecordKindUnloadedChildren, kRecordKindFolderWithLinks or
    // kRecordKindItemChildren.
    explicit CFakeRecord(LONG kind) { mlKind = kind; }

protected:
    ~CFakeRecord() override = default;
};
