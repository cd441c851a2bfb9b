// Files linked to an item or dropped on a folder: Add Files To Item with
// the vault's file picker, and the drops of outside files the view's drop
// target hands on. Both end in the paste of the files as the payload.
#include "explorer/views/master_view.h"

#include "explorer/views/master_view_helper.h"

#include "explorer/commands/command_ids.h"
#include "explorer/commands/itm_menu_context.h"
#include "explorer/document/report_record.h"

#include "explorer/support/localised_text.h"
#include "explorer/support/show_hresult_error.h"

#include "common/error_codes.h"

#include "bellquist/enums.h"
#include "com/method_boundary.h"
#include "ui/framework/afx_message_box.h"
#include "ui/message_box.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_selected_rows.h"

using namespace BellquistLib;

namespace {

// The picker's cancel, as the vault answers it or as the dialog does.
constexpr HRESULT kPickerCancelled = static_cast<HRESULT>(0xFFFFFFFE);

CReportRecord* NodeRecordOf(CXTPReportRow* row) {
    auto* record = row ? DYNAMIC_DOWNCAST(CReportRecord, row->GetRecord()) : nullptr;
    return record && record->moNode ? record : nullptr;
}

LONG TypeOf(const CReportRecord* record) {
    const RefPtr<CCacheObj>& object = record->moNode->moCacheObj;
    return object && object->moInner ? object->moInner->meType : 0;
}

}  // namespace

HRESULT CMasterView::mhAddFilesToItem() {
    CXTPReportControl* control = mpoGetReportControl();
    if (!control) return E_POINTER;
    CXTPReportSelectedRows* selected = control->GetSelectedRows();
    if (selected->GetCount() != 1) {
        AfxMessageBox(goLocalisedText(26, nullptr,
                                      u"You may only link files to one item at a time.\nSelect one item and try again.")
                          .c_str(),
                      MB_ICONEXCLAMATION | MB_OK);
        return S_FALSE;
    }
    std::vector<std::u16string> paths;
    HRESULT hr = com::Boundary([&] { return CMasterViewHelper(this).GenerateItemsFromFiles(paths, false); });
    if (hr == kPickerCancelled || hr == E_OXN_CANCELLED_BY_USER) return hr;
    if (SUCCEEDED(hr) && !paths.empty()) hr = mhLinkFilesToItem(paths, selected->GetAt(0));
    if (FAILED(hr)) ShowHResultError(hr);
    return hr;
}

HRESULT CMasterView::mhLinkFilesToItem(const std::vector<std::u16string>& paths, CXTPReportRow* row) {
    CReportRecord* record = NodeRecordOf(row);
    if (!record) return E_POINTER;
    if (paths.empty()) return S_OK;
    if (TypeOf(record) != ItmObjectType_Item) return E_ITEM_INVALID_TARGET;
    // The record is held: the paste may run message loops that rebuild rows.
    const ui::ReportRecordRef held = record;
    HRESULT hr = mhRunSelectionStep(kPayloadFiles, paths, nullptr, record, false);
    if (FAILED(hr)) return hr;
    ItmMenuContext paste(static_cast<LONG>(kCmdDropOnFolder));
    return mhRunCommand(paste, false);
}

HRESULT CMasterView::mhDropFilesOnFolder(const std::vector<std::u16string>& paths, CXTPReportRow* row) {
    CReportRecord* record = NodeRecordOf(row);
    HRESULT hr = E_POINTER;
    if (record && paths.empty()) return S_OK;
    if (record) {
        const LONG type = TypeOf(record);
        hr = type == ItmObjectType_Vault || type == ItmObjectType_ItemFolder ? S_OK : E_ITEM_INVALID_TARGET;
    }
    const ui::ReportRecordRef held = record;
    if (SUCCEEDED(hr)) {
        // The drop's own automatic steps first, then the paths as the payload
        // on the folder, then the paste.
        ItmMenuContext prepare(static_cast<LONG>(kCmdPrepareDropOnItem));
        prepare.mlViewKind = glViewKind(this);
        hr = mhExecuteCommand(prepare);
    }
    if (SUCCEEDED(hr)) hr = mhRunSelectionStep(kPayloadFiles, paths, nullptr, record, false);
    if (SUCCEEDED(hr)) {
        ItmMenuContext paste(static_cast<LONG>(kCmdDropOnFolder));
        hr = mhRunCommand(paste, false);
    }
    if (FAILED(hr)) ShowHResultError(hr);
    return hr;
}
