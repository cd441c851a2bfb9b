#include "explorer/views/report_row_override.h"

IMPLEMENT_DYNAMIC(CXTPReportRowOverride, CXTPReportRow)
