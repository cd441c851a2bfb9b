// CMasterView::mhSelectPath: the walk of a path down the view's rows.
//
// The walk itself comes with the master view's selection work; until then a
// path is reported not found, so a paste of dropped paths onto a folder
// stops with E_OXN_FILE_NOT_FOUND instead of moving a partial set.
#include "explorer/views/master_view.h"

#include "common/error_codes.h"

HRESULT CMasterView::mhSelectPath(const CString& /*path*/, CReportRecord** record, UINT /*mode*/) {
    if (record) *record = nullptr;
    return E_OXN_FILE_NOT_FOUND;
}
