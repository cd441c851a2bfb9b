#include "itemstore/item_object.h"

#include <algorithm>

ItemObject::ItemObject() = default;

ChildWithLink::ChildWithLink() {
    meLinkType = -1;
    meLinkOperation = -1;
    meInitialLinkType = -1;
    meInitialLinkOperation = -1;
}

namespace {

// A text as a record keeps it: up to its first NUL.
std::u16string_view UpToNul(std::u16string_view text) { return text.substr(0, text.find(u'\0')); }

}  // namespace

void ItemObject::mvSetTexts(std::u16string_view name, std::u16string_view path) {
    if (name.size() >= static_cast<size_t>(kItemFileNameCapacity)) name = {};
    name = UpToNul(name);
    path = UpToNul(path.substr(0, kItemPathCapacity - 1));
    // Built aside: either text may be a view of the old ones.
    std::u16string texts;
    texts.reserve(name.size() + path.size());
    texts.append(name).append(path);
    moTexts = std::move(texts);
    mlFileNameLength = static_cast<uint32_t>(name.size());
}

void ItemObject::mvSetTexts(std::u16string_view name, std::span<const std::u16string_view> pathPieces) {
    if (name.size() >= static_cast<size_t>(kItemFileNameCapacity)) name = {};
    name = UpToNul(name);
    // The path's first 519 code units, up to its first NUL, as mvSetPath keeps it.
    size_t room = kItemPathCapacity - 1;
    size_t pathSize = 0;
    for (std::u16string_view piece : pathPieces) pathSize += piece.size();
    std::u16string texts;
    texts.reserve(name.size() + std::min(pathSize, room));
    texts.append(name);
    for (std::u16string_view piece : pathPieces) {
        piece = piece.substr(0, room);
        const size_t nul = piece.find(u'\0');
        texts.append(piece.substr(0, nul));
        if (nul != std::u16string_view::npos) break;
        room -= piece.size();
    }
    moTexts = std::move(texts);
    mlFileNameLength = static_cast<uint32_t>(name.size());
}

void ItemObject::mvSetFromView(const ItemRecordView& view) {
    static_cast<ItemRecordWords&>(*this) = view;
    mvSetTexts(view.moFileName, view.moPath);
}

void ItemObject::mvSetFileName(std::u16string_view name) { mvSetTexts(name, moPath()); }

void ItemObject::mvSetPath(std::u16string_view path) { mvSetTexts(moFileName(), path); }

bool gbIsFolderType(int32_t objectType, bool includeRoots) {
    if (objectType == kObjectTypeItemFolder) return true;
    return includeRoots && (objectType == kObjectTypeRootItemFolder || objectType == kObjectTypeVault);
}
