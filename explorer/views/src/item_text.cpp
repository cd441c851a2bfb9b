#include "explorer/views/item_text.h"

#include "explorer/views/item_folder_item.h"
#include "explorer/views/report_control_override.h"

#include "explorer/document/report_record.h"
#include "explorer/support/shell_settings.h"

#include "explorer/data/cache.h"

#include "common/record_array.h"

#include "bellquist/enums.h"
#include "bellquist/item_names.h"
#include "bellquist/records.h"
#include "com/bstr.h"
#include "com/ccom_ptr.h"
#include "com/com_error.h"
#include "com/owned_safearray.h"
#include "ui/message_queue.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_record.h"
#include "winapi/text.h"

#include <optional>
#include <string_view>
#include <utility>

using namespace BellquistLib;

namespace {

// The CAD types whose file name the File column prefers.
constexpr std::u16string_view kCadExtensions[] = {u".zvkprt", u".zvkasm", u".prt", u".asm", u".dwg", u".ipt", u".iam"};

IItmObject* ItemOf(const RefPtr<CCacheObj>& object) {
    return object && object->moInner ? object->moInner->mpoItem.GetInterfacePtr() : nullptr;
}

// A text property of the item; empty when the call fails.
template <class Getter>
std::u16string TextOf(IItmObject* item, Getter getter) {
    BSTR text = nullptr;
    if (FAILED((item->*getter)(&text))) {
        SysFreeString(text);
        return {};
    }
    std::u16string value = com::BstrText(text);
    SysFreeString(text);
    return value;
}

// The name part of a path (after its last separator).
std::u16string_view FileNamePart(std::u16string_view path) {
    const size_t separator = path.find_last_of(u"\\/");
    return separator == std::u16string_view::npos ? path : path.substr(separator + 1);
}

// The extension of a path's name, with its full stop; empty without one.
std::u16string_view ExtensionPart(std::u16string_view path) {
    const std::u16string_view name = FileNamePart(path);
    const size_t dot = name.rfind(u'.');
    return dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot);
}

// The name without its extension when the shell hides extensions.
std::u16string AsShown(std::u16string name) {
    if (gbShellHidesExtensions()) {
        const std::u16string_view extension = ExtensionPart(name);
        name.resize(name.size() - extension.size());
    }
    return name;
}

bool IsCadName(std::u16string_view name) {
    const std::u16string_view extension = ExtensionPart(name);
    for (std::u16string_view cad : kCadExtensions)
        if (winapi::EqualsIgnoreCase(extension, cad)) return true;
    return false;
}

// The links of one type; none when the call fails.
std::vector<ItmLink> LinksOf(IItmLinkManager* links, ItmLinkType type) {
    std::vector<ItmLink> result;
    SAFEARRAY* raw = nullptr;
    if (FAILED(links->GetLinks(type, &raw))) return result;
    com::OwnedSafeArray owned(raw);
    if (!owned) return result;
    try {
        RecordArray<ItmLink> records(owned.get());
        result.assign(records.mpoBegin(), records.mpoEnd());
    } catch (const _com_error&) {
        result.clear();
    }
    return result;
}

// The file name of the cached file a link names under `object`; empty when
// it is not cached there.
std::u16string LinkedFileNameOf(const RefPtr<CCacheObj>& object, const ItmLink& link) {
    CCache* cache = object->moInner->mpoCache;
    RefPtr<CCacheObj> file;
    if (!cache || !cache->mbFindChild(object, ItmObjectType_File, link.mlObjectID, link.mlConfigID, file)) return {};
    IItmObject* item = ItemOf(file);
    if (!item) return {};
    return std::u16string(FileNamePart(TextOf(item, &IItmObject::get_Path)));
}

LONG ConfigIdOf(IItmObject* item) {
    CComPtr<IItmFile> file;
    LONG config = -1;
    if (SUCCEEDED(item->QueryInterface(com::uuidof<IItmFile>(), reinterpret_cast<void**>(&file))) && file)
        file->get_ConfigID(&config);
    return config;
}

std::u16string VersionText(const RefPtr<CCacheObj>& object, IItmObject* item) {
    const LONG local = object->moInner->mlGetLocalVersion();
    LONG latest = 0;
    item->get_LatestVersion(&latest);
    std::u16string text = local > 0 ? winapi::ToUtf16(std::to_string(local)) : std::u16string(u"-");
    text += u'/';
    text += winapi::ToUtf16(std::to_string(latest));
    return text;
}

std::u16string FoundInText(IItmObject* item) {
    std::u16string path = TextOf(item, &IItmObject::get_Path);
    constexpr std::u16string_view kItems = u"\\<items>";
    for (size_t at = path.find(kItems); at != std::u16string::npos; at = path.find(kItems, at))
        path.erase(at, kItems.size());
    const size_t last = path.rfind(u'\\');
    return last == std::u16string::npos ? std::u16string() : path.substr(0, last);
}

std::u16string FileColumnText(const RefPtr<CCacheObj>& object, IItmObject* item) {
    const std::u16string linked = goLinkedFileName(object);
    if (linked.empty()) return TextOf(item, &IItmObject::get_LinkedFileName);
    return AsShown(linked);
}

std::u16string ItemIdText(IItmObject* item) {
    BSTR raw = nullptr;
    if (FAILED(item->get_Name(&raw)) || !raw) {
        SysFreeString(raw);
        return {};
    }
    std::u16string name = com::BstrText(raw);
    SysFreeString(raw);
    if (HasItemExtension(name)) return std::u16string(WithoutItemExtension(name));
    return AsShown(std::move(name));
}

std::u16string Lowered(const CString& text) {
    std::u16string lowered;
    for (const WCHAR* c = text.GetString(); *c; ++c) lowered += winapi::ToLower(*c);
    return lowered;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Item ids carry numbers: "part 9" goes before "part 10". Runs of digits
// compare by their value, the rest by code unit; texts equal so far (such as
// "7" and "07") fall back to plain order, so no two texts tie.
int NaturalOrder(std::u16string_view a, std::u16string_view b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            size_t endA = i;
            size_t endB = j;
            while (endA < a.size() && IsDigit(a[endA])) ++endA;
            while (endB < b.size() && IsDigit(b[endB])) ++endB;
            size_t startA = i;
            size_t startB = j;
            while (startA + 1 < endA && a[startA] == u'0') ++startA;
            while (startB + 1 < endB && b[startB] == u'0') ++startB;
            if (endA - startA != endB - startB) return endA - startA < endB - startB ? -1 : 1;
            if (const int order = a.substr(startA, endA - startA).compare(b.substr(startB, endB - startB)); order != 0)
                return order < 0 ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

bool IsUpToDateItem(IItmObject* item) {
    ItmObjectType type = ItmObjectType_Undefined;
    if (FAILED(item->get_Type(&type)) || type != ItmObjectType_Item) return true;
    VARIANT_BOOL upToDate = VARIANT_TRUE;
    if (FAILED(item->get_IsUpToDate(&upToDate))) return true;
    return upToDate != VARIANT_FALSE;
}

}  // namespace

std::u16string goLinkedFileName(const RefPtr<CCacheObj>& object) {
    IItmObject* item = ItemOf(object);
    if (!item) return {};
    CComPtr<IItmLinkManager> links;
    if (FAILED(item->get_LinkManager(&links)) || !links) return {};
    VARIANT_BOOL dynamic = VARIANT_FALSE;
    if (SUCCEEDED(links->HasDynamicLink(&dynamic)) && dynamic == VARIANT_TRUE) {
        const std::vector<ItmLink> found = LinksOf(links, LinkType_Dynamic);
        return found.empty() ? std::u16string() : LinkedFileNameOf(object, found.front());
    }
    std::optional<std::u16string> firstCad;
    std::optional<std::u16string> firstPlain;
    for (const ItmLink& link : LinksOf(links, LinkType_Static)) {
        std::u16string name = LinkedFileNameOf(object, link);
        if (name.empty()) continue;
        std::optional<std::u16string>& first = IsCadName(name) ? firstCad : firstPlain;
        if (!first || winapi::CompareIgnoreCase(name, *first) < 0) first = std::move(name);
    }
    if (firstCad) return *firstCad;
    return firstPlain ? *firstPlain : std::u16string();
}

std::u16string ghItemTextValue(const RefPtr<CCacheObj>& object, LONG column) {
    IItmObject* item = ItemOf(object);
    if (!item) return {};
    switch (column) {
    case kColumnItemId:
        return ItemIdText(item);
    case kColumnName:
        return TextOf(item, &IItmObject::get_AlternateName);
    case kColumnVersion:
        return VersionText(object, item);
    case kColumnState:
        return TextOf(item, &IItmObject::get_State);
    case kColumnCheckedOutBy:
        return TextOf(item, &IItmObject::get_LockedBy);
    case kColumnFile:
        return FileColumnText(object, item);
    case kColumnConfiguration: {
        CComPtr<IItmFile> file;
        if (FAILED(item->QueryInterface(com::uuidof<IItmFile>(), reinterpret_cast<void**>(&file))) || !file) return {};
        return TextOf(item, &IItmObject::get_ConfigName);
    }
    case kColumnFoundIn:
        return FoundInText(item);
    default:
        return {};
    }
}

COLORREF glItemTextColour(const RefPtr<CCacheObj>& object) {
    IItmObject* item = ItemOf(object);
    if (!item) return kPlainColour;
    if (!IsUpToDateItem(item)) return kOutOfDateColour;
    LONG flags = 0;
    if (SUCCEEDED(item->get_ItemObjectFlags(&flags)) && (flags & 1)) return kFlaggedColour;
    return kPlainColour;
}

bool gbItemTextBold(const RefPtr<CCacheObj>& object) {
    IItmObject* item = ItemOf(object);
    if (!item || object->moInner->meType != ItmObjectType_File || !object->moInner->mpoCache) return false;
    RefPtr<CCacheObj> parent;
    IItmObject* parentItem = nullptr;
    if (!object->moInner->mpoCache->mbGetParent(object, parent) || !(parentItem = ItemOf(parent))) return false;
    CComPtr<IItmLinkManager> links;
    if (FAILED(parentItem->get_LinkManager(&links)) || !links) return false;
    VARIANT_BOOL dynamic = VARIANT_FALSE;
    if (FAILED(links->HasDynamicLink(&dynamic)) || dynamic != VARIANT_TRUE) return false;
    const std::vector<ItmLink> found = LinksOf(links, LinkType_Dynamic);
    if (found.empty()) return false;
    LONG id = 0;
    if (FAILED(item->get_ID(&id))) return false;
    return found.front().mlObjectID == id && found.front().mlConfigID == ConfigIdOf(item);
}

CItemText::CItemText(LONG column, RefPtr<CCacheObj> object, bool upToDate, int rowIcon)
    : column_(column), object_(std::move(object)), upToDate_(upToDate), rowIcon_(rowIcon) {
    SetEditable(column_ == kColumnItemId);
    if (column_ == kColumnItemId) GetEditOptions(nullptr)->m_nMaxLength = 255;
}

CItemText::~CItemText() = default;

RefPtr<CCacheObj> CItemText::mpoObject() const {
    const auto* record = DYNAMIC_DOWNCAST(CReportRecord, GetRecord());
    if (record && record->moNode && record->moNode->moCacheObj) return record->moNode->moCacheObj;
    return object_;
}

CString CItemText::GetCaption(CXTPReportColumn*) {
    const RefPtr<CCacheObj> object = mpoObject();
    IItmObject* item = ItemOf(object);
    if (!item) return CString();
    // The icon follows the state the text shows (the refresh icon is the
    // next image); it is derived here per cell, so two rows or two views
    // showing one object never disturb each other.
    upToDate_ = IsUpToDateItem(item);
    SetTextColor(glItemTextColour(object));
    SetBold(gbItemTextBold(object) ? TRUE : FALSE);
    return CString(ghItemTextValue(object, column_).c_str());
}

int CItemText::GetIconIndex() const {
    if (column_ != kColumnItemId || rowIcon_ < 0) return XTP_REPORT_NOICON;
    const RefPtr<CCacheObj> object = mpoObject();
    const bool isItem = object && object->moInner && object->moInner->meType == ItmObjectType_Item;
    return isItem && !upToDate_ ? rowIcon_ + 1 : rowIcon_;
}

const std::u16string& CItemText::moSortKey(CXTPReportColumn* pColumn) {
    // Only our control says when its rows are made anew.
    CXTPReportRecord* record = GetRecord();
    const bool kept = dynamic_cast<CXTPReportControlOverride*>(record ? record->GetControl() : nullptr) != nullptr;
    const uint64_t stamp = kept ? CXTPReportControlOverride::mlGetRowsStamp() : 0;
    if (stamp == 0 || stamp != sortStamp_) {
        sortKey_ = Lowered(GetCaption(pColumn));
        sortStamp_ = stamp;
    }
    return sortKey_;
}

int CItemText::Compare(CXTPReportColumn* pColumn, CXTPReportRecordItem* pItem) {
    const std::u16string& mine = moSortKey(pColumn);
    auto* other = dynamic_cast<CItemText*>(pItem);
    std::u16string plain;
    if (!other && pItem) plain = Lowered(pItem->GetCaption(pColumn));
    const std::u16string& theirs = other ? other->moSortKey(pColumn) : plain;
    if (column_ == kColumnItemId) return NaturalOrder(mine, theirs);
    const int order = mine.compare(theirs);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void CItemText::OnEditChanged(XTP_REPORTRECORDITEM_ARGS* pItemArgs, LPCTSTR szText) {
    CXTPReportRecord* record = GetRecord();
    if (!record) return;
    CXTPReportControl* control = pItemArgs && pItemArgs->pControl ? pItemArgs->pControl : record->GetControl();
    CWnd* view = control ? control->GetParent() : nullptr;
    if (!view) return;
    SendMessageW(view->GetSafeHwnd(), kItemNameEditMessage, reinterpret_cast<WPARAM>(record),
                 reinterpret_cast<LPARAM>(szText));
}
