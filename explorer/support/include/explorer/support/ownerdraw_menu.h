// Owner-drawn context-menu items: an icon before each item's text, and the
// default item in bold. The view that shows the menu adds each item's text,
// icon and bold flag by command id and forwards its window's WM_MEASUREITEM
// and WM_DRAWITEM here.
//
// The menu font and its bold form are made once per process from the
// user's "MenuFont" (HKEY_CURRENT_USER\Control Panel\Desktop\WindowMetrics);
// without that value the items use the device context's font, and the value
// is not read again. GUI thread only.
#pragma once

#include "ui/handle_types.h"
#include "ui/menus.h"
#include "winapi/types.h"

#include <map>
#include <memory>
#include <string>

namespace ODMenuNs {

struct OwnerdrawMenuItem {
    std::u16string text;
    HICON icon = nullptr;  // Not owned.
    bool bold = false;
};

class OwnerdrawMenu {
public:
    // Stores an item under `id`, in place of an earlier one.
    void mvAddItem(UINT id, const std::u16string& text, bool bold, HICON icon);
    // The item's size: the text's width in its font plus 32 (the icon's
    // column), the height of a menu item. An id without an item is left
    // untouched.
    void mvMeasureItem(MEASUREITEMSTRUCT* measure) const;
    // Fills the item's rectangle (the highlight while selected, else the
    // menu colour), draws its icon at (left + 8, top + 3) at 16 x 16 and its
    // text at (left + 32, top + 3), bold for a bold item. An id without an
    // item is left untouched.
    void mvDrawItem(const DRAWITEMSTRUCT* draw) const;

private:
    const OwnerdrawMenuItem* mpoFind(UINT id) const;

    std::map<UINT, std::shared_ptr<OwnerdrawMenuItem>> items_;
};

}  // namespace ODMenuNs
