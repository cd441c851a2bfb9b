#include "itemstore/children_codec.h"

#include "common/error_codes.h"
#include "record_codec.h"
#include "stream_io.h"

#include <new>

namespace {

bool IsStored(const RefPtr<ChildWithLink>& child) { return child && child->meObjectType != kObjectTypeBom; }

}  // namespace

bool gbIsLiveChild(const ItemObject& child) {
    // Unsigned: -1 and every value other than 3 and 4 count as live.
    return static_cast<uint32_t>(child.meLinkOperation) - static_cast<uint32_t>(kLinkOpRemove) > 1u;
}

void gvEncodeChildRecords(const ChildList& children, std::vector<uint8_t>& bytes) {
    int32_t live = 0, stored = 0;
    for (const auto& child : children) {
        if (!IsStored(child)) continue;
        ++stored;
        if (gbIsLiveChild(*child)) ++live;
    }
    gvAppendInt32(bytes, live);
    gvAppendInt32(bytes, stored);
    for (const auto& child : children)
        if (IsStored(child)) gvEncodeItemRecord(*child, bytes);
}

size_t glEncodedChildRecordsSize(const ChildList& children) {
    size_t size = 2 * sizeof(int32_t);
    for (const auto& child : children)
        if (IsStored(child)) size += glEncodedItemRecordSize(*child);
    return size;
}

HRESULT ghDecodeChildRecords(std::span<const uint8_t> bytes, std::vector<ItemRecordView>& children,
                             std::vector<char16_t>& texts) {
    children.clear();
    ByteReader in(bytes);
    uint32_t live, count;
    if (!in.mbTakeUInt32(live) || !in.mbTakeUInt32(count)) return E_OXN_IO_ERROR;
    try {
        // No record's texts decode to more code units than half its bytes.
        if (texts.size() < bytes.size() / 2) texts.resize(bytes.size() / 2);
        std::span<char16_t> room(texts);
        // The stored count may be damaged: grow with what is actually decoded.
        for (uint32_t i = 0; i < count; ++i) {
            ItemRecordView child;
            HRESULT hr = ghDecodeItemRecord(in, child, room);
            if (FAILED(hr)) return hr;
            children.push_back(child);
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT ghDecodeChildRecords(std::span<const uint8_t> bytes, ChildList& children) {
    std::vector<ItemRecordView> views;
    std::vector<char16_t> texts;
    const HRESULT hr = ghDecodeChildRecords(bytes, views, texts);
    try {
        gvAppendChildren(views, children);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return hr;
}

void gvAppendChildren(std::span<const ItemRecordView> views, ChildList& children) {
    children.reserve(children.size() + views.size());
    for (const ItemRecordView& view : views) {
        RefPtr<ChildWithLink> child(new ChildWithLink);
        child->mvSetFromView(view);
        children.push_back(std::move(child));
    }
}

HRESULT ghWriteChildRecords(ISequentialStream* stream, const ChildList& children) {
    std::vector<uint8_t> bytes;
    try {
        gvEncodeChildRecords(children, bytes);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return gbWriteExactly(stream, bytes.data(), bytes.size()) ? S_OK : E_OXN_IO_ERROR;
}

HRESULT ghReadChildRecords(ISequentialStream* stream, ChildList& children) {
    std::vector<uint8_t> bytes;
    const HRESULT read = ghReadRestOfStream(stream, bytes);
    if (read == E_OUTOFMEMORY) return read;
    // After a failed read the records read before it still count.
    const HRESULT hr = ghDecodeChildRecords(bytes, children);
    return FAILED(read) ? read : hr;
}
