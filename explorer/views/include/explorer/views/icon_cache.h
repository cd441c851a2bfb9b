// IconCache: one icon numbering for all the rows of the action pane,
// whatever an icon's source: row icons the view hands in under a key, the
// workflow-icon library's icons by id and name, and file-type icons by
// extension (or by file name for types whose icon is per file), each
// optionally with an overlay. An icon gets its cache-wide number, its slot,
// once; the cache keeps one image list per pixel size, filled lazily, and a
// slot is the image index in every list, so the report control can be given
// any of them.
//
// The lists copy each image, so the cache never keeps an icon handle: an
// icon it loads is destroyed once copied, and an icon handed in stays its
// giver's (the application's icon map owns the row icons).
//
// The three lookups run under the cache's lock, which the thread holding it
// may take again; the explorer calls them on the GUI thread only.
#pragma once

#include "explorer/support/image_list_xp.h"

#include "common/ref_obj.h"
#include "common/ref_ptr.h"

#include "com/cstring.h"
#include "ui/handle_types.h"
#include "winapi/types.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The overlay variants of an icon (the slots of an IconEntry).
enum IconVariant : int {
    kIconPlain = 0,
    kIconSharedOverlay = 1,       // "PNG_OVERLAY_SHARED", 124
    kIconLinkOverlay = 2,         // "PNG_LINK", 130
    kIconIgnoreStateOverlay = 3,  // "PNG_IGNORE_PREV_STATE_PARAM", 314
};

// The icon of an unknown file type.
inline constexpr int kUnknownFileIconId = 851;

// One icon source: its slot per variant (-1: not made), and for a file type
// its display name and the resolver's flags.
class IconEntry : public RefObj {
public:
    int slots[4] = {-1, -1, -1, -1};
    CString typeName;
    DWORD typeFlags = 0;
    bool loaded = false;  // the plain icon was stored from an id or a key

protected:
    ~IconEntry() override = default;
};

// Where the cache's icons come from. Every icon given out is new, for the
// cache to destroy.
class IconCacheSources {
public:
    virtual ~IconCacheSources() = default;
    // Whether the workflow-icon library can be had (loaded when needed).
    virtual bool mbHasIconLibrary() = 0;
    // The library's PNG icon `pngName` at `sizeCode`.
    virtual HICON mhLoadPngIcon(const WCHAR* pngName, int sizeCode) = 0;
    // The library's icon `id` at `pixels` square.
    virtual HICON mhLoadIconById(int id, int pixels) = 0;
    // The file type's icons, flags and name (ghGetFileTypeIcons).
    virtual LONG mlGetFileTypeIcons(LPCWSTR fileName, HICON* large, HICON* small, DWORD* flags, CString* typeName) = 0;
};

// The process's workflow-icon library and the desktop's file types.
std::unique_ptr<IconCacheSources> MakeProgramIconSources();

// The pixel size of an icon loaded at `sizeCode` (4: the large icon size,
// others the small one).
int glDesiredIconSize(int sizeCode);

class IconCache {
public:
    IconCache();
    explicit IconCache(std::unique_ptr<IconCacheSources> sources);
    virtual ~IconCache();
    IconCache(const IconCache&) = delete;
    IconCache& operator=(const IconCache&) = delete;

    // Stores `icon` (not taken: the list copies it) as the plain icon of
    // `key` in the list of `size` pixels: in the key's slot, or a new one.
    // The slot, or -1 when it could not be stored.
    int mlAddIcon(HICON icon, LONG key, int size);
    // The image list of `size` pixels, made on first request (32-bit colour
    // with mask when the screen has 8 bits a pixel or more, else 4-bit).
    std::shared_ptr<IconImageList> mpoGetImageList(int size);
    // The slot of the icon of `fileName`'s type; its type name in
    // `typeName` when given (emptied for a name without extension, which
    // gets the unknown-file icon). -1 when no icon could be stored.
    int mlGetFileIconIndex(LPCWSTR fileName, CString* typeName);
    // The slot of the library's icon `id` (by `pngName` at `sizeCode` and at
    // the large code, or without a name by id) in `variant`. -1 when the
    // library or the icon is missing.
    int mlGetResourceIcon(int id, int variant, const WCHAR* pngName, int sizeCode);

    // Slots given out so far.
    int mlSlotCount() const noexcept { return nextSlot_; }
    // The resolver's type flags of a file-type slot (0 for other slots).
    DWORD mdwSlotFlags(int slot) const;

private:
    int mlNewSlot(DWORD flags = 0);
    bool mbStore(int slot, HICON icon, int size);
    void mvPreload();
    int mlLoadById(int id, int variant, const WCHAR* pngName, int sizeCode);
    int mlMakeOverlay(const RefPtr<IconEntry>& entry, int variant);
    int mlResolveFileType(const std::u16string& extension, LPCWSTR fileName, CString* typeName);

    std::unique_ptr<IconCacheSources> sources_;
    std::vector<DWORD> slotInfo_;
    std::map<std::u16string, RefPtr<IconEntry>> typesByExtension_;
    std::map<std::u16string, RefPtr<IconEntry>> typesPerFile_;  // by lower-cased file name
    std::map<int, std::shared_ptr<IconImageList>> imageLists_;
    std::recursive_mutex lock_;
    std::map<int, RefPtr<IconEntry>> iconsById_;
    std::map<LONG, RefPtr<IconEntry>> iconsByKey_;
    int colourDepth_ = 0;
    int nextSlot_ = 0;
    int sizeCode_ = 3;
    bool preloaded_ = false;
};
