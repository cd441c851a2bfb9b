// The command line's tokens, numbers and options.
#include "command_line.h"
#include "command_line_options.h"
#include "leading_number.h"

#include "winapi/command_line.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

std::vector<std::u16string> Tokens(const char16_t* text) {
    CommandLineOwn line(text);
    std::vector<std::u16string> tokens;
    while (std::optional<std::u16string> token = line.moNextToken()) tokens.push_back(*token);
    return tokens;
}

TEST(CommandLineTest, TokensSplitAtBlanksAndKeepQuotedBlanks) {
    struct Case {
        const char16_t* text;
        std::vector<std::u16string> tokens;
    } const cases[] = {
        {u"", {}},
        {u" \t ", {}},
        {u"prog", {u"prog"}},
        {u"  prog\t/v  x ", {u"prog", u"/v", u"x"}},
        {u"\"C:\\Program Files\\prog\" /V", {u"C:\\Program Files\\prog", u"/V"}},
        {u"\" a b \"c", {u" a b ", u"c"}},             // a quoted token is not trimmed
        {u"\"\" x", {u"", u"x"}},                      // an empty quoted token is a token
        {u"\"runs to the end", {u"runs to the end"}},  // no closing quote
        {u"\"\"x\"\" y\"", {u"", u"x", u"y"}},         // quotes trimmed only from a token that opens unquoted
        {u"a\"b\" \"\"\"c", {u"a\"b", u"", u"c"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << winapi::ToUtf8(c.text);
}

TEST(CommandLineTest, TheBaseReadsTheProcesssOwnLine) {
    CommandLine line;
    CommandLineOwn own(GetCommandLineW());
    EXPECT_EQ(line.moNextToken(), own.moNextToken());
}

TEST(CommandLineTest, NumbersReadTheirLeadingDigitsAndClamp) {
    struct Case {
        const char16_t* text;
        LONG value;
    } const cases[] = {
        {u"42", 42},
        {u"  -17x", -17},
        {u"+8", 8},
        {u"x5", 0},
        {u"", 0},
        {u"-", 0},
        {u"2147483647", INT_MAX},
        {u"2147483648", INT_MAX},
        {u"99999999999999999999999", INT_MAX},
        {u"-2147483648", INT_MIN},
        {u"-2147483649", INT_MIN},
        {u"-99999999999999999999999", INT_MIN},
        {u"007", 7},
    };
    for (const Case& c : cases) EXPECT_EQ(glLeadingNumber(c.text), c.value) << winapi::ToUtf8(c.text);
}

TEST(CommandLineTest, OptionsAreReadWithoutRegardToCase) {
    struct Case {
        const char16_t* text;
        std::u16string vault;
        std::u16string path;
        LONG folder;
        std::set<LONG> ids;
    } const cases[] = {
        {u"prog \"/V\" \"{AbC}\"", u"{AbC}", u"", 0, {}},
        {u"prog /v g /V h", u"h", u"", 0, {}},  // the later one holds
        {u"prog /ItemPath \"C:\\V w\\<items>\\A\"", u"", u"C:\\V w\\<items>\\A", 0, {}},
        {u"prog /f 12 /F 13x", u"", u"", 13, {}},
        {u"prog /f 99999999999", u"", u"", INT_MAX, {}},
        {u"prog /i 5,,7,5,x", u"", u"", 0, {5, 7}},
        {u"prog /i ,,3 /I 0,-2", u"", u"", 0, {-2, 3}},  // "/i" adds
        {u"prog x /v {g}", u"", u"", 0, {}},             // "x" swallows "/v", "{g}" is an option itself
        {u"prog /q 1 /v g", u"g", u"", 0, {}},
        {u"prog /v", u"", u"", 0, {}},  // an option without its argument
        {u"", u"", u"", 0, {}},
    };
    for (const Case& c : cases) {
        CommandLineOwn line(c.text);
        const CommandLineOptions options = goParseCommandLine(line);
        EXPECT_EQ(options.moVault, c.vault) << winapi::ToUtf8(c.text);
        EXPECT_EQ(options.moItemPath, c.path) << winapi::ToUtf8(c.text);
        EXPECT_EQ(options.mlFolderID, c.folder) << winapi::ToUtf8(c.text);
        EXPECT_EQ(options.moItemIDs, c.ids) << winapi::ToUtf8(c.text);
    }
}

}  // namespace
