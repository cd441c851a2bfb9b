#include "explorer/views/fake_record.h"

IMPLEMENT_DYNAMIC(CFakeRecord, CReportRecord)
