// A text as the user is shown it when it comes from outside the program's
// own texts (names of items, folders and files, paths, user names): the
// characters that would format the text instead of showing in it become
// visible marks, so that a name cannot reorder itself on screen (a
// right-to-left override turning "ITM-\u202Egpj.exe" into "ITM-exe.jpg"),
// break into lines, or hide characters between those the user sees.
//
//  - C0 controls U+0000..U+001F become their Control Pictures U+2400..U+241F
//    (a line feed "␊", a tab "␉", a carriage return "␍"); DEL U+007F
//    becomes "␡" U+2421.
//  - C1 controls U+0080..U+009F, the bidirectional formatting characters
//    (U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069), the line and
//    paragraph separators U+2028 and U+2029, and the invisible characters
//    that hide text or stand between characters unseen (U+200B, U+2060..
//    U+2064, U+206A..U+206F, U+FEFF, U+FFF9..U+FFFB) become their code in
//    angle brackets: "<U+202E>".
//  - An unpaired surrogate becomes U+FFFD.
// Everything else is kept, among it the zero-width non-joiner and joiner
// (U+200C, U+200D), which scripts and emoji sequences need to be written
// at all, the soft hyphen and the variation selectors: they change how
// neighbouring characters look, never their order.
//
// For display only: the stored name, what goes back to the vault or the
// file system, and the text an editor starts from stay as they are.
#pragma once

#include <string>
#include <string_view>

namespace winapi {

std::u16string VisibleText(std::u16string_view text);

}  // namespace winapi
