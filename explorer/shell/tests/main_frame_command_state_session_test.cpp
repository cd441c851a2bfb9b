// The item commands the main frame offers for a row, on the demo vault: the
// item-command bar and the row's context menu follow one set of rules, and
// neither offers a command that cannot work on the row - no check-out of a
// vault that is not logged in, no revision of a vault or a folder.
#include "main_frame_session_fixture.h"
#include "view_permissions.h"

#include "explorer/commands/command_ids.h"

#include "bellquist/enums.h"
#include "pruvane_login_dialog.h"
#include "ui/menus.h"
#include "ui/toolkit/control.h"
#include "ui/toolkit/controls.h"
#include "ui/toolkit/tool_bar.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace BellquistLib;

constexpr char16_t kFreeItem[] = u"ITM-00007.<item>";  // not checked out

// The commands looked at, in this order: a row's offer is written as one
// letter each, the letter when offered, '.' when not.
constexpr std::pair<UINT, char> kLooked[] = {
    {kCmdCheckOut, 'o'}, {kCmdCheckIn, 'i'}, {kCmdUndoCheckOut, 'u'}, {kCmdIncrementRevision, 'r'}, {kCmdSearch, 's'},
};

class FrameCommandStateTest : public main_frame_testing::MainFrameSessionTest {
protected:
    // The cases share one seeded vault, put back before each.
    static void SetUpTestSuite() { SeedOncePerSuite(); }
    static void TearDownTestSuite() { DropSuiteSeed(); }
    void SetUp() override {
        MainFrameSessionTest::SetUp();
        if (HasFatalFailure()) return;
        // The program's rules over the views' selections.
        gvSetPermissionsSource(goViewPermissions);
    }
    void TearDown() override {
        gvSetPermissionsSource({});
        MainFrameSessionTest::TearDown();
    }

    CItemFolderView* Tree() { return dynamic_cast<CItemFolderView*>(frame_->mpoGetItemFolderView()); }
    // The tree's row of the vault.
    CXTPReportRow* VaultRow() {
        CXTPReportRows* rows = FolderTree()->GetRows();
        for (int index = 0; index < rows->GetCount(); ++index)
            if (const CCacheObjInner* object = ObjectOf(rows->GetAt(index));
                object && object->meType == ItmObjectType_Vault)
                return rows->GetAt(index);
        return nullptr;
    }
    // A click on the tree's row, as the user's: the row is selected, its
    // vault logged in to, and the bars follow.
    void Click(CXTPReportRow* row) {
        ASSERT_TRUE(row);
        FolderTree()->SetFocus();
        Tree()->mvSelectRow(row);
        ui::PumpWaitingMessages();
    }
    // The looked-at commands the item-command bar shows.
    std::string Bar() {
        std::string offered;
        CXTPControls* controls = frame_->GetItemCommandBar()->GetControls();
        for (auto [id, letter] : kLooked) {
            CXTPControl* control = controls->FindControl(static_cast<int>(id));
            offered += control && control->IsVisible() && control->GetEnabled() ? letter : '.';
        }
        return offered;
    }
    // The looked-at commands the context menu of `row` of `view` holds
    // enabled; a command it does not hold counts as the bar shows it (no
    // context menu holds Search).
    std::string Menu(CView* view, CXTPReportRow* row) {
        const std::string bar = Bar();
        std::map<UINT, bool> enabled;
        prompter_.ChooseMenuCommand(0, [&](const ui::PopupMenuQuestion& question) {
            for (int i = 0; i < GetMenuItemCount(question.menu); ++i)
                enabled[GetMenuItemID(question.menu, i)] = !(GetMenuState(question.menu, i, MF_BYPOSITION) & MF_GRAYED);
        });
        ControlOf(view)->SendMessageToParent(row, nullptr, nullptr, NM_RCLICK);
        ui::PumpWaitingMessages();
        std::string offered;
        for (std::size_t i = 0; i < std::size(kLooked); ++i) {
            auto found = enabled.find(kLooked[i].first);
            offered += found == enabled.end() ? bar[i] : found->second ? kLooked[i].second : '.';
        }
        return offered;
    }
    static CXTPReportRow* SelectedRow(CView* view) {
        CXTPReportSelectedRows* rows = ControlOf(view)->GetSelectedRows();
        return rows->GetCount() == 1 ? rows->GetAt(0) : nullptr;
    }
};

// With the login cancelled, the vault's row offers no check-out, check-in or
// undo: each could only ask for the login again. Search needs no login.
TEST_F(FrameCommandStateTest, AVaultNotLoggedInToOffersNoCheckOut) {
    prompter_.DriveDialog(pruvane::kLoginDialogId, [](ui::PromptedDialog& dialog) { dialog.PressButton(IDCANCEL); });
    Click(VaultRow());
    ASSERT_FALSE(node_->mbIsLoggedIn());
    EXPECT_EQ(Bar(), "....s");
}

// Logged in, the bar and the context menu agree on each row: the vault and
// its folders are checked out, in and back, but never given a revision (the
// revision server takes items only); an item is checked out.
TEST_F(FrameCommandStateTest, TheBarAndTheMenuOfEachRowOfferWhatCanWorkThere) {
    const LONG item = DocumentId(kFreeItem);
    const LONG folder = FolderOf(item);
    ExpectLoginDialog();
    Click(VaultRow());
    ASSERT_TRUE(node_->mbIsLoggedIn());
    std::map<std::string, std::string> bar, menu;
    bar["vault"] = Bar();
    menu["vault"] = Menu(Tree(), VaultRow());

    frame_->mvSelectItems(FolderPath(folder), {});
    ui::PumpWaitingMessages();
    CXTPReportRow* folderRow = SelectedRow(Tree());
    ASSERT_TRUE(folderRow);
    Click(folderRow);
    bar["folder"] = Bar();
    menu["folder"] = Menu(Tree(), folderRow);

    // The item, selected in the action pane that lists its folder.
    frame_->mvSelectItems(FolderPath(folder), {item});
    ui::PumpWaitingMessages();
    ASSERT_EQ(SelectedItems(Pane()), std::set<LONG>{item});
    ControlOf(Pane())->SetFocus();
    Pane()->SendMessage(kCommandBarUpdateMessage);
    bar["item"] = Bar();
    menu["item"] = Menu(Pane(), SelectedRow(Pane()));

    const std::map<std::string, std::string> expected = {
        {"vault", "oiu.s"},
        {"folder", "oiu.s"},
        {"item", "o..rs"},
    };
    EXPECT_EQ(bar, expected);
    EXPECT_EQ(menu, expected);
}

}  // namespace
