// The context menus and the Change State list on the demo vault, with the
// item server's real menu information and the vault client's own menu
// component, for an administrator and for a user without the right to check
// in what others checked out: the menu of a file, an item, a folder and
// mixed selections holds the commands the user's rights allow, and the
// lists hold the versions and transitions of the selection.
#include "explorer/views/context_menu_manager.h"

#include "explorer/views/drop_down_button.h"
#include "explorer/views/dynamic_commands_frame_link.h"
#include "explorer/views/master_view.h"

#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_menus.h"
#include "explorer/data/item_data_loading.h"
#include "explorer/document/report_record.h"

#include "explorer_testing/command_windows.h"
#include "explorer_testing/demo_document.h"

#include "bellquist/enums.h"
#include "common/settings_light.h"
#include "testsupport/child_process.h"
#include "testsupport/registry_values.h"
#include "ui/framework/create_context.h"
#include "ui/menus.h"
#include "ui/toolkit/control.h"
#include "ui/toolkit/controls.h"
#include "ui/toolkit/popup_bar.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "ui/window_styles.h"
#include "winapi/path_mapping.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace BellquistLib;

namespace {

constexpr char16_t kFreeItem[] = u"ITM-00007.<item>";       // not checked out
constexpr char16_t kDesignersItem[] = u"ITM-00025.<item>";  // checked out by the designer

struct Login {
    const char16_t* user;
    const char16_t* password;
};

class RowsView : public CMasterView {
public:
    bool mbIsActionPane() const override { return actionPane; }
    bool actionPane = false;
};

class MenuFrame : public command_testing::RecordingFrame, public DynamicCommandsFrameLink {
public:
    IUnknown* mpoGetCommandComponent(DWORD id) const override {
        auto found = components.find(id & kComponentKeyMask);
        return found == components.end() ? nullptr : found->second.GetInterfacePtr();
    }
    void mvSetCommandComponent(DWORD id, IUnknown* component) override {
        components[id & kComponentKeyMask] = CComPtr<IUnknown>(component);
    }
    HRESULT mhConvertMenuToControls(HMENU, ULONG, SAFEARRAY*) override { return S_OK; }
    HRESULT mhAddItemServerCommands(IUnknown*) override { return S_OK; }
    std::map<DWORD, CComPtr<IUnknown>> components;
};

std::string Text(HMENU menu, int position) {
    WCHAR text[128] = {};
    GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
    return winapi::ToUtf8(text);
}

// What a shown menu offers: its enabled commands by caption, greyed ones in
// brackets, separators left out; a submenu's entries after a colon.
std::string Offered(HMENU menu) {
    std::string shown;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const UINT state = GetMenuState(menu, i, MF_BYPOSITION);
        if (state & MF_SEPARATOR) continue;
        std::string entry = Text(menu, i);
        if (state & MF_GRAYED) entry = "[" + entry + "]";
        if (HMENU sub = GetSubMenu(menu, i)) entry += ":" + std::to_string(GetMenuItemCount(sub));
        shown += (shown.empty() ? "" : "|") + entry;
    }
    return shown;
}

class ContextMenuSessionTest : public explorer_testing::DemoDocumentTest, public ::testing::WithParamInterface<Login> {
protected:
    ContextMenuSessionTest() {
        user_ = GetParam().user;
        password_ = GetParam().password;
    }
    // The cases share one seeded vault, put back before each.
    static void SetUpTestSuite() { SeedOncePerSuite(); }
    static void TearDownTestSuite() { DropSuiteSeed(); }
    void SetUp() override {
        DemoDocumentTest::SetUp();
        if (HasFatalFailure()) return;
        gvRegisterCommandMenus();
        // The client's install folder, where the workflow-icon library of the
        // entries' icons lands: the build's program folder.
        testsupport::WriteText(HKEY_LOCAL_MACHINE, kProductKeyPath, u"Location",
                               winapi::FromPosixPath(testsupport::SiblingProgram("").parent_path().string()));
        doc_->mvSetCurrentVault(vault_.viewId);
        doc_->m_bAutoDelete = FALSE;
        frame_ = new MenuFrame;
        ASSERT_TRUE(frame_->Create(nullptr, u"menus"));
        CCreateContext context;
        context.m_pCurrentDoc = doc_.get();
        view_ = new RowsView;
        ASSERT_TRUE(view_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 400}, frame_,
                                  AFX_IDW_PANE_FIRST, &context));
        control_ = view_->mpoGetReportControl();
    }
    void TearDown() override {
        if (frame_ && IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
        DemoDocumentTest::TearDown();
    }
    bool Administrator() const { return std::u16string(GetParam().user) == u"Admin"; }

    RefPtr<CTreeNode> Node(LONG type, const std::u16string& name) {
        const LONG id = DocumentId(name);
        if (!OpenFolder(FolderOf(id))) return {};
        const RefPtr<CCacheObj> cached = Cached(type, id);
        EXPECT_TRUE(cached) << winapi::ToUtf8(name);
        return cached ? NodeOf(cached) : RefPtr<CTreeNode>();
    }
    RefPtr<CTreeNode> FirstFileOf(const RefPtr<CTreeNode>& item) {
        std::vector<RefPtr<CCacheObj>> linked;
        EXPECT_EQ(ExpandCacheObject(node_, item, cache_, linked), S_OK);
        for (const RefPtr<CCacheObj>& object : linked)
            if (object->moInner->meType == ItmObjectType_File) return NodeOf(object);
        return {};
    }
    void ShowSelected(const std::vector<RefPtr<CTreeNode>>& nodes, bool actionPane) {
        view_->actionPane = actionPane;
        control_->GetRecords()->RemoveAll();
        for (const RefPtr<CTreeNode>& node : nodes) control_->AddRecord(new CReportRecord(node, doc_.get()));
        control_->Populate();
        control_->GetSelectedRows()->Clear();
        for (int i = 0; i < control_->GetRows()->GetCount(); ++i)
            control_->GetSelectedRows()->Add(control_->GetRows()->GetAt(i));
    }
    // The right click's menu as Offered() writes it, dismissed.
    std::string MenuOf(const std::vector<RefPtr<CTreeNode>>& nodes, bool actionPane) {
        ShowSelected(nodes, actionPane);
        std::string shown;
        prompter_.ChooseMenuCommand(0, [&](const ui::PopupMenuQuestion& question) { shown = Offered(question.menu); });
        ItmMenuContext context;
        ContextMenuManager menu(view_);
        EXPECT_EQ(menu.mhShowAt(POINT{20, 20}, true, context), kNoMenuChoice);
        return shown;
    }

    MenuFrame* frame_ = nullptr;
    RowsView* view_ = nullptr;
    CXTPReportControl* control_ = nullptr;
};

TEST_P(ContextMenuSessionTest, EachMenuHoldsWhatTheUsersRightsAllow) {
    const RefPtr<CTreeNode> freeItem = Node(ItmObjectType_Item, kFreeItem);
    const RefPtr<CTreeNode> designersItem = Node(ItmObjectType_Item, kDesignersItem);
    const RefPtr<CTreeNode> part = FirstFileOf(freeItem);
    const RefPtr<CTreeNode> folder = NodeOf(Cached(ItmObjectType_ItemFolder, FolderOf(DocumentId(kFreeItem))));
    ASSERT_TRUE(freeItem && designersItem && part && folder);

    // Only a user who may check in for others checks in or undoes the
    // designer's check-out; the rest follows the objects' states. Only an
    // item takes a revision.
    const std::string checkIn = Administrator() ? "Check In|Undo Check Out" : "[Check In]|[Undo Check Out]";
    std::map<std::string, std::string> expected = {
        {"file",
         "Browse To...|View File|[Increment Revision]|History|[Change State]|Copy "
         "Path|Cut\tCtrl+X|[Paste\tCtrl+V]|Copy "
         "Link\tCtrl+C|Remove "
         "From Item|Disable Auto Update|Properties"},
        {"free item",
         "Open In New Window|[View File]|Get Latest Version|Get Version:2|Check Out|[Check In]|[Undo Check "
         "Out]|Increment Revision|History|[Change State]|Copy Path|Add Files To Item|[Remove From Item]|[Update From "
         "File]|Cut\tCtrl+X|[Paste Link\tCtrl+V]|Copy Link\tCtrl+C|Delete\tDel|Rename\tF2|Properties"},
        {"designer's item",
         "Open In New Window|[View File]|Get Latest Version|Get Version:3|[Check Out]|" + checkIn +
             "|Increment Revision|History|Change State:2|Copy Path|[Add Files To Item]|[Remove From Item]|[Update "
             "From File]|Cut\tCtrl+X|[Paste Link\tCtrl+V]|Copy Link\tCtrl+C|Delete\tDel|[Rename\tF2]|Properties"},
        {"folder",
         "Refresh\tF5|Get Latest Version|Check Out|Check In|Undo Check Out|[Increment Revision]|[Change State]|Copy "
         "Path|Cut\tCtrl+X|[Paste\tCtrl+V]|Delete\tDel|Rename\tF2|New:4|Properties"},
        // Mixed selections: no command that takes one object only.
        {"folder and item",
         "Get Latest Version|Check Out|Check In|Undo Check Out|Increment Revision|[Change "
         "State]|Cut\tCtrl+X|[Paste\tCtrl+V]|Delete\tDel"},
        {"item and file",
         "Check Out|[Check In]|[Undo Check Out]|Increment Revision|[History]|[Change State]|Copy "
         "Path|Delete\tDel|[Rename\tF2]"},
    };
    std::map<std::string, std::string> shown = {
        {"file", MenuOf({part}, true)},
        {"free item", MenuOf({freeItem}, false)},
        {"designer's item", MenuOf({designersItem}, false)},
        {"folder", MenuOf({folder}, false)},
        {"folder and item", MenuOf({folder, freeItem}, false)},
        {"item and file", MenuOf({freeItem, part}, true)},
    };
    for (const auto& [what, menu] : expected) EXPECT_EQ(shown[what], menu) << what;
}

TEST_P(ContextMenuSessionTest, TheChangeStateListHoldsTheTransitionsOfTheSelection) {
    const RefPtr<CTreeNode> item = Node(ItmObjectType_Item, kDesignersItem);
    ASSERT_TRUE(item);
    ShowSelected({item}, false);
    CXTPPopupBar popup;
    CDropDownButton button;
    button.mvSetView(view_);
    button.mvSetPopup(&popup);
    ItmMenuContext context(static_cast<LONG>(kCmdChangeState));
    ASSERT_EQ(button.mhShow(context), S_OK);
    std::vector<std::string> captions;
    for (int i = 0; i < popup.GetControls()->GetCount(); ++i)
        captions.push_back(winapi::ToUtf8(popup.GetControls()->GetAt(i)->GetCaption()));
    // As many entries as the context menu's Change State lists, each named.
    EXPECT_EQ(captions.size(), 2u);
    for (const std::string& caption : captions) EXPECT_FALSE(caption.empty());
    EXPECT_EQ(popup.GetControls()->GetAt(0)->GetID(), int(kFirstStatePickId));
    popup.GetControls()->RemoveAll();
}

INSTANTIATE_TEST_SUITE_P(Users, ContextMenuSessionTest,
                         ::testing::Values(Login{u"Admin", u"admin"}, Login{u"Reviewer", u"reviewer"}),
                         [](const ::testing::TestParamInfo<Login>& info) { return winapi::ToUtf8(info.param.user); });

}  // namespace
