#include "explorer/views/master_view_drop_target.h"

#include "explorer/views/master_view_helper.h"

#include "explorer/interaction/application_payload.h"
#include "explorer/interaction/halvaran_items_format.h"

#include "explorer/document/report_record.h"
#include "explorer/support/show_hresult_error.h"

#include "common/error_codes.h"

#include "bellquist/enums.h"
#include "ui/framework/wnd.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/window_functions.h"

#include <string>
#include <vector>

using namespace BellquistLib;

void COleMasterViewDropTarget::mvBringFrameForward() const {
    if (!view_) return;
    CWnd* window = CWnd::FromHandle(view_->mhGetWindow());
    CWnd* frame = window ? window->GetTopLevelParent() : nullptr;
    SetForegroundWindow(frame ? frame->GetSafeHwnd() : view_->mhGetWindow());
}

DROPEFFECT COleMasterViewDropTarget::OnDragOver(CWnd*, COleDataObject* data, DWORD, CPoint) {
    return IsHalvaranData(data) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

BOOL COleMasterViewDropTarget::OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, CPoint point) {
    mvBringFrameForward();
    CXTPReportControl* control = view_ ? view_->mpoGetReportControl() : nullptr;
    CXTPReportRow* row = control ? control->HitTest(point) : nullptr;
    if (!row || !drops_ || !data) return FALSE;
    std::vector<std::u16string> paths;
    if (!data->IsDataAvailable(CF_HDROP)) {
        if (!ReadHalvaranItems(data, paths) || paths.empty()) return FALSE;
        const auto* record = DYNAMIC_DOWNCAST(CReportRecord, row->GetRecord());
        if (!record || !record->moNode || !record->moNode->moCacheObj || !record->moNode->moCacheObj->moInner)
            return FALSE;
        if (record->moNode->moCacheObj->moInner->meType == ItmObjectType_Item) {
            if (const HRESULT hr = drops_->mhDropFilesOnItem(paths, row); FAILED(hr)) ShowHResultError(hr);
        } else {
            drops_->mvDropFilesOnFolder(paths, row);
        }
        return TRUE;
    }
    DataFormatLock lock;
    if (!LockDataFormat(data, CF_HDROP, lock)) return FALSE;
    ReadDroppedFiles(static_cast<HDROP>(lock.Handle()), paths);
    const HRESULT hr = paths.empty() ? E_ITEM_INVALID_SOURCE : drops_->mhDropFilesOnItem(paths, row);
    if (FAILED(hr)) ShowHResultError(hr);
    return TRUE;
}

void COleMasterViewDropTarget::mvPrepareOutsideDrag(COleDataObject* data, CReportRecord* record) {
    mvBringFrameForward();
    gvSetClipboardContainer(nullptr);
    if (!data || !record) return;
    std::vector<std::u16string> paths;
    if (!ReadOutsidePaths(data, paths) || paths.empty()) return;
    RefPtr<CDragDropContainer> payload;
    CMasterViewHelper(view_).mhCreatePayload(kPayloadFiles, paths, nullptr, record, payload);
}
