// The frame's permissions of a view that shows no master view's selection:
// only the commands that need no selection, and no system right; and of any
// view while a command runs, when the vault is not asked.
#include "view_permissions.h"

#include "explorer/interaction/master_view_link.h"

#include "explorer/data/command_in_progress.h"

#include "ui/framework/view.h"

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

// A master view without a window that counts how often its selection is
// read.
class CountingView : public CView, public MasterViewLink {
public:
    CXTPReportControl* mpoGetReportControl() const override {
        ++asked;
        return nullptr;
    }
    CHalvaranDoc* mpoGetDocument() const override { return nullptr; }
    HWND mhGetWindow() const override { return nullptr; }
    bool mbIsActionPane() const override { return true; }
    HRESULT mhSelectPath(const CString&, CReportRecord**, UINT) override { return E_NOTIMPL; }
    RefPtr<CTreeNode> mpoGetShownNode() const override {
        ++asked;
        return {};
    }
    mutable int asked = 0;

protected:
    void OnDraw(CDC*) override {}
};

// While a command runs its modal windows let the bars update, and the vault
// may be inside that command's transaction: the selection is not read, so
// the vault is not asked about it.
TEST(ViewPermissionsTest, WhileACommandRunsTheSelectionIsNotAsked) {
    CountingView view;
    {
        CommandInProgressScope command;
        EXPECT_FALSE(goViewPermissions(nullptr, &view)->HasPermission(kCmdCheckOut));
        EXPECT_FALSE(goViewOrFolderPermissions(nullptr, &view)->HasPermission(kCmdCheckOut));
        EXPECT_EQ(view.asked, 0);
    }
    goViewOrFolderPermissions(nullptr, &view)->HasPermission(kCmdCheckOut);
    EXPECT_GT(view.asked, 0) << "asked again once the command has ended";
}

}  // namespace
