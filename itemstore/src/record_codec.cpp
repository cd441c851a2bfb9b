#include "record_codec.h"

#include "common/error_codes.h"

#include <bit>
#include <cstring>
#include <new>
#include <span>
#include <string_view>

namespace {

// Byte count of a stored text: its code units and the terminator.
uint32_t StoredTextBytes(std::u16string_view text) { return static_cast<uint32_t>(2 * (text.size() + 1)); }

void AppendText(std::vector<uint8_t>& bytes, std::u16string_view text) {
    const size_t start = bytes.size();
    bytes.resize(start + StoredTextBytes(text));
    uint8_t* out = bytes.data() + start;
    if constexpr (std::endian::native == std::endian::little) {
        if (!text.empty()) std::memcpy(out, text.data(), 2 * text.size());
        out += 2 * text.size();
    } else {
        for (char16_t c : text) {
            *out++ = static_cast<uint8_t>(c & 0xFF);
            *out++ = static_cast<uint8_t>(c >> 8);
        }
    }
    out[0] = 0;
    out[1] = 0;
}

// A stored byte count that fits a text field of `capacity` code units:
// even, holding at least the terminator.
bool IsSoundTextBytes(uint32_t bytes, int capacity) {
    return bytes >= 2 && bytes % 2 == 0 && bytes <= 2u * static_cast<uint32_t>(capacity);
}

// The text of a stored field (its byte count already checked against the
// field's capacity) decoded into the front of `room`, which then starts after
// it: the field's last code unit is taken as its terminator whatever the file
// holds there, so that a text without its NUL never exceeds what a record can
// hold; the text ends at its first NUL, as a record keeps it. False when
// `room` is too small.
bool DecodeText(std::span<const uint8_t> text, std::span<char16_t>& room, std::u16string_view& decoded) {
    const size_t units = text.size() / 2 - 1;
    if (room.size() < units) return false;
    char16_t* const out = room.data();
    if constexpr (std::endian::native == std::endian::little) {
        if (units != 0) std::memcpy(out, text.data(), 2 * units);
    } else {
        for (size_t i = 0; i < units; ++i) out[i] = static_cast<char16_t>(text[2 * i] | (text[2 * i + 1] << 8));
    }
    room = room.subspan(units);
    decoded = std::u16string_view(out, units);
    decoded = decoded.substr(0, decoded.find(u'\0'));
    return true;
}

}  // namespace

void gvEncodeItemRecord(const ItemObject& record, std::vector<uint8_t>& bytes) {
    const std::u16string_view name = record.moFileName();
    const std::u16string_view path = record.moPath();
    bytes.reserve(bytes.size() + kItemRecordFixedBytes + StoredTextBytes(name) + StoredTextBytes(path));
    const int32_t head[8] = {kItemRecordVersion,
                             static_cast<int32_t>(StoredTextBytes(name)),
                             static_cast<int32_t>(StoredTextBytes(path)),
                             record.mlObjectID,
                             record.mlParentProjectID,
                             record.mlAttachedVersion,
                             record.mlConfigID,
                             record.meObjectType};
    for (int32_t word : head) gvAppendInt32(bytes, word);
    uint64_t dateBits;
    std::memcpy(&dateBits, &record.mdModifiedDate, sizeof dateBits);
    gvAppendUInt64(bytes, dateBits);
    AppendText(bytes, name);
    AppendText(bytes, path);
    // On disk the link pairs come last, after the dirty flag.
    const int32_t tail[5] = {record.mlDirty, record.meLinkType, record.meLinkOperation, record.meInitialLinkType,
                             record.meInitialLinkOperation};
    for (int32_t word : tail) gvAppendInt32(bytes, word);
}

size_t glEncodedItemRecordSize(const ItemObject& record) {
    return kItemRecordFixedBytes + StoredTextBytes(record.moFileName()) + StoredTextBytes(record.moPath());
}

HRESULT ghDecodeItemRecord(ByteReader& in, ItemRecordView& view, std::span<char16_t>& room) {
    int32_t version;
    if (!in.mbTakeInt32(version)) return E_OXN_IO_ERROR;
    if (version < kItemRecordVersion) return S_OK;

    uint32_t nameBytes, pathBytes;
    if (!in.mbTakeUInt32(nameBytes) || !in.mbTakeUInt32(pathBytes)) return E_OXN_IO_ERROR;
    // A damaged record must not overrun the fixed text fields.
    if (!IsSoundTextBytes(nameBytes, kItemFileNameCapacity) || !IsSoundTextBytes(pathBytes, kItemPathCapacity))
        return E_OXN_IO_ERROR;

    int32_t* const fixed[5] = {&view.mlObjectID, &view.mlParentProjectID, &view.mlAttachedVersion, &view.mlConfigID,
                               &view.meObjectType};
    for (int32_t* field : fixed)
        if (!in.mbTakeInt32(*field)) return E_OXN_IO_ERROR;
    uint64_t dateBits;
    if (!in.mbTakeUInt64(dateBits)) return E_OXN_IO_ERROR;
    std::memcpy(&view.mdModifiedDate, &dateBits, sizeof dateBits);
    std::span<const uint8_t> storedName, storedPath;
    if (!in.mbTakeView(nameBytes, storedName)) return E_OXN_IO_ERROR;
    if (!DecodeText(storedName, room, view.moFileName)) return E_OUTOFMEMORY;
    if (!in.mbTakeView(pathBytes, storedPath)) return E_OXN_IO_ERROR;
    if (!DecodeText(storedPath, room, view.moPath)) return E_OUTOFMEMORY;
    int32_t* const tail[5] = {&view.mlDirty, &view.meLinkType, &view.meLinkOperation, &view.meInitialLinkType,
                              &view.meInitialLinkOperation};
    for (int32_t* field : tail)
        if (!in.mbTakeInt32(*field)) return E_OXN_IO_ERROR;
    return S_OK;
}

HRESULT ghDecodeItemRecord(ByteReader& in, ItemObject& record) {
    ItemRecordView view;
    char16_t texts[kItemRecordMaxTextUnits];
    std::span<char16_t> room(texts);
    const HRESULT hr = ghDecodeItemRecord(in, view, room);
    // What was decoded before a failure is kept; the view starts with a
    // fresh record's values.
    try {
        record.mvSetFromView(view);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return hr;
}

HRESULT ghLoadItemRecord(ByteReader& in, RefPtr<ItemObject>& record) {
    try {
        record = new ItemObject;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return ghDecodeItemRecord(in, *record);
}

HRESULT ghWriteItemRecord(ISequentialStream* stream, const ItemObject& record) {
    std::vector<uint8_t> bytes;
    try {
        gvEncodeItemRecord(record, bytes);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return gbWriteExactly(stream, bytes.data(), bytes.size()) ? S_OK : E_OXN_IO_ERROR;
}

HRESULT ghReadItemRecord(ISequentialStream* stream, ItemObject& record) {
    // Gathers the record's bytes in three reads, each sized by what the one
    // before gave; the decoder then judges them, so a read cut short fails
    // at the same field as a record cut short.
    uint8_t buffer[kItemRecordMaxBytes];
    size_t have = 0;
    auto readMore = [&](size_t count) {
        ULONG read = 0;
        const HRESULT hr = stream->Read(buffer + have, static_cast<ULONG>(count), &read);
        if (FAILED(hr)) return false;
        have += read;
        return read == count;
    };
    auto wordAt = [&](size_t offset) {
        uint32_t value;
        ByteReader word(std::span<const uint8_t>(buffer + offset, 4));
        word.mbTakeUInt32(value);
        return value;
    };
    if (readMore(4) && static_cast<int32_t>(wordAt(0)) >= kItemRecordVersion && readMore(8)) {
        const uint32_t nameBytes = wordAt(4), pathBytes = wordAt(8);
        if (IsSoundTextBytes(nameBytes, kItemFileNameCapacity) && IsSoundTextBytes(pathBytes, kItemPathCapacity))
            readMore(kItemRecordFixedBytes - 12 + nameBytes + pathBytes);
    }
    ByteReader in(std::span<const uint8_t>(buffer, have));
    return ghDecodeItemRecord(in, record);
}

HRESULT ghLoadItemRecord(ISequentialStream* stream, RefPtr<ItemObject>& record) {
    try {
        record = new ItemObject;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return ghReadItemRecord(stream, *record);
}
