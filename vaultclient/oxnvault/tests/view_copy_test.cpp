// The path of a vault file in a view folder: names read from the vault are
// held to the vault's name rules before they become a path.
#include "common/error_codes.h"
#include "oxnvault/view_copy.h"
#include "winapi/errors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ViewFilePath, JoinsTheViewFolderTheFoldersVaultPathAndTheName) {
    struct Case {
        std::u16string view, folder, name, expected;
    } const cases[] = {
        {u"C:\\View", u"\\Parts\\Bolts\\", u"bolt.prt", u"C:\\View\\Parts\\Bolts\\bolt.prt"},
        {u"C:\\View\\", u"\\", u"top.prt", u"C:\\View\\top.prt"},
        {u"/tmp/view/", u"", u"top.prt", u"/tmp/view\\top.prt"},
        {u"C:\\View", u"\\Parts\\", u"", u"C:\\View\\Parts\\"},
        {u"C:\\View", u"Parts\\", u"a b.prt", u"C:\\View\\Parts\\a b.prt"},
        {u"C:\\View", u"\\Parts\\", u"..x.prt", u"C:\\View\\Parts\\..x.prt"},
        {u"C:\\View", u"\\<items>\\Parts\\", u"M6 x 20.<item>", u"C:\\View\\<items>\\Parts\\M6 x 20.<item>"},
    };
    for (const Case& c : cases) {
        std::u16string path;
        std::u16string message;
        EXPECT_EQ(oxnvault::BuildViewFilePath(c.view, c.folder, c.name, path, message), S_OK);
        EXPECT_EQ(path, c.expected);
    }
}

TEST(ViewFilePath, RefusesANameTheVaultWouldNotAcceptWithItsReason) {
    struct Case {
        const char* what;
        std::u16string folder, name, reason;
    } const cases[] = {
        {"dot-dot file name", u"\\Parts\\", u"..", u"names a folder itself"},
        {"relative parts in a name", u"\\Parts\\", u"..\\..\\x.prt", u"path separator"},
        {"slashes in a name", u"\\Parts\\", u"../../x.prt", u"path separator"},
        {"an absolute name", u"\\Parts\\", u"/etc/passwd", u"path separator"},
        {"a drive in a folder path", u"C:\\Evil\\", u"x.prt", u"path separator"},
        {"dot-dot in a folder path", u"\\Parts\\..\\..\\", u"x.prt", u"names a folder itself"},
        {"a dot folder", u"\\.\\", u"x.prt", u"names a folder itself"},
        {"an empty folder in a path", u"\\Parts\\\\Bolts\\", u"x.prt", u"empty"},
        {"a control character in a name", u"\\Parts\\", u"a\tb.prt", u"control character"},
        {"a control character in a folder", u"\\Pa\x1brts\\", u"x.prt", u"control character"},
        {"a trailing dot", u"\\Parts\\", u"x.", u"ends in a dot"},
        {"too long a name", u"\\Parts\\", std::u16string(256, u'n'), u"too long"},
        {"the items folder further down", u"\\Parts\\<items>\\", u"x.prt", u"path separator"},
        {"an item name not the vault's", u"\\<items>\\", u"a<b.<item>", u"path separator"},
        {"the item extension alone", u"\\<items>\\", u".<item>", u"empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string path = u"unchanged";
        std::u16string message;
        EXPECT_EQ(oxnvault::BuildViewFilePath(u"C:\\View", c.folder, c.name, path, message), E_OXN_INVALID_NAME);
        EXPECT_TRUE(path.empty());
        EXPECT_NE(message.find(c.reason), std::u16string::npos);
        EXPECT_EQ(message.find_first_of(u"\t\x1b"), std::u16string::npos) << "control characters are not shown";
    }
    std::u16string path;
    std::u16string message;
    EXPECT_EQ(oxnvault::BuildViewFilePath(u"", u"\\Parts\\", u"x.prt", path, message), E_OXN_INVALID_NAME)
        << "without a view folder a path would land anywhere";
}

}  // namespace
