#include "explorer/support/localised_text.h"

#include "tesspur/tesspur.h"
#include "tesspur/translate_menu.h"

void gvInitLocalisedTexts(const WCHAR* language, const WCHAR* folder) {
    gvInitStrDll(u"ZENTRAVIKO", u"ZENTRAVIKO VYL", language, folder, nullptr);
}

std::u16string goLocalisedText(int id, const WCHAR* section, const WCHAR* defaultText, const WCHAR* category) {
    // Copied at once: the string manager's text is only lent.
    return std::u16string(TSS_internal(id, category, section, defaultText));
}

void gvTranslateMenu(HMENU menu) {
    // A menu that cannot be translated keeps its own texts.
    gbTranslateMenu(menu, kMenuCategory, kMenuSection, false);
}
