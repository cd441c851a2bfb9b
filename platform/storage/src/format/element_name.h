// Element names as the format defines them: what a valid name is, and the
// order of names in a storage's directory tree.
#pragma once

#include "format/constants.h"
#include "winapi/types.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include <string>
#include <string_view>

namespace storage::format {

// S_OK for a name an element may be created or renamed with: 1 to 31 UTF-16
// code units, none of them the terminator (0) or '/', '\\', ':', '!'.
// STG_E_INVALIDNAME otherwise. Names beginning with a control character
// (0x01-0x1F) are valid: property sets are stored under such names.
// Cost: O(length).
HRESULT ValidateElementName(std::u16string_view name);

// The form in which names compare: each code unit mapped to its simple
// Unicode upper case (winapi::ToUpper). Two names are the same element name
// exactly when their keys are equal, so lookup is without regard to case.
// Cost: O(length).
std::u16string ElementNameKey(std::u16string_view name);

// Room for a key made without allocating: every valid name fits in `units`;
// a longer one (which names no element) goes to `longer`.
struct ElementKeyBuffer {
    std::array<char16_t, kMaxNameLength> units;
    std::u16string longer;
};
// The key of `name` as above, written into `buffer`; the view is of the
// buffer. For lookups, which run for every element opened. Cost: O(length).
std::u16string_view ElementNameKey(std::u16string_view name, ElementKeyBuffer& buffer);

// A key held in place, as a storage's map of children keeps it: every
// element's name has at most kMaxNameLength units, so no key takes memory of
// its own, and a search of the map reads each key with its node. Reads as
// the view of its units.
class ElementKey {
public:
    // `key` has at most kMaxNameLength units (as every element name has;
    // the units past them would be left out).
    explicit ElementKey(std::u16string_view key)
        : size_(static_cast<uint8_t>(key.copy(units_.data(), kMaxNameLength))) {}
    operator std::u16string_view() const { return std::u16string_view(units_.data(), size_); }

    // The format's order (ElementKeyLess) of two keys held in place, four
    // units at a time.
    friend bool KeyBefore(const ElementKey& a, const ElementKey& b) {
        if (a.size_ != b.size_) {
            return a.size_ < b.size_;
        }
        for (size_t at = 0; at < a.size_; at += 4) {
            uint64_t x = 0;
            uint64_t y = 0;
            std::memcpy(&x, a.units_.data() + at, sizeof x);
            std::memcpy(&y, b.units_.data() + at, sizeof y);
            if (x != y) {
                // The first unit that differs: the lowest bits on a
                // little-endian machine, else the first that differs.
                size_t unit = 0;
                if constexpr (std::endian::native == std::endian::little) {
                    unit = static_cast<size_t>(std::countr_zero(x ^ y)) / 16;
                } else {
                    while (a.units_[at + unit] == b.units_[at + unit]) {
                        ++unit;
                    }
                }
                return a.units_[at + unit] < b.units_[at + unit];
            }
        }
        return false;
    }

private:
    // The units past the key's are zeros, and one more than a name can have
    // makes whole words of four.
    std::array<char16_t, kMaxNameLength + 1> units_{};
    uint8_t size_;
};

// The format's order of keys: a shorter key sorts first; keys of equal
// length compare code unit by code unit as unsigned 16-bit numbers.
// Transparent: a key in a buffer is looked up without a string made of it.
struct ElementKeyLess {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    }
    bool operator()(const ElementKey& a, const ElementKey& b) const { return KeyBefore(a, b); }
};

// The format's order of sibling names: that of their keys. Returns <0, 0 or
// >0. Cost: O(length).
int CompareElementNames(std::u16string_view a, std::u16string_view b);

}  // namespace storage::format
