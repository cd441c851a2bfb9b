#include "menu_translation.h"

#include "current_translation.h"

#include <set>
#include <string>
#include <vector>

namespace {

// The text number a drop-down caption ends in ("&New{900" -> 900, the
// caption before it "&New"); -1 when it ends in none.
int MarkedTextNumber(const std::u16string& caption, std::u16string& before) {
    const std::size_t brace = caption.rfind(u'{');
    if (brace == std::u16string::npos || brace + 1 == caption.size() || caption.size() - brace > 7) return -1;
    int number = 0;
    for (std::size_t i = brace + 1; i < caption.size(); ++i) {
        if (caption[i] < u'0' || caption[i] > u'9') return -1;
        number = number * 10 + (caption[i] - u'0');
    }
    before = caption.substr(0, brace);
    return number;
}

}  // namespace

bool gbTranslateMenu(TranslatableMenu* menu, const WCHAR* category, const WCHAR* section, bool /*reserved*/) {
    if (!menu) return false;
    bool allSet = true;
    // Walked with an explicit list and a set of menus seen, so that neither
    // a deep nor a self-containing menu can exhaust the stack or loop.
    std::set<TranslatableMenu*> seen{menu};
    std::vector<TranslatableMenu*> pending{menu};
    while (!pending.empty()) {
        TranslatableMenu* current = pending.back();
        pending.pop_back();
        for (int position = 0, count = current->ItemCount(); position < count; ++position) {
            if (TranslatableMenu* subMenu = current->SubMenu(position)) {
                if (seen.insert(subMenu).second) pending.push_back(subMenu);
                std::u16string before;
                const int number = MarkedTextNumber(current->ItemText(position), before);
                if (number < 0) continue;
                const std::u16string* text = tesspur::CurrentTranslation(number, category, section);
                if (!current->SetItemText(position, text ? *text : before)) allSet = false;
                continue;
            }
            UINT id = current->ItemId(position);
            if (id == 0) continue;
            const std::u16string* text = tesspur::CurrentTranslation(static_cast<int>(id), category, section);
            if (text && !current->SetItemText(position, *text)) allSet = false;
        }
    }
    return allSet;
}
