// CString::LoadString (platform/com) reads the program's string table,
// which this layer keeps.
#include "com/cstring.h"
#include "ui/framework/framework_ids.h"
#include "ui/string_table.h"

#include <gtest/gtest.h>

namespace {

TEST(CStringLoadStringTest, TheProgramsStringTableAnswersAndAMissingIdChangesNothing) {
    CString ready(u"before");
    ASSERT_TRUE(ready.LoadString(AFX_IDS_IDLEMESSAGE)) << "the framework's own strings are there from the start";
    EXPECT_EQ(ready, u"Ready");

    ui::RegisterString(40123, u"Item Folder Commands");
    CString registered;
    ASSERT_TRUE(registered.LoadString(40123));
    EXPECT_EQ(registered, u"Item Folder Commands");

    CString kept(u"kept");
    EXPECT_FALSE(kept.LoadString(40124));
    EXPECT_EQ(kept, u"kept");
}

}  // namespace
