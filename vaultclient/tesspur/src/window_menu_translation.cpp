// gbTranslateMenu over a menu of the UI layer: the menu as the string
// manager's translation walks it (menu_translation.h).
#include "tesspur/translate_menu.h"

#include "menu_translation.h"

#include "ui/menus.h"

#include <map>
#include <memory>
#include <string>

namespace {

class WindowMenus;

class WindowMenu final : public TranslatableMenu {
public:
    WindowMenu(HMENU menu, WindowMenus& walk) : menu_(menu), walk_(walk) {}

    int ItemCount() const override { return GetMenuItemCount(menu_); }
    UINT ItemId(int position) const override { return GetMenuItemID(menu_, position); }
    TranslatableMenu* SubMenu(int position) override;
    std::u16string ItemText(int position) const override {
        WCHAR text[256] = {};
        GetMenuStringW(menu_, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
        return text;
    }
    bool SetItemText(int position, std::u16string_view text) override {
        std::u16string caption(text);
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STRING;
        info.dwTypeData = caption.data();
        return SetMenuItemInfoW(menu_, static_cast<UINT>(position), TRUE, &info) != FALSE;
    }

private:
    HMENU menu_;
    WindowMenus& walk_;
};

// The menus of one walk, one wrapper per menu handle: a menu met again (as
// a drop-down of itself or of two items) is the same wrapper, which the
// walk sees once.
class WindowMenus {
public:
    WindowMenu* Of(HMENU menu) {
        std::unique_ptr<WindowMenu>& wrapper = menus_[menu];
        if (!wrapper) wrapper = std::make_unique<WindowMenu>(menu, *this);
        return wrapper.get();
    }

private:
    std::map<HMENU, std::unique_ptr<WindowMenu>> menus_;
};

TranslatableMenu* WindowMenu::SubMenu(int position) {
    HMENU subMenu = GetSubMenu(menu_, position);
    return subMenu ? walk_.Of(subMenu) : nullptr;
}

}  // namespace

bool gbTranslateMenu(HMENU menu, const WCHAR* category, const WCHAR* section, bool reserved) {
    if (!IsMenu(menu)) return false;
    WindowMenus walk;
    return gbTranslateMenu(walk.Of(menu), category, section, reserved);
}
