// CMasterView's side of in-place editing: Rename opens the editor on a row's
// name, New Item Folder inserts a new folder row in the item-folder view and
// opens its editor, and the end of an item's edit runs the rename.
#include "explorer/views/master_view.h"

#include "explorer/views/command_gui_objects.h"
#include "explorer/views/item_folder_report_record.h"
#include "explorer/views/item_folder_view.h"
#include "explorer/views/master_view_helper.h"
#include "explorer/views/placeholder_record.h"
#include "explorer/views/rename_command.h"
#include "explorer/views/view_locks.h"

#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/itm_menu_context.h"
#include "explorer/document/halvaran_doc.h"
#include "explorer/document/report_record.h"

#include "explorer/data/cache.h"
#include "explorer/data/command_in_progress.h"
#include "explorer/data/vault_node.h"

#include "explorer/support/localised_text.h"
#include "explorer/support/show_hresult_error.h"

#include "common/error_codes.h"

#include "bellquist/enums.h"
#include "ui/framework/afx_message_box.h"
#include "ui/framework/frame_wnd.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/toolkit/report/report_columns.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "ui/message_queue.h"
#include "ui/window_functions.h"
#include "ui/window_messages.h"

#include <string>

using namespace BellquistLib;

namespace {

const CCacheObjInner* InnerOf(const CXTPReportRecord* record) {
    const auto* own = DYNAMIC_DOWNCAST(CReportRecord, const_cast<CXTPReportRecord*>(record));
    return own && own->moNode && own->moNode->moCacheObj ? own->moNode->moCacheObj->moInner.get() : nullptr;
}

// Opens the editor on the row's name (the column of item index 0) with
// `text` in it, all of it selected; false when the row cannot be edited.
bool EditName(CXTPReportControl* control, CXTPReportRow* row, const CString* text) {
    CXTPReportColumn* column = control->GetColumns()->Find(0);
    if (!row || !column || !control->EditItem(row, column)) return false;
    if (CWnd* edit = control->GetInplaceEdit()) {
        if (text) edit->SetWindowText(*text);
        SendMessageW(edit->GetSafeHwnd(), EM_SETSEL, 0, -1);
        SendMessageW(edit->GetSafeHwnd(), EM_SCROLLCARET, 0, 0);
    }
    return true;
}

// Where a new folder named `name` goes among `parent`'s children: before the
// first item, or before the first child whose name is greater (ordinal).
// Placeholders, which have no object, are passed over.
int NewFolderIndex(CXTPReportRecord* parent, const std::u16string& name) {
    CXTPReportRecords* children = parent->GetChilds();
    for (int index = 0; index < children->GetCount(); ++index) {
        const CCacheObjInner* inner = InnerOf(children->GetAt(index));
        if (!inner) continue;
        if (inner->meType == ItmObjectType_Item || inner->moName.compare(name) > 0) return index;
    }
    return children->GetCount();
}

}  // namespace

HRESULT CMasterView::mhStartInPlaceEditing(UINT id) {
    if (id == kCmdRename) mvBeginRename();
    if (id == kCmdNewItemFolder) mvNewItemFolder();
    return S_OK;
}

void CMasterView::mvBeginRename() {
    CXTPReportControl* control = mpoGetReportControl();
    if (!control) return;
    CXTPReportSelectedRows* selected = control->GetSelectedRows();
    if (selected->GetCount() != 1) {
        AfxMessageBox(goLocalisedText(27, nullptr, u"Cannot rename multiple objects.").c_str(), MB_OK);
        return;
    }
    CXTPReportRow* row = selected->GetAt(0);
    auto* record = DYNAMIC_DOWNCAST(CReportRecord, row->GetRecord());
    const CCacheObjInner* inner = InnerOf(record);
    if (!inner) return;
    const RefPtr<CVaultNode> vault = GetViewVault();
    if (gbIsLockedElsewhere(inner->mpoItem, vault.get())) {
        AfxMessageBox(
            goLocalisedText(238, u"OxnInterface", u"The file is checked out in another folder.", u"ErrorCodes").c_str(),
            MB_OK);
        return;
    }
    switch (inner->meType) {
    case ItmObjectType_Item:
    case ItmObjectType_ItemFolder:
    case ItmObjectType_BOM: {
        const CString name = record->moNode->GetDisplayName();
        EditName(control, row, &name);
        break;
    }
    default:
        break;  // files and vaults keep their names
    }
}

void CMasterView::mvNewItemFolder() {
    CHalvaranDoc* document = mpoGetDocument();
    if (!document) return;
    CGUITriggerRenameComplete complete;
    document->UpdateAllViews(nullptr, 0, &complete);

    // The folder view is this one when the command came to it: the
    // document may hold another folder view before it (the frame's own).
    auto* folderView = DYNAMIC_DOWNCAST(CItemFolderView, mpoGetItemFolderView());
    CXTPReportRow* folderRow = CMasterViewHelper(this).mpoGetFolderRow();
    CXTPReportControl* control = folderView ? folderView->mpoGetReportControl() : nullptr;
    if (!folderView || !folderRow || !control) return;
    auto* parent = DYNAMIC_DOWNCAST(CReportRecord, folderRow->GetRecord());
    if (!parent || !parent->moNode) return;
    const ui::ReportRecordRef held = parent;
    // The new row's neighbours are the folder's children: loaded first.
    if (gbHasPlaceholderChild(parent)) {
        if (const HRESULT hr = folderView->mhLoadChildRows(parent); FAILED(hr)) {
            ShowHResultError(hr);
            return;
        }
        if (!held.In(control)) return;
    }
    if (!parent->IsExpanded()) {
        const CCacheObjInner* inner = InnerOf(parent);
        CGUIExpand expand(inner ? inner->mpoCache : nullptr, parent);
        document->UpdateAllViews(nullptr, 0, &expand);
        parent->SetExpanded(TRUE);
    }

    CItemFolderReportRecord* record = CreateFolderRecord(document, parent);
    if (!record) return;
    const ui::ReportRecordRef added = record;
    const std::u16string name = record->moNode->moCacheObj->moInner->moName;
    parent->GetChilds()->InsertAt(NewFolderIndex(parent, name), record);
    control->Populate();
    CXTPReportRow* row = control->GetRows()->Find(record);
    if (!row) return;
    control->GetSelectedRows()->Select(row);
    control->EnsureVisible(row);
    EditName(control, row, nullptr);
}

LRESULT CMasterView::OnItemNameEdited(WPARAM wParam, LPARAM lParam) {
    auto* record = DYNAMIC_DOWNCAST(CReportRecord, reinterpret_cast<CXTPReportRecord*>(wParam));
    const auto* text = reinterpret_cast<LPCWSTR>(lParam);
    if (!record || !text || !*text) return -1;
    mvRunRename(CString(text), record);
    return 1;
}

void CMasterView::mvRunRename(const CString& newName, CReportRecord* record) {
    CHalvaranDoc* document = mpoGetDocument();
    if (!document) return;
    ItmMenuContext context(static_cast<LONG>(kCmdRename));
    context.moNewName = newName.GetString();
    context.mlViewKind = glViewKind(this);
    CCommandManager command(this, document, &context, GetTopLevelFrame());
    HRESULT hr = S_OK;
    if (!record) {
        hr = command.ExecuteCommand();
    } else {
        const GUID* current = document->mpoGetCurrentVault();
        hr = current ? document->attachVault(*current) : E_OXN_MISSING_VIEW_INFO;
        // Without the vault the rename could only fail again.
        if (SUCCEEDED(hr)) {
            // Busy as every command is, so that deferred work (a vault reset,
            // a refresh) does not run inside the item server's rename.
            const ui::ReportRecordRef held = record;
            CommandInProgressScope busy;
            hr = ghRename(command, record);
        }
    }
    if (FAILED(hr)) ShowHResultError(hr);
}

void CMasterView::mvSelectRecordRow(CReportRecord* record) {
    CXTPReportControl* control = mpoGetReportControl();
    if (!control || !record) return;
    if (CXTPReportRow* row = control->GetRows()->Find(record)) control->GetSelectedRows()->Add(row);
}
