#include "itemstore/item_object.h"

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

void ItemObject::mvSetFileName(std::u16string_view name) { mvSetTexts(name, moPath()); }

void ItemObject::mvSetPath(std::u16string_view path) { mvSetTexts(moFileName(), path); }

bool gbIsFolderType(int32_t objectType, bool includeRoots) {
    if (objectType == kObjectTypeItemFolder) return true;
    return includeRoots && (objectType == kObjectTypeRootItemFolder || objectType == kObjectTypeVault);
}
