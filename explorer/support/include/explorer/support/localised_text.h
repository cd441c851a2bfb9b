// The explorer's texts from the string manager (tesspur): every text it
// shows is asked for by number, category, section and its English default,
// and comes back as a value, translated into the user's language when a
// translation exists, else the default. Menus are translated as a whole.
// GUI thread only.
#pragma once

#include "ui/handle_types.h"
#include "winapi/types.h"

#include <string>

// The category of almost every text, and the category and section of the
// menu captions.
inline constexpr WCHAR kTextCategory[] = u"TS";
inline constexpr WCHAR kMenuCategory[] = u"Menus";
inline constexpr WCHAR kMenuSection[] = u"Halvaran";

// Makes `language`'s files in `folder` (the settings' language-files
// folder) the source of every later text. Once, at start-up, before any
// other call here.
void gvInitLocalisedTexts(const WCHAR* language, const WCHAR* folder);

// Text `id` of `section` (null: the texts of no section, which are others
// than any named section's) in `category`; `defaultText` when it has no
// translation (an empty text for a null default).
std::u16string goLocalisedText(int id, const WCHAR* section, const WCHAR* defaultText,
                               const WCHAR* category = kTextCategory);

// Gives the menu's command items (at any depth) the translated captions of
// their ids in "Menus", "Halvaran"; the others keep theirs, as does the
// whole menu when it cannot be translated.
void gvTranslateMenu(HMENU menu);
