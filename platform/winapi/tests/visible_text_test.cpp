#include "winapi/text.h"
#include "winapi/visible_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using std::u16string;

// Names as they are shown: what formats text becomes a mark, the rest stays.
TEST(VisibleTextTest, FormattingCharactersBecomeMarksAndTheRestStays) {
    struct Case {
        u16string name;
        u16string shown;
    } const cases[] = {
        {u"", u""},
        {u"Bracket 12-A.prt", u"Bracket 12-A.prt"},
        {u"Grüße 日本語 \U0001F600", u"Grüße 日本語 \U0001F600"},
        // The right-to-left override shows as a mark, so the name reads in
        // the order it is stored.
        {u"ITM-\u202Egpj.exe", u"ITM-<U+202E>gpj.exe"},
        {u"a\u202Ab\u202Bc\u202Cd\u202De", u"a<U+202A>b<U+202B>c<U+202C>d<U+202D>e"},
        {u"\u200Eleft\u200Fright\u061C", u"<U+200E>left<U+200F>right<U+061C>"},
        {u"\u2066i\u2067s\u2068o\u2069", u"<U+2066>i<U+2067>s<U+2068>o<U+2069>"},
        // Line breaks and tabs, of either kind, never break the name.
        {u"two\nlines\r\nand\ttab", u"two\u240Alines\u240D\u240Aand\u2409tab"},
        {u"line\u2028para\u2029\u0085", u"line<U+2028>para<U+2029><U+0085>"},
        {u16string(u"nul\0end", 7), u"nul\u2400end"},
        {u"\x01\x1F\x7F", u"\u2401\u241F\u2421"},
        {u"\u0080\u009F", u"<U+0080><U+009F>"},
        // Characters that hide between the visible ones.
        {u"zero\u200Bwidth\u2060joiner\uFEFF", u"zero<U+200B>width<U+2060>joiner<U+FEFF>"},
        {u"\u2061\u2064\u206A\u206F\uFFF9\uFFFB", u"<U+2061><U+2064><U+206A><U+206F><U+FFF9><U+FFFB>"},
        // Joiners that scripts and emoji need, and the soft hyphen, stay.
        {u"\u0915\u094D\u200D\u0937 \U0001F469\u200D\U0001F4BB \u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645",
         u"\u0915\u094D\u200D\u0937 \U0001F469\u200D\U0001F4BB \u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"},
        {u"soft\u00ADhyphen\uFE0F", u"soft\u00ADhyphen\uFE0F"},
        // Text that is right-to-left by itself is no formatting: kept.
        {u"\u05E9\u05DC\u05D5\u05DD.prt", u"\u05E9\u05DC\u05D5\u05DD.prt"},
        // A surrogate without its partner cannot be drawn.
        {u16string{u'a', 0xD800, u'b', 0xDC00}, u"a\uFFFDb\uFFFD"},
        {u16string{0xDC00, 0xD83D}, u"\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(winapi::ToUtf8(c.name));
        EXPECT_EQ(winapi::VisibleText(c.name), c.shown);
        // Shown once more, a shown text stays as it is.
        EXPECT_EQ(winapi::VisibleText(c.shown), c.shown);
    }
}

}  // namespace
