#include "explorer/views/icon_cache.h"

#include "explorer/support/combined_icon.h"
#include "explorer/support/file_type_icons.h"
#include "explorer/support/workflow_icons.h"

#include "ui/device_context.h"
#include "ui/icons.h"
#include "ui/image_list.h"
#include "ui/system_metrics.h"
#include "winapi/text.h"

#include <utility>

namespace {

constexpr int kLargeSizeCode = 4;

// The icons every cache holds from its first request for a library icon.
struct FixedIcon {
    int id;
    const WCHAR* pngName;
};
constexpr FixedIcon kFixedIcons[] = {
    {127, u"PNG_UNKNOWN"},      {121, u"PNG_FOLDER_VAULT"},     {126, u"PNG_FOLDER_VAULT"},
    {122, u"PNG_FOLDER_GRAY"},  {123, u"PNG_OPEN_FOLDER_GRAY"}, {125, u"PNG_FOLDER_OFFLINE"},
    {120, u"PNG_OPEN_OFFLINE"}, {124, u"PNG_OVERLAY_SHARED"},   {128, u"PNG_COMPUTER"},
    {130, u"PNG_LINK"},         {131, u"PNG_WORKFLOW"},         {314, u"PNG_IGNORE_PREV_STATE_PARAM"},
};

class ProgramIconSources : public IconCacheSources {
public:
    bool mbHasIconLibrary() override {
        // The library loads at its first export; an icon that is there proves it.
        HICON probe = LoadWfPngIconAsPerDpi(u"PNG_UNKNOWN", 3);
        if (probe) DestroyIcon(probe);
        return probe != nullptr || ProcessWorkflowIconLibrary().mbIsLoaded();
    }
    HICON mhLoadPngIcon(const WCHAR* pngName, int sizeCode) override {
        return LoadWfPngIconAsPerDpi(pngName, sizeCode);
    }
    HICON mhLoadIconById(int id, int pixels) override { return LoadWorkflowIcon(id, pixels, pixels); }
    LONG mlGetFileTypeIcons(LPCWSTR fileName, HICON* large, HICON* small, DWORD* flags, CString* typeName) override {
        return ghGetFileTypeIcons(fileName, large, small, flags, typeName, nullptr);
    }
};

std::u16string Lowered(std::u16string_view text) {
    std::u16string lowered;
    lowered.reserve(text.size());
    for (WCHAR c : text) lowered += winapi::ToLower(c);
    return lowered;
}

void DestroyIfAny(HICON icon) {
    if (icon) DestroyIcon(icon);
}

}  // namespace

std::unique_ptr<IconCacheSources> MakeProgramIconSources() { return std::make_unique<ProgramIconSources>(); }

int glDesiredIconSize(int sizeCode) { return GetSystemMetrics(sizeCode == kLargeSizeCode ? SM_CXICON : SM_CXSMICON); }

IconCache::IconCache() : IconCache(MakeProgramIconSources()) {}

IconCache::IconCache(std::unique_ptr<IconCacheSources> sources) : sources_(std::move(sources)) {}

IconCache::~IconCache() {
    // The entries go with their maps; the lists destroy their images with
    // their last owner (a view may still show one).
    std::lock_guard<std::recursive_mutex> hold(lock_);
    typesByExtension_.clear();
    typesPerFile_.clear();
    iconsById_.clear();
    iconsByKey_.clear();
    imageLists_.clear();
}

DWORD IconCache::mdwSlotFlags(int slot) const {
    return slot >= 0 && slot < static_cast<int>(slotInfo_.size()) ? slotInfo_[slot] : 0;
}

int IconCache::mlNewSlot(DWORD flags) {
    slotInfo_.push_back(flags);
    return nextSlot_++;
}

std::shared_ptr<IconImageList> IconCache::mpoGetImageList(int size) {
    if (auto found = imageLists_.find(size); found != imageLists_.end()) return found->second;
    if (!colourDepth_) {
        HDC screen = GetDC(nullptr);
        colourDepth_ = screen ? GetDeviceCaps(screen, BITSPIXEL) : 0;
        if (screen) ReleaseDC(nullptr, screen);
        if (colourDepth_ <= 0) colourDepth_ = 4;
    }
    auto list = std::make_shared<IconImageList>();
    const UINT colour = colourDepth_ >= 8 ? ILC_COLOR32 : ILC_COLOR4;
    if (!list->Create(size, size, colour | ILC_MASK, 0, 10)) return nullptr;
    imageLists_[size] = list;
    return list;
}

bool IconCache::mbStore(int slot, HICON icon, int size) {
    const std::shared_ptr<IconImageList> list = mpoGetImageList(size);
    if (!list || !icon || slot < 0) return false;
    if (slot < list->covered) {
        const auto index = list->slotToIndex.find(slot);
        return index != list->slotToIndex.end() && list->Replace(index->second, icon) >= 0;
    }
    // The uncovered slots below this one take this icon until their own
    // arrives, so that a slot is always the same image index in every list.
    while (list->covered <= slot) {
        int index = -1;
        if (!list->freeIndexes.empty()) {
            index = list->Replace(list->freeIndexes.back(), icon);
            if (index >= 0) list->freeIndexes.pop_back();
        } else {
            index = list->Add(icon);
        }
        if (index < 0) return false;
        list->slotToIndex[list->covered] = index;
        ++list->covered;
    }
    return true;
}

int IconCache::mlAddIcon(HICON icon, LONG key, int size) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    RefPtr<IconEntry>& entry = iconsByKey_[key];
    if (!entry) entry = new IconEntry;
    const int slot = entry->slots[kIconPlain] >= 0 ? entry->slots[kIconPlain] : mlNewSlot();
    if (!mbStore(slot, icon, size)) return -1;
    entry->slots[kIconPlain] = slot;
    entry->loaded = true;
    return slot;
}

void IconCache::mvPreload() {
    if (preloaded_) return;
    preloaded_ = true;
    for (const FixedIcon& fixed : kFixedIcons)
        if (!iconsById_.contains(fixed.id)) mlLoadById(fixed.id, kIconPlain, fixed.pngName, sizeCode_);
}

int IconCache::mlGetResourceIcon(int id, int variant, const WCHAR* pngName, int sizeCode) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (variant < 0 || variant > 3) variant = kIconIgnoreStateOverlay;
    mvPreload();
    if (const auto found = iconsById_.find(id); found != iconsById_.end() && found->second->slots[variant] >= 0)
        return found->second->slots[variant];
    return mlLoadById(id, variant, pngName, sizeCode);
}

int IconCache::mlLoadById(int id, int variant, const WCHAR* pngName, int sizeCode) {
    RefPtr<IconEntry>& entry = iconsById_[id];
    if (!entry) entry = new IconEntry;
    // An id whose plain icon is there already only needs its overlay.
    if (entry->slots[kIconPlain] < 0) {
        if (!sources_->mbHasIconLibrary()) return -1;
        HICON small = nullptr;
        HICON large = nullptr;
        if (pngName && *pngName) {
            small = sources_->mhLoadPngIcon(pngName, sizeCode);
            large = sources_->mhLoadPngIcon(pngName, kLargeSizeCode);
        } else {
            small = sources_->mhLoadIconById(id, glDesiredIconSize(sizeCode_));
            large = sources_->mhLoadIconById(id, glDesiredIconSize(kLargeSizeCode));
        }
        bool stored = false;
        if (small && large) {
            const int slot = mlNewSlot();
            stored = mbStore(slot, small, glDesiredIconSize(sizeCode)) &&
                     mbStore(slot, large, glDesiredIconSize(kLargeSizeCode));
            if (stored) entry->slots[kIconPlain] = slot;
        }
        DestroyIfAny(small);
        DestroyIfAny(large);
        if (!stored) return -1;
        entry->loaded = true;
    }
    return variant == kIconPlain ? entry->slots[kIconPlain] : mlMakeOverlay(entry, variant);
}

int IconCache::mlMakeOverlay(const RefPtr<IconEntry>& entry, int variant) {
    if (entry->slots[variant] >= 0) return entry->slots[variant];
    const int overlay =
        variant == kIconSharedOverlay ? mlGetResourceIcon(124, kIconPlain, u"PNG_OVERLAY_SHARED", sizeCode_)
        : variant == kIconLinkOverlay ? mlGetResourceIcon(130, kIconPlain, u"PNG_LINK", sizeCode_)
                                      : mlGetResourceIcon(314, kIconPlain, u"PNG_IGNORE_PREV_STATE_PARAM", sizeCode_);
    const int plain = entry->slots[kIconPlain];
    if (plain < 0 || overlay < 0) return -1;
    const int slot = mlNewSlot();
    // Copied first: storing may not add a list, but the walk must not see one
    // change under it.
    const std::map<int, std::shared_ptr<IconImageList>> lists = imageLists_;
    for (const auto& [size, list] : lists) {
        const auto base = list->slotToIndex.find(plain);
        const auto over = list->slotToIndex.find(overlay);
        if (base == list->slotToIndex.end() || over == list->slotToIndex.end()) return -1;
        CIcon combined(list->GetSafeHandle(), base->second, over->second);
        if (!combined.Handle() || !mbStore(slot, combined.Handle(), size)) return -1;
    }
    entry->slots[variant] = slot;
    return slot;
}

int IconCache::mlGetFileIconIndex(LPCWSTR fileName, CString* typeName) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const CString extension = FileTypeExtension(fileName);
    if (extension.IsEmpty()) {
        if (typeName) *typeName = CString();
        return mlGetResourceIcon(kUnknownFileIconId, kIconPlain, u"PNG_UNKNOWN", sizeCode_);
    }
    const std::u16string lowered = Lowered(extension.GetString());
    auto answer = [typeName](const RefPtr<IconEntry>& entry) {
        if (typeName) *typeName = entry->typeName;
        return entry->slots[kIconPlain];
    };
    if (const auto found = typesByExtension_.find(lowered); found != typesByExtension_.end())
        return answer(found->second);
    if (const auto found = typesPerFile_.find(Lowered(fileName)); found != typesPerFile_.end())
        return answer(found->second);
    return mlResolveFileType(lowered, fileName, typeName);
}

int IconCache::mlResolveFileType(const std::u16string& extension, LPCWSTR fileName, CString* typeName) {
    RefPtr<IconEntry> entry(new IconEntry);
    HICON large = nullptr;
    HICON small = nullptr;
    DWORD flags = 0;
    sources_->mlGetFileTypeIcons(fileName, &large, &small, &flags, &entry->typeName);
    entry->typeFlags = flags;
    if (typeName) *typeName = entry->typeName;
    if (flags & (kIconPerInstance | kIconDontCache))
        typesPerFile_[Lowered(fileName)] = entry;
    else
        typesByExtension_[extension] = entry;

    if (large || small) {
        const int slot = mlNewSlot(flags);
        const bool stored = mbStore(slot, large ? large : small, glDesiredIconSize(kLargeSizeCode)) &&
                            mbStore(slot, small ? small : large, glDesiredIconSize(sizeCode_));
        DestroyIfAny(large);
        DestroyIfAny(small);
        if (!stored) return -1;
        entry->slots[kIconPlain] = slot;
        return slot;
    }
    // Nothing found: every variant is the unknown-file icon's.
    for (int variant = kIconPlain; variant <= kIconIgnoreStateOverlay; ++variant)
        entry->slots[variant] = mlGetResourceIcon(kUnknownFileIconId, variant, u"PNG_UNKNOWN", sizeCode_);
    return entry->slots[kIconPlain];
}
