// CXTPReportRowOverride: the row the explorer's report control makes for
// each record. It behaves as the toolkit's row; the control's row factory
// makes it so that the explorer's rows have a class of their own.
#pragma once

#include "ui/toolkit/report/report_row.h"

class CXTPReportRowOverride : public CXTPReportRow {
    DECLARE_DYNAMIC(CXTPReportRowOverride)
public:
    CXTPReportRowOverride() = default;

protected:
    // Rows are freed by the control's last reference.
    ~CXTPReportRowOverride() override = default;
};
