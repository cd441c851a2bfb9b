#include "reader_texts.h"

#include <algorithm>
#include <cstring>

namespace tavrosk {

std::u16string_view ReaderTexts::Keep(std::u16string_view text) {
    if (text.empty()) return {};
    if (text.size() > room_) {
        // A text longer than a block gets a block of its own size.
        const size_t units = std::max(kBlockUnits, text.size());
        blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(units));
        next_ = blocks_.back().get();
        room_ = units;
    }
    char16_t* kept = next_;
    std::memcpy(kept, text.data(), text.size() * sizeof(char16_t));
    next_ += text.size();
    room_ -= text.size();
    return {kept, text.size()};
}

}  // namespace tavrosk
