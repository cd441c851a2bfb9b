// The frame's permissions of a view that shows no master view's selection:
// only the commands that need no selection, and no system right.
#include "view_permissions.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewPermissionsTest, WithoutASelectionOnlyTheCommandsThatNeedNoneArePermitted) {
    const std::unique_ptr<CommandPermissions> permissions = goViewPermissions(nullptr, nullptr);
    ASSERT_TRUE(permissions);
    for (UINT id : {kCmdHideFiles, kCmdSearch, kCmdInbox, kCmdRefresh})
        EXPECT_TRUE(permissions->HasPermission(id)) << id;
    for (UINT id : {kCmdCheckOut, kCmdCheckIn, kCmdNewItem, kCmdDelete, kCmdExpandOneLevel, kCmdPaste})
        EXPECT_FALSE(permissions->HasPermission(id)) << id;
    EXPECT_FALSE(permissions->mbHasSystemRight(1028));
}

}  // namespace
