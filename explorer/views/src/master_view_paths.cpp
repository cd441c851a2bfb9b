// The walk of a vault path down the view's rows, the lookups of records by
// name and by object, a record's path, and the refresh of one node from the
// item server; the select-path request the BOM view posts.
#include "explorer/views/master_view.h"

#include "explorer/views/command_gui_objects.h"
#include "explorer/views/placeholder_record.h"

#include "explorer/document/halvaran_doc.h"
#include "explorer/document/report_record.h"
#include "explorer/document/select_path_request.h"
#include "explorer/data/application_link.h"
#include "explorer/data/cache.h"

#include "common/com_errors.h"
#include "common/error_codes.h"

#include "ui/framework/frame_wnd.h"
#include "ui/message_queue.h"
#include "ui/toolkit/report/report_columns.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "winapi/text.h"

#include <string>
#include <string_view>

namespace {

constexpr std::u16string_view kItemsMarker = u"\\<items>";

enum SelectPathMode : UINT {
    kExpandOnTheWay = 1,
    kDeepestOnFailure = 2,
    kRefreshOnce = 4,
    kExpandAndRestore = 8,
};

// Where "\<items>" stands for the vault's item folders: followed by "\" or
// by the end of the path (not inside a longer name); npos when nowhere.
size_t FindItemsMarker(const std::u16string& path) {
    for (size_t at = path.find(kItemsMarker); at != std::u16string::npos; at = path.find(kItemsMarker, at + 1)) {
        const size_t after = at + kItemsMarker.size();
        if (after == path.size() || path[after] == u'\\') return at;
    }
    return std::u16string::npos;
}

const std::u16string* NameOf(const CXTPReportRecord* record) {
    auto* own = DYNAMIC_DOWNCAST(CReportRecord, const_cast<CXTPReportRecord*>(record));
    if (!own || !own->moNode || !own->moNode->moCacheObj || !own->moNode->moCacheObj->moInner) return nullptr;
    return &own->moNode->moCacheObj->moInner->moName;
}

}  // namespace

HRESULT CMasterView::mhSelectPath(const CString& path, CReportRecord** record, UINT mode) {
    if (record) *record = nullptr;
    CXTPReportControl* control = mpoGetReportControl();
    if (!control) return E_POINTER;
    const std::u16string text = path.GetString();

    // The bounds [start, end) of the current name; `next` where the one
    // after it starts.
    size_t start = 0, end = 0, next = 0;
    bool last = false;
    const size_t marker = FindItemsMarker(text);
    const bool itemsPrefix = marker != std::u16string::npos;
    if (itemsPrefix) {
        // The vault's folder name ends at "\<items>"; without a "\" before
        // it the name is empty.
        const size_t slash = marker == 0 ? std::u16string::npos : text.rfind(u'\\', marker - 1);
        start = slash == std::u16string::npos ? marker : slash + 1;
        end = marker;
        next = marker + kItemsMarker.size() + 1;
        last = slash == std::u16string::npos || next > text.size();
    } else {
        end = text.find(u'\\');
        if (end == std::u16string::npos) {
            end = text.size();
            last = true;
        }
        next = end + 1;
    }
    int adjustedStart = static_cast<int>(start), adjustedEnd = static_cast<int>(end);
    if (mbAdjustSelectPath(path, adjustedStart, adjustedEnd, last, itemsPrefix)) {
        if (adjustedStart == adjustedEnd) return S_OK;
        start = static_cast<size_t>(adjustedStart);
        end = static_cast<size_t>(adjustedEnd);
        next = end + 1;
    }

    // What a missing part answers: with mode 2 the deepest record found.
    auto missing = [&](CReportRecord* deepest) {
        if (!(mode & kDeepestOnFailure)) return E_OXN_FILE_NOT_FOUND;
        if (record) *record = deepest;
        return S_FALSE;
    };

    CReportRecord* parent = nullptr;
    for (;;) {
        const std::u16string name = text.substr(start, end - start);
        CReportRecord* found = nullptr;
        for (bool refreshed = false;; refreshed = true) {
            CXTPReportColumn* column = nullptr;
            CXTPReportRecords* records = nullptr;
            if (mbGetChildRecords(parent, &column, &records)) found = mpoFindRecordByName(column, records, name);
            if (found || !(mode & kRefreshOnce) || !parent || refreshed) break;
            // The level may be older than the vault: ask once anew.
            if (const HRESULT hr = mhRefreshNode(parent->moNode); FAILED(hr)) return hr;
        }
        if (!found) return missing(parent);

        if (!(mode & (kExpandOnTheWay | kExpandAndRestore))) {
            // Rows never loaded are not walked into.
            if (gbHasPlaceholderChild(found) && !last) return missing(found);
        } else {
            const bool wasExpanded = found->IsExpanded();
            if (gbHasPlaceholderChild(found))
                if (const HRESULT hr = mhLoadChildRows(found); FAILED(hr)) return hr;
            if (CXTPReportRow* row = control->GetRows()->Find(found))
                row->SetExpanded(TRUE);
            else
                found->SetExpanded(TRUE);
            CCacheObjInner* inner =
                found->moNode && found->moNode->moCacheObj ? found->moNode->moCacheObj->moInner.get() : nullptr;
            if (CHalvaranDoc* document = mpoGetDocument()) {
                CGUIExpand hint(inner ? inner->mpoCache : nullptr, found);
                document->UpdateAllViews(this, 0, &hint);
            }
            if ((mode & kExpandAndRestore) && !wasExpanded) {
                if (CXTPReportRow* row = control->GetRows()->Find(found))
                    row->SetExpanded(FALSE);
                else
                    found->SetExpanded(FALSE);
            }
        }
        if (last) {
            if (record) *record = found;
            return S_OK;
        }
        parent = found;
        start = next;
        end = text.find(u'\\', start);
        if (end == std::u16string::npos) {
            end = text.size();
            last = true;
        }
        next = end + 1;
    }
}

bool CMasterView::mbGetChildRecords(CXTPReportRecord* record, CXTPReportColumn** column, CXTPReportRecords** records) {
    CXTPReportControl* control = mpoGetReportControl();
    if (!control || !column || !records) return false;
    *records = record ? record->GetChilds() : control->GetRecords();
    *column = control->GetColumns()->Find(0);
    return *records && (*records)->GetCount() > 0;
}

bool CMasterView::mbAdjustSelectPath(const CString& /*path*/, int& /*start*/, int& /*end*/, bool& /*last*/,
                                     bool /*itemsPrefix*/) {
    return false;
}

CReportRecord* CMasterView::mpoFindRecordByName(CXTPReportColumn* /*column*/, CXTPReportRecords* records,
                                                const std::u16string& name) {
    for (int index = 0; records && index < records->GetCount(); ++index) {
        const std::u16string* own = NameOf(records->GetAt(index));
        if (own && winapi::EqualsIgnoreCase(*own, name)) return DYNAMIC_DOWNCAST(CReportRecord, records->GetAt(index));
    }
    return nullptr;
}

CReportRecord* CMasterView::mpoFindChildRecord(CXTPReportColumn* column, CXTPReportRecords* records,
                                               const RefPtr<CCacheObj>& key) {
    if (!key || !key->moInner || !records) return nullptr;
    LONG keyProject = -1;
    if (BellquistLib::IItmObject* item = key->moInner->mpoItem)
        gvCheckCall(item->get_ParentProjectID(&keyProject), item);
    return mpoFindChildRecord(column, records, key->moInner->moName, key->moInner->meType, keyProject);
}

CReportRecord* CMasterView::mpoFindChildRecord(CXTPReportColumn* /*column*/, CXTPReportRecords* records,
                                               const std::u16string& name, LONG type, LONG parentProjectId) {
    for (int index = 0; records && index < records->GetCount(); ++index) {
        if (mbIsChildRecord(records->GetAt(index), name, type, parentProjectId))
            return DYNAMIC_DOWNCAST(CReportRecord, records->GetAt(index));
    }
    return nullptr;
}

bool CMasterView::mbIsChildRecord(CXTPReportRecord* record, const std::u16string& name, LONG type,
                                  LONG parentProjectId) {
    auto* candidate = DYNAMIC_DOWNCAST(CReportRecord, record);
    const std::u16string* own = NameOf(candidate);
    if (!own || !winapi::EqualsIgnoreCase(*own, name)) return false;
    const CCacheObjInner& inner = *candidate->moNode->moCacheObj->moInner;
    if (inner.meType != type || !inner.mpoItem) return false;
    if (parentProjectId == -1) return true;
    LONG project = -1;
    gvCheckCall(inner.mpoItem->get_ParentProjectID(&project), inner.mpoItem.GetInterfacePtr());
    return project == parentProjectId;
}

CString CMasterView::moGetRecordPath(CString& path, CReportRecord* record) {
    std::u16string text;
    for (CXTPReportRecord* up = record; up; up = up->GetParentRecord()) {
        const std::u16string* name = NameOf(up);
        text = (name ? *name : std::u16string()) + (up == record ? u"" : u"\\") + text;
    }
    path = CString(text.c_str());
    return path;
}

HRESULT CMasterView::mhRefreshNode(const RefPtr<CTreeNode>& node) {
    auto* frame = dynamic_cast<ViewFrameLink*>(GetTopLevelFrame());
    if (!frame || !node || !node->moCacheObj) return E_POINTER;
    std::vector<RefPtr<CCacheObj>> objects{node->moCacheObj};
    return frame->mhRefreshObjects(objects);
}

LRESULT CMasterView::OnSelectPathRequest(WPARAM /*wParam*/, LPARAM lParam) {
    // The request is ours to free, whatever happens to it.
    const std::unique_ptr<SelectPathRequest> request = ui::TakePostedRecord<SelectPathRequest>(lParam);
    CXTPReportControl* control = mpoGetReportControl();
    if (!request || !control) return 0;
    CReportRecord* record = nullptr;
    const HRESULT hr = mhSelectPath(CString(request->path.c_str()), &record, static_cast<UINT>(request->mode));
    if (FAILED(hr) || !record) return 0;
    if (CXTPReportRow* row = control->GetRows()->Find(record)) control->SetFocusedRow(row, FALSE);
    mvSelectRecord(record);
    return 0;
}
