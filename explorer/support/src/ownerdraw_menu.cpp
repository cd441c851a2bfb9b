#include "explorer/support/ownerdraw_menu.h"

#include "ui/device_context.h"
#include "ui/gdi_objects.h"
#include "ui/icons.h"
#include "ui/system_metrics.h"
#include "winapi/errors.h"
#include "winapi/registry.h"

namespace ODMenuNs {
namespace {

constexpr int kIconColumn = 32;

// The process's menu fonts; both null when "MenuFont" could not be read.
struct MenuFonts {
    HFONT normal = nullptr;
    HFONT bold = nullptr;
};

const MenuFonts& Fonts() {
    // Read once, also when the read fails: the DC's font serves then.
    static const MenuFonts fonts = [] {
        MenuFonts made;
        LOGFONTW font{};
        DWORD type = 0;
        DWORD size = sizeof(font);
        if (SHGetValueW(HKEY_CURRENT_USER, u"Control Panel\\Desktop\\WindowMetrics", u"MenuFont", &type, &font,
                        &size) != ERROR_SUCCESS ||
            size != sizeof(font))
            return made;
        made.normal = CreateFontIndirectW(&font);
        font.lfWeight = 700;
        made.bold = CreateFontIndirectW(&font);
        return made;
    }();
    return fonts;
}

HFONT FontOf(const OwnerdrawMenuItem& item) { return item.bold ? Fonts().bold : Fonts().normal; }

}  // namespace

void OwnerdrawMenu::mvAddItem(UINT id, const std::u16string& text, bool bold, HICON icon) {
    auto item = std::make_shared<OwnerdrawMenuItem>();
    item->text = text;
    item->icon = icon;
    item->bold = bold;
    items_[id] = std::move(item);
}

const OwnerdrawMenuItem* OwnerdrawMenu::mpoFind(UINT id) const {
    auto found = items_.find(id);
    return found == items_.end() ? nullptr : found->second.get();
}

void OwnerdrawMenu::mvMeasureItem(MEASUREITEMSTRUCT* measure) const {
    const OwnerdrawMenuItem* item = measure ? mpoFind(measure->itemID) : nullptr;
    if (!item) return;
    measure->itemHeight = static_cast<UINT>(GetSystemMetrics(SM_CYMENU));
    SIZE extent{};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = nullptr;
    if (HFONT font = FontOf(*item)) previous = SelectObject(dc, font);
    GetTextExtentPoint32W(dc, item->text.c_str(), static_cast<int>(item->text.size()), &extent);
    if (previous) SelectObject(dc, previous);
    DeleteDC(dc);
    measure->itemWidth = static_cast<UINT>(extent.cx + kIconColumn);
}

void OwnerdrawMenu::mvDrawItem(const DRAWITEMSTRUCT* draw) const {
    const OwnerdrawMenuItem* item = draw ? mpoFind(draw->itemID) : nullptr;
    if (!item) return;
    HDC dc = draw->hDC;
    const RECT& rect = draw->rcItem;
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    SetBkMode(dc, TRANSPARENT);
    FillRect(dc, &rect, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    if (item->icon) DrawIconEx(dc, rect.left + 8, rect.top + 3, item->icon, 16, 16, 0, nullptr, DI_NORMAL);
    HGDIOBJ previous = nullptr;
    if (HFONT font = FontOf(*item)) previous = SelectObject(dc, font);
    TextOutW(dc, rect.left + kIconColumn, rect.top + 3, item->text.c_str(), static_cast<int>(item->text.size()));
    if (previous) SelectObject(dc, previous);
}

}  // namespace ODMenuNs
