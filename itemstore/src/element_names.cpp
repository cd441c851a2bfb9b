#include "itemstore/element_names.h"

#include "common/error_codes.h"
#include "winapi/errors.h"

#include <array>
#include <cstdint>
#include <new>

namespace {

// The characters a compound-file element name cannot hold, or that the
// format reserves; each becomes "%" + its index as two digits.
constexpr std::u16string_view kEscapedCharacters = u"/%*:|!\n\r\t?\"";
static_assert(kEscapedCharacters.size() == 11);

// The file name less its extension, unchecked (ghItemKey's text).
std::u16string_view KeyOf(std::u16string_view fileName) {
    return fileName.substr(0, fileName.size() > kItemExtensionLength ? fileName.size() - kItemExtensionLength : 0);
}

// Whether `c` is one of kEscapedCharacters (all of them ASCII): one bit test.
bool IsEscaped(char16_t c) {
    static constexpr std::array<uint64_t, 2> kBits = [] {
        std::array<uint64_t, 2> bits{};
        for (char16_t e : kEscapedCharacters) bits[e / 64] |= uint64_t{1} << (e % 64);
        return bits;
    }();
    return c < 128 && ((kBits[c / 64] >> (c % 64)) & 1) != 0;
}

// Appends `text` escaped to `escaped`: the runs between escaped characters
// whole (most names have none).
void AppendEscaped(std::u16string_view text, std::u16string& escaped) {
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsEscaped(text[i])) continue;
        escaped.append(text.substr(run, i - run));
        const size_t index = kEscapedCharacters.find(text[i]);
        escaped += u'%';
        escaped += static_cast<char16_t>(u'0' + index / 10);
        escaped += static_cast<char16_t>(u'0' + index % 10);
        run = i + 1;
    }
    escaped.append(text.substr(run));
}

// Made in `name` itself, which keeps its buffer from one name to the next:
// the cache operations name two elements for every item they touch.
HRESULT ElementName(std::u16string_view fileName, char16_t suffix, std::u16string& name) {
    try {
        const std::u16string_view key = KeyOf(fileName);
        name.clear();
        name.reserve(key.size() + 1);
        AppendEscaped(key, name);
        AppendEscaped(std::u16string_view(&suffix, 1), name);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace

HRESULT ghItemKey(std::u16string_view fileName, std::u16string& key) {
    try {
        key.assign(KeyOf(fileName));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT ghItemElementName(std::u16string_view fileName, std::u16string& name) {
    return ElementName(fileName, u'I', name);
}

HRESULT ghChildrenElementName(std::u16string_view fileName, std::u16string& name) {
    return ElementName(fileName, u'C', name);
}

bool gbItemElementsAtRoot(std::u16string_view fileName) {
    // The key and the suffix, each escaped character taking two more.
    const std::u16string_view key = KeyOf(fileName);
    size_t units = key.size() + 1;
    for (const char16_t c : key)
        if (IsEscaped(c)) units += 2;
    return units <= kElementPieceLength;
}

HRESULT ghCheckWritableItemKey(std::u16string_view fileName) {
    return fileName.size() > kItemExtensionLength ? S_OK : E_OXN_INVALID_NAME;
}

HRESULT ghEscapeElementName(std::u16string_view text, std::u16string& escaped) {
    try {
        std::u16string result;
        result.reserve(text.size());
        AppendEscaped(text, result);
        escaped = std::move(result);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

void gvSplitElementName(std::u16string_view escapedName, SplitElementName& split) {
    split.storages.clear();
    const size_t pieces = escapedName.empty() ? 0 : (escapedName.size() - 1) / kElementPieceLength;
    for (size_t k = 0; k < pieces; ++k) {
        split.storages.emplace_back(escapedName.substr(k * kElementPieceLength, kElementPieceLength));
        split.storages.back() += u'F';
    }
    split.stream.assign(escapedName.substr(pieces * kElementPieceLength));
    split.stream += u'S';
}
