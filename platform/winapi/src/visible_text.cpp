#include "winapi/visible_text.h"

namespace winapi {

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Characters shown by their code: they format or hide text.
bool ShownByCode(char16_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200B || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) ||
           c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

bool NeedsMark(std::u16string_view text, size_t at) {
    const char16_t c = text[at];
    if (c < 0x20 || c == 0x7F || ShownByCode(c)) return true;
    if (IsHighSurrogate(c)) return at + 1 >= text.size() || !IsLowSurrogate(text[at + 1]);
    return IsLowSurrogate(c) && (at == 0 || !IsHighSurrogate(text[at - 1]));
}

void AppendCode(std::u16string& out, char16_t c) {
    constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    out += u"<U+";
    for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(c >> shift) & 0xF];
    out += u'>';
}

}  // namespace

std::u16string VisibleText(std::u16string_view text) {
    size_t first = 0;
    while (first < text.size() && !NeedsMark(text, first)) ++first;
    std::u16string out(text.substr(0, first));
    if (first == text.size()) return out;
    out.reserve(text.size() + 8);
    for (size_t at = first; at < text.size(); ++at) {
        const char16_t c = text[at];
        if (!NeedsMark(text, at))
            out += c;
        else if (c < 0x20)
            out += static_cast<char16_t>(0x2400 + c);
        else if (c == 0x7F)
            out += u'\u2421';
        else if (ShownByCode(c))
            AppendCode(out, c);
        else
            out += u'\uFFFD';
    }
    return out;
}

}  // namespace winapi
