#include "format/element_name.h"

#include "format/constants.h"
#include "winapi/errors.h"
#include "winapi/text.h"

namespace storage::format {

HRESULT ValidateElementName(std::u16string_view name) {
    if (name.empty() || name.size() > kMaxNameLength) {
        return STG_E_INVALIDNAME;
    }
    for (char16_t unit : name) {
        if (unit == 0 || unit == u'/' || unit == u'\\' || unit == u':' || unit == u'!') {
            return STG_E_INVALIDNAME;
        }
    }
    return S_OK;
}

namespace {

// The format's own rule, not the text layer's FoldCase: compound files compare
// names by upper case (and by length first, see below), and other readers
// order a storage's siblings by exactly this key.
char16_t KeyUnit(char16_t unit) {
    // ASCII directly: nearly every name is ASCII, and this runs on every lookup.
    if (unit < 0x80) {
        return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - (u'a' - u'A')) : unit;
    }
    return winapi::ToUpper(unit);
}

}  // namespace

std::u16string ElementNameKey(std::u16string_view name) {
    std::u16string key(name);
    for (char16_t& unit : key) {
        unit = KeyUnit(unit);
    }
    return key;
}

std::u16string_view ElementNameKey(std::u16string_view name, ElementKeyBuffer& buffer) {
    if (name.size() > buffer.units.size()) {
        buffer.longer = ElementNameKey(name);
        return buffer.longer;
    }
    for (size_t i = 0; i < name.size(); ++i) {
        buffer.units[i] = KeyUnit(name[i]);
    }
    return std::u16string_view(buffer.units.data(), name.size());
}

int CompareElementNames(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const char16_t keyA = KeyUnit(a[i]);
        const char16_t keyB = KeyUnit(b[i]);
        if (keyA != keyB) {
            return keyA < keyB ? -1 : 1;
        }
    }
    return 0;
}

}  // namespace storage::format
