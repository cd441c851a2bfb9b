// The texts a VaultReader keeps for its objects (names, paths, states, lock
// owners...), copied out of the rows into large blocks the store owns: a
// text costs no allocation of its own, the texts of the objects read in one
// pass lie side by side, and all are freed at once with the reader. The
// objects hold views of them.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace tavrosk {

class ReaderTexts {
public:
    // A copy of `text` that lives as long as the store (an empty text takes
    // no room).
    std::u16string_view Keep(std::u16string_view text);

private:
    // 64 KiB a block: a fetch of 10,000 items keeps about 2 MB of text.
    static constexpr size_t kBlockUnits = 32 * 1024;

    std::vector<std::unique_ptr<char16_t[]>> blocks_;
    char16_t* next_ = nullptr;  // the free room of the latest block
    size_t room_ = 0;           // code units
};

}  // namespace tavrosk
