#include "command_line.h"

#include "winapi/command_line.h"

namespace {

bool IsBlank(WCHAR c) { return c == u' ' || c == u'\t'; }

}  // namespace

const WCHAR* CommandLine::mpoGetSource() { return GetCommandLineW(); }

std::optional<std::u16string> CommandLine::moNextToken() {
    if (!mpoSource) mpoSource = mpoGetSource();
    if (!mpoSource) return std::nullopt;
    const WCHAR* text = mpoSource;
    size_t at = mlPosition;
    while (text[at] && IsBlank(text[at])) ++at;
    if (!text[at]) {
        mlPosition = at;
        return std::nullopt;
    }
    std::u16string token;
    if (text[at] == u'"') {
        const size_t start = ++at;
        while (text[at] && text[at] != u'"') ++at;
        token.assign(text + start, at - start);
        if (text[at] == u'"') ++at;  // the closing quote is consumed
    } else {
        const size_t start = at;
        while (text[at] && !IsBlank(text[at])) ++at;
        token.assign(text + start, at - start);
        const size_t first = token.find_first_not_of(u'"');
        if (first == std::u16string::npos) {
            token.clear();
        } else {
            token.erase(token.find_last_not_of(u'"') + 1);
            token.erase(0, first);
        }
    }
    mlPosition = at;
    return token;
}
