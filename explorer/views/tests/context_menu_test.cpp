// The context menus and drop-down lists of the item views, headless over the
// UI layer's menu data, with the scripted item manager's menu information
// and a stand-in of the vault client's menu component: which menu a click
// gets, the rights that enable its commands (none when the query fails), the
// entries the menu information adds and how a pick comes back, the vault
// client's commands and their run, and the Change State and Expand One Level
// lists.
#include "explorer/views/context_menu_manager.h"

#include "explorer/views/drop_down_button.h"
#include "explorer/views/dynamic_commands_frame_link.h"
#include "explorer/views/master_view.h"
#include "explorer/views/master_view_helper.h"
#include "explorer/views/menu_entry_captions.h"

#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/command_menus.h"
#include "explorer/commands/item_command_handlers.h"
#include "explorer/document/report_record.h"

#include "explorer_testing/command_windows.h"
#include "explorer_testing/item_objects.h"
#include "explorer_testing/logged_in_document.h"

#include "bellquist/enums.h"
#include "com/com_error.h"
#include "com/server/com_object.h"
#include "com/server/interface_map.h"
#include "com/server/object_root.h"
#include "com/server/thread_model.h"
#include "common/error_codes.h"
#include "oxnvault/ids.h"
#include "oxnvault/interfaces.h"
#include "common/settings_light.h"
#include "testsupport/child_process.h"
#include "testsupport/registry_values.h"
#include "ui/framework/create_context.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/message_queue.h"
#include "ui/toolkit/control.h"
#include "ui/toolkit/control_popup.h"
#include "ui/toolkit/controls.h"
#include "ui/toolkit/popup_bar.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "ui/window_messages.h"
#include "ui/window_styles.h"
#include "ui_testing/scripted_prompter.h"
#include "ui_testing/ui_test.h"
#include "winapi/path_mapping.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace BellquistLib;
using namespace item_objects;
using explorer_test::ScriptedAnswer;

namespace {

std::string U8(const std::u16string& text) { return winapi::ToUtf8(text); }

std::string ItemText(HMENU menu, UINT item, bool byPosition) {
    WCHAR text[256] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 256;
    GetMenuItemInfoW(menu, item, byPosition, &info);
    return U8(text);
}
bool Greyed(HMENU menu, UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; }
// The texts of a menu's items by position ("-" a separator).
std::vector<std::string> Texts(HMENU menu) {
    std::vector<std::string> texts;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        texts.push_back((GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR) ? "-" : ItemText(menu, i, TRUE));
    return texts;
}
HMENU SubMenuOf(HMENU menu, UINT id) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_SUBMENU;
        if (GetMenuItemInfoW(menu, i, TRUE, &info) && info.wID == id) return info.hSubMenu;
    }
    return nullptr;
}

TEST(ContextMenuChoiceTest, TheMenuFollowsTheViewAndWhatIsSelected) {
    struct Case {
        bool actionPane, rowHit, loggedIn;
        LONG count, type;
        UINT menu;
    } cases[] = {
        // Empty space: the action pane's folder menu while logged in, else none.
        {false, false, true, kSelectionNothing, 0, kNoContextMenu},
        {true, false, true, kSelectionNothing, 0, kRootFolderMenu},
        {true, false, false, kSelectionNothing, 0, kNoContextMenu},
        // Nothing usable under a row.
        {false, true, true, kSelectionNothing, 0, kUnusableSelection},
        {true, true, true, kSelectionSeveralOfOneKind, 0, kUnusableSelection},
        // The folder view.
        {false, true, true, kSelectionOne, ItmObjectType_Vault, kItemFolderMenu},
        {false, true, true, kSelectionSeveralOfOneKind, ItmObjectType_ItemFolder, kItemFolderMenu},
        {false, true, true, kSelectionOne, ItmObjectType_Item, kItemMenu},
        {false, true, true, kSelectionMixed, ItmObjectType_Item, kMixedFolderMenu},
        {false, true, true, kSelectionOne, ItmObjectType_File, kNoContextMenu},
        // The action pane: Items with Files is a mix of kinds.
        {true, true, true, kSelectionOne, ItmObjectType_File, kFileMenu},
        {true, true, true, kSelectionSeveralOfOneKind, ItmObjectType_Item, kItemMenu},
        {true, true, true, kSelectionOne, ItmObjectType_BOM, kBomMenu},
        {true, true, true, kSelectionMixed, ItmObjectType_Item, kBomMenu},
        {true, true, true, kSelectionOne, ItmObjectType_ItemFolder, kNoContextMenu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(guContextMenuFor(c.actionPane, c.rowHit, c.loggedIn, c.count, c.type), c.menu)
            << "pane " << c.actionPane << " hit " << c.rowHit << " count " << c.count << " type " << c.type;
    // The vault client's commands: asked for by the menus of objects only.
    EXPECT_EQ(gulVaultCommandsMenuKind(kItemFolderMenu), 0xA0u);
    EXPECT_EQ(gulVaultCommandsMenuKind(kItemMenu), 0x60u);
    EXPECT_EQ(gulVaultCommandsMenuKind(kFileMenu), 0x28u);
    EXPECT_EQ(gulVaultCommandsMenuKind(kBomMenu), 0x68u);
    EXPECT_EQ(gulVaultCommandsMenuKind(kMixedFolderMenu), 0u);
    EXPECT_EQ(gulVaultCommandsMenuKind(kRootFolderMenu), 0u);
}

TEST(ContextMenuChoiceTest, DoubledSeparatorsShowAsOne) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, u"a");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, 2, u"b");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, 3, u"c");
    gvRemoveDoubledSeparators(menu);
    EXPECT_EQ(Texts(menu), (std::vector<std::string>{"a", "-", "b", "-", "c"}));
    DestroyMenu(menu);
}

TEST(ContextMenuChoiceTest, VersionAndTransitionCaptions) {
    struct VersionCase {
        MenuVersionType type;
        LONG version;
        const char16_t* text;
        const char* caption;
    } versions[] = {
        {MenuVersionType_Version, 1, u"", "1. <Created>"},    {MenuVersionType_Version, 3, u"fix", "3. <fix>"},
        {MenuVersionType_Version, 2, u"", "2. <No comment>"}, {MenuVersionType_Revision, 4, u"B", "B"},
        {MenuVersionType_Label, 5, u"Release", "Release"},
    };
    for (const VersionCase& c : versions) {
        MenuVersionInfo info{c.type, c.version, SysAllocString(c.text)};
        EXPECT_EQ(U8(goVersionCaption(info)), c.caption);
        SysFreeString(info.moText);
    }
    struct TransitionCase {
        bool revoke;
        LONG commits, required;
        bool oneNode;
        const char* caption;
    } transitions[] = {
        {false, 2, 3, true, "Approve (2/3)"},    {false, 2, 3, false, "Approve"},
        {false, 0, -1, true, "Approve"},         {true, 2, 3, true, "Revoke 'Approve (2/3)'"},
        {true, 2, 3, false, "Revoke 'Approve'"},
    };
    for (const TransitionCase& c : transitions) {
        MenuTransitionInfo info{SysAllocString(u"Approve"), c.revoke ? VARIANT_TRUE : VARIANT_FALSE, c.commits,
                                c.required};
        EXPECT_EQ(U8(goTransitionCaption(info, c.oneNode)), c.caption);
        SysFreeString(info.moName);
    }
}

TEST(ContextMenuChoiceTest, APickBecomesItsCommand) {
    ContextMenuManager manager;
    bool shift = false;
    ui::SetKeyStateSource([&](int key) { return key == VK_SHIFT && shift; });
    ItmMenuContext context;
    ASSERT_EQ(manager.mhTakeChoice(kCmdDelete, context), S_OK);
    EXPECT_EQ(context.mlCommandId, LONG(kCmdDelete));
    shift = true;
    ASSERT_EQ(manager.mhTakeChoice(kCmdDelete, context), S_OK);
    EXPECT_EQ(context.mlCommandId, LONG(kCmdDestroy));
    shift = false;
    // A vault client's command: the submenu pick with the id as VT_I4.
    ASSERT_EQ(manager.mhTakeChoice(53249, context), S_OK);
    EXPECT_EQ(context.mlCommandId, LONG(kCmdSubmenuPick));
    EXPECT_EQ(context.moArgument.vt, VT_I4);
    EXPECT_EQ(context.moArgument.lVal, 53249);
    ui::SetKeyStateSource({});
}

// The vault client's menu component as a test stands it in: it puts its
// commands into the menu and records the runs of its command object.
class FakeMenuCommands : public CComObjectRootEx<CComSingleThreadModel>, public OxnVaultLib::IOxnMenuCommands {
public:
    BEGIN_COM_MAP(FakeMenuCommands)
    COM_INTERFACE_ENTRY(OxnVaultLib::IOxnMenuCommands)
    END_COM_MAP()
    HRESULT STDMETHODCALLTYPE RunCommand(UINT id, LONG, OxnVaultLib::IOxnSelectionList* selection) override {
        LONG count = 0;
        if (selection) selection->GetCount(&count);
        runs->push_back({id, count});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCommandStates(ULONG* checked, SAFEARRAY** icons) override {
        *checked = 0;
        *icons = nullptr;
        return S_OK;
    }
    std::vector<std::pair<UINT, LONG>>* runs = nullptr;  // Not owned: the test's.
};

class FakeVaultObject : public CComObjectRootEx<CComSingleThreadModel>, public OxnVaultLib::IOxnMenuBuilder {
public:
    BEGIN_COM_MAP(FakeVaultObject)
    COM_INTERFACE_ENTRY(OxnVaultLib::IOxnMenuBuilder)
    END_COM_MAP()
    HRESULT STDMETHODCALLTYPE InsertCommands(HMENU menu, UINT position, UINT firstId, UINT maxCount,
                                             OxnVaultLib::IOxnSelectionList*, ULONG menuKind, LONG* inserted,
                                             IUnknown** commands) override {
        kinds.push_back(menuKind);
        maxCounts.push_back(maxCount);
        if (failWith != S_OK) return failWith;
        InsertMenuW(menu, position, MF_BYPOSITION | MF_STRING, firstId, u"Vault Command");
        *inserted = 1;
        CComObject<FakeMenuCommands>* made = nullptr;
        CComObject<FakeMenuCommands>::CreateInstance(&made);
        made->runs = &runs;
        made->AddRef();
        *commands = static_cast<OxnVaultLib::IOxnMenuCommands*>(made);
        return S_OK;
    }
    std::vector<ULONG> kinds;
    std::vector<UINT> maxCounts;
    std::vector<std::pair<UINT, LONG>> runs;  // the id run and the selection's size
    HRESULT failWith = S_OK;
};

// A master view whose rows a test sets, as the item-folder view or the
// action pane.
class RowsView : public CMasterView {
public:
    bool mbIsActionPane() const override { return actionPane; }
    bool actionPane = false;
};

// The frame: keeps the command objects the view hands it.
class MenuFrame : public command_testing::RecordingFrame, public DynamicCommandsFrameLink {
public:
    IUnknown* mpoGetCommandComponent(DWORD id) const override {
        auto found = components.find(id & kComponentKeyMask);
        return found == components.end() ? nullptr : found->second.GetInterfacePtr();
    }
    void mvSetCommandComponent(DWORD id, IUnknown* component) override {
        components[id & kComponentKeyMask] = CComPtr<IUnknown>(component);
    }
    HRESULT mhConvertMenuToControls(HMENU menu, ULONG, SAFEARRAY*) override {
        viewMenuTexts = Texts(menu);
        return S_OK;
    }
    HRESULT mhAddItemServerCommands(IUnknown* commands) override {
        barCommands = commands != nullptr;
        return S_OK;
    }
    std::map<DWORD, CComPtr<IUnknown>> components;
    std::vector<std::string> viewMenuTexts;
    bool barCommands = false;
};

class ContextMenuTest : public LoggedInDocumentTest {
protected:
    ContextMenuTest() : LoggedInDocumentTest({u"OxnVault.dll"}) {}

    void SetUp() override {
        LoggedInDocumentTest::SetUp();
        if (HasFatalFailure()) return;
        ui_testing::EnsureApplication();
        gvRegisterCommandMenus();
        // The client's install folder, where the workflow-icon library of the
        // entries' icons lands: the build's program folder.
        testsupport::WriteText(HKEY_LOCAL_MACHINE, kProductKeyPath, u"Location",
                               winapi::FromPosixPath(testsupport::SiblingProgram("").parent_path().string()));
        // The vault node holds the stand-in of the vault client's object.
        CComObject<FakeVaultObject>* vaultObject = nullptr;
        ASSERT_EQ(CComObject<FakeVaultObject>::CreateInstance(&vaultObject), S_OK);
        vaultObject_ = vaultObject;
        ASSERT_EQ(node_->mhReset(), S_OK);
        ASSERT_EQ(node_->mhBeginAttach(manager_.get()), S_OK);
        ASSERT_EQ(node_->mhSetVault(static_cast<OxnVaultLib::IOxnMenuBuilder*>(vaultObject)), S_OK);
        ASSERT_EQ(node_->mhEndAttach(), S_OK);
        doc_->mvSetCurrentVault(node_->moViewID);
        doc_->m_bAutoDelete = FALSE;
        frame_ = new MenuFrame;
        ASSERT_TRUE(frame_->Create(nullptr, u"menus"));
        CCreateContext context;
        context.m_pCurrentDoc = doc_.get();
        view_ = new RowsView;
        ASSERT_TRUE(view_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 400}, frame_,
                                  AFX_IDW_PANE_FIRST, &context));
        control_ = view_->mpoGetReportControl();
        ASSERT_TRUE(control_);
    }
    void TearDown() override {
        ui::SetKeyStateSource({});
        if (frame_ && IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
        vaultObject_ = nullptr;
        LoggedInDocumentTest::TearDown();
    }

    // Shows `nodes` as the view's rows and selects them.
    void ShowSelected(const std::vector<RefPtr<CTreeNode>>& nodes) {
        control_->GetRecords()->RemoveAll();
        for (const RefPtr<CTreeNode>& node : nodes) control_->AddRecord(new CReportRecord(node, doc_.get()));
        control_->Populate();
        control_->GetSelectedRows()->Clear();
        for (int i = 0; i < control_->GetRows()->GetCount(); ++i)
            control_->GetSelectedRows()->Add(control_->GetRows()->GetAt(i));
    }
    RefPtr<CTreeNode> Item(LONG id) {
        return NodeOf(Make(ItemRecord(id, 5, u"ITM-" + winapi::ToUtf16(std::to_string(id)))));
    }
    RefPtr<CTreeNode> File(LONG id, ItmLinkType link = LinkType_Static) {
        ObjectRecord record = FileRecord(id, 5, 2, u"part" + winapi::ToUtf16(std::to_string(id)) + u".prt");
        record.linkType = link;
        return NodeOf(Make(record));
    }
    // The menu information the item server answers next: every right.
    static ScriptedAnswer AllRights() {
        ScriptedAnswer answer;
        answer.enableFlags = 0x1 | 0x2 | 0x20 | 0x1000;
        answer.userRights = 0x1 | 0x4 | 0x8 | 0x40 | 0x1000000;
        return answer;
    }
    // The right click's menu and pick: `choose` is chosen after `check` saw
    // the menu.
    HRESULT RightClick(UINT choose, ItmMenuContext& context, ui_testing::ScriptedPrompter::MenuCheck check = {}) {
        prompter_.ChooseMenuCommand(choose, std::move(check));
        ContextMenuManager menu(view_);
        return menu.mhShowAt(POINT{10, 10}, true, context);
    }

    ui_testing::ScriptedPrompter prompter_;
    CComPtr<IUnknown> vaultObject_;
    FakeVaultObject* Vault() {
        return static_cast<FakeVaultObject*>(
            static_cast<OxnVaultLib::IOxnMenuBuilder*>(vaultObject_.GetInterfacePtr()));
    }
    MenuFrame* frame_ = nullptr;  // deletes itself with its window
    RowsView* view_ = nullptr;    // deleted with its window
    CXTPReportControl* control_ = nullptr;
};

TEST_F(ContextMenuTest, AnItemsMenuIsEnabledByRightsAndCompletedByTheServerAndTheVaultClient) {
    ShowSelected({Item(7)});
    ScriptedAnswer answer = AllRights();
    answer.versions = {{MenuVersionType_Version, 1, u""}, {MenuVersionType_Version, 3, u"fix"}};
    answer.transitionDetails = {{u"Approve", false, 2, 3}, {u"Approve", true, 2, 3}};
    manager_->Script("GetMenuInfo", answer);

    ItmMenuContext context;
    std::vector<std::string> menuTexts, transitions;
    bool checkOutGreyed = true, renameGreyed = true;
    // The second version's entry: Get Version of version 3.
    ASSERT_EQ(RightClick(kFirstMenuEntryId + 1, context,
                         [&](const ui::PopupMenuQuestion& question) {
                             menuTexts = Texts(question.menu);
                             HMENU versionMenu = SubMenuOf(question.menu, kCmdGetVersion);
                             ASSERT_TRUE(versionMenu);
                             EXPECT_EQ(GetMenuItemCount(versionMenu), 2);
                             transitions = Texts(SubMenuOf(question.menu, kCmdChangeState));
                             checkOutGreyed = Greyed(question.menu, kCmdCheckOut);
                             renameGreyed = Greyed(question.menu, kCmdRename);
                         }),
              S_OK);
    EXPECT_EQ(context.mlCommandId, LONG(kCmdGetVersion));
    EXPECT_EQ(context.moArgument.vt, VT_UI8);
    EXPECT_EQ(context.moArgument.ullVal, 3u);
    EXPECT_EQ(transitions, (std::vector<std::string>{"Approve (2/3)", "Revoke 'Approve (2/3)'"}));
    EXPECT_FALSE(checkOutGreyed);
    EXPECT_FALSE(renameGreyed);
    // The vault client's command right after Change State, after a separator.
    auto changeState = std::find(menuTexts.begin(), menuTexts.end(), "Change State");
    ASSERT_NE(changeState, menuTexts.end());
    ASSERT_GE(menuTexts.end() - changeState, 3);
    EXPECT_EQ(changeState[1], "-");
    EXPECT_EQ(changeState[2], "Vault Command");
    EXPECT_EQ(changeState[3], "-");  // the menu's own, not doubled
    EXPECT_EQ(Vault()->kinds, (std::vector<ULONG>{0x60}));
    // Ids stay below the next key's range.
    EXPECT_EQ(Vault()->maxCounts, (std::vector<UINT>{2047}));
    // Its command object is the frame's under key 0.
    EXPECT_TRUE(frame_->mpoGetCommandComponent(0));
}

TEST_F(ContextMenuTest, TheCaptionsOfVersionEntriesAndTheirIdsStayClearOfTheMenusOwn) {
    ShowSelected({Item(7)});
    ScriptedAnswer answer = AllRights();
    for (LONG v = 1; v <= 20; ++v) answer.versions.push_back({MenuVersionType_Version, v, v == 3 ? u"fix" : u""});
    manager_->Script("GetMenuInfo", answer);
    HMENU loaded = LoadMenuW(nullptr, MAKEINTRESOURCEW(kItemMenu));
    HMENU popup = GetSubMenu(loaded, 0);
    ASSERT_TRUE(popup);
    std::set<UINT> staticIds;
    for (int i = 0; i < GetMenuItemCount(popup); ++i) staticIds.insert(GetMenuItemID(popup, i));
    ContextMenuManager menu(view_);
    menu.mvFillDynamicItems(popup);

    ASSERT_EQ(menu.mnEntryCount(), 20u);
    for (UINT id = kFirstMenuEntryId; id < kFirstMenuEntryId + 20; ++id) {
        EXPECT_EQ(staticIds.count(id), 0u) << id;
        ASSERT_TRUE(menu.mpoFindEntry(id));
    }
    EXPECT_EQ(U8(menu.mpoFindEntry(kFirstMenuEntryId)->caption), "1. <Created>");
    EXPECT_EQ(U8(menu.mpoFindEntry(kFirstMenuEntryId + 2)->caption), "3. <fix>");
    // Version 15 (which an id of 32794 + 14 would have made View File).
    ItmMenuContext context;
    ASSERT_EQ(menu.mhTakeChoice(kFirstMenuEntryId + 14, context), S_OK);
    EXPECT_EQ(context.mlCommandId, LONG(kCmdGetVersion));
    EXPECT_EQ(context.moArgument.ullVal, 15u);
    ASSERT_EQ(menu.mhTakeChoice(kCmdViewFile, context), S_OK);
    EXPECT_EQ(context.mlCommandId, LONG(kCmdViewFile));
    DestroyMenu(loaded);
}

TEST_F(ContextMenuTest, AFailedQueryGreysEveryCommandARightRules) {
    ShowSelected({Item(7)});
    ScriptedAnswer failing;
    failing.hr = E_FAIL;
    manager_->Script("GetMenuInfo", failing);
    HMENU loaded = LoadMenuW(nullptr, MAKEINTRESOURCEW(kItemMenu));
    HMENU popup = GetSubMenu(loaded, 0);
    ContextMenuManager menu(view_);
    menu.mvFillDynamicItems(popup);
    for (UINT id :
         {kCmdCheckOut, kCmdCheckIn, kCmdDelete, kCmdRename, kCmdChangeState, kCmdGetVersion, kCmdIncrementRevision})
        EXPECT_TRUE(Greyed(popup, id)) << id;
    // Rules that ask for no right still hold.
    EXPECT_FALSE(Greyed(popup, kCmdProperties));
    EXPECT_EQ(menu.mnEntryCount(), 0u);
    EXPECT_FALSE(SubMenuOf(popup, kCmdChangeState));
    DestroyMenu(loaded);
}

TEST_F(ContextMenuTest, ChangeLinkTypeNeedsOneFileAndSaysWhatItWillDo) {
    view_->actionPane = true;
    struct Case {
        std::vector<RefPtr<CTreeNode>> nodes;
        bool greyed;
        const char* caption;
    } cases[] = {
        {{File(61, LinkType_Dynamic)}, false, "Disable Auto Update"},
        {{File(62, LinkType_Static)}, false, "Enable Auto Update"},
        {{File(63), File(64)}, true, "Enable Auto Update"},
    };
    for (const Case& c : cases) {
        ShowSelected(c.nodes);
        manager_->Script("GetMenuInfo", AllRights());
        HMENU loaded = LoadMenuW(nullptr, MAKEINTRESOURCEW(kFileMenu));
        HMENU popup = GetSubMenu(loaded, 0);
        ContextMenuManager menu(view_);
        menu.mvFillDynamicItems(popup);
        EXPECT_EQ(Greyed(popup, kCmdChangeLinkType), c.greyed) << c.caption;
        EXPECT_EQ(ItemText(popup, kCmdChangeLinkType, FALSE), c.caption);
        DestroyMenu(loaded);
    }
}

TEST_F(ContextMenuTest, TheVaultClientsCommandRunsOnTheSelectionThroughTheFramesCommandObject) {
    ShowSelected({Item(7), Item(8)});
    manager_->Script("GetMenuInfo", AllRights());
    ItmMenuContext context;
    ASSERT_EQ(RightClick(kFirstComponentCommandId, context), S_OK);
    EXPECT_EQ(context.mlCommandId, LONG(kCmdSubmenuPick));
    EXPECT_EQ(context.moArgument.vt, VT_I4);
    EXPECT_EQ(context.moArgument.lVal, LONG(kFirstComponentCommandId));
    // The dispatcher hands the pick to the view, which runs it.
    EXPECT_EQ(view_->mhRunDynamicCommand(kFirstComponentCommandId), S_OK);
    EXPECT_EQ(Vault()->runs, (std::vector<std::pair<UINT, LONG>>{{kFirstComponentCommandId, 2}}));
    // The same pick as a command of the menu bar or the item-command bar
    // reaches it through the one entry and the dispatcher.
    view_->SendMessage(WM_COMMAND, kFirstComponentCommandId, 0);
    ASSERT_EQ(Vault()->runs.size(), 2u);
    EXPECT_EQ(Vault()->runs[1], (std::pair<UINT, LONG>{kFirstComponentCommandId, 2}));
    // A key whose command object the frame does not keep.
    EXPECT_EQ(view_->mhRunDynamicCommand(53249), E_OXN_NULL_VALUE);

    // The vault client's failure ends the click.
    Vault()->failWith = E_ACCESSDENIED;
    manager_->Script("GetMenuInfo", AllRights());
    ContextMenuManager menu(view_);
    EXPECT_THROW(menu.mhShowAt(POINT{10, 10}, true, context), _com_error);
}

TEST_F(ContextMenuTest, TheFramesBarsTakeTheVaultClientsCommandsOncePerVault) {
    ShowSelected({Item(7)});
    view_->mvBuildDynamicMenus(node_->mpoGetCache());
    // The View menu's and the item-command bar's, without the context
    // menu's separator.
    EXPECT_EQ(Vault()->kinds, (std::vector<ULONG>{0x120, 0x120}));
    EXPECT_EQ(frame_->viewMenuTexts, (std::vector<std::string>{"Vault Command"}));
    EXPECT_TRUE(frame_->barCommands);
    EXPECT_TRUE(frame_->mpoGetCommandComponent(kViewMenuCommandsKey));
    EXPECT_TRUE(frame_->mpoGetCommandComponent(kCommandBarCommandsKey));
    // The same vault again: nothing asked.
    view_->mvBuildDynamicMenus(node_->mpoGetCache());
    view_->mvBuildDynamicMenus(nullptr);
    EXPECT_EQ(Vault()->kinds.size(), 2u);
}

TEST_F(ContextMenuTest, EmptySpaceAndDismissedMenus) {
    ItmMenuContext context;
    ContextMenuManager menu(view_);
    // The folder view: nothing beside the rows.
    EXPECT_EQ(menu.mhShowAt(POINT{10, 10}, false, context), kNoMenuChoice);
    // The action pane of a logged-in vault: its folder menu, dismissed.
    view_->actionPane = true;
    prompter_.ChooseMenuCommand(
        0, [](const ui::PopupMenuQuestion& question) { EXPECT_EQ(Texts(question.menu).front(), "New ItemFolder"); });
    EXPECT_EQ(menu.mhShowAt(POINT{10, 10}, false, context), kNoMenuChoice);
    EXPECT_EQ(prompter_.AskedMenus().size(), 1u);
    // Without a document.
    ContextMenuManager alone;
    EXPECT_EQ(alone.mhShow(context), E_POINTER);
}

// The drop-down lists.
// The popup bar of a drop-down test is a widget: the application exists
// before it, also when the test runs alone.
struct ApplicationBeforeMembers {
    ApplicationBeforeMembers() { ui_testing::EnsureApplication(); }
};

class DropDownTest : public ContextMenuTest, private ApplicationBeforeMembers {
protected:
    HRESULT Fill(UINT id) {
        popup_.GetControls()->RemoveAll();
        button_ = std::make_unique<CDropDownButton>();
        button_->mvSetView(view_);
        button_->mvSetPopup(&popup_);
        ItmMenuContext context(static_cast<LONG>(id));
        return button_->mhShow(context);
    }
    std::vector<std::string> Captions() {
        std::vector<std::string> captions;
        for (int i = 0; i < popup_.GetControls()->GetCount(); ++i)
            captions.push_back(U8(popup_.GetControls()->GetAt(i)->GetCaption()));
        return captions;
    }
    void TearDown() override {
        button_.reset();  // its names go before the leak check
        ContextMenuTest::TearDown();
    }
    CXTPPopupBar popup_;
    std::unique_ptr<CDropDownButton> button_;
};

TEST_F(DropDownTest, ChangeStateListsTheTransitionsWithTheirCounts) {
    ScriptedAnswer answer = AllRights();
    answer.transitionDetails = {{u"Approve", false, 2, 3}, {u"Approve", true, 2, 3}};
    ShowSelected({Item(7)});
    manager_->Script("GetMenuInfo", answer);
    ASSERT_EQ(Fill(kCmdChangeState), S_OK);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Approve (2/3)", "Revoke 'Approve (2/3)'"}));
    EXPECT_EQ(popup_.GetControls()->GetAt(0)->GetID(), int(kFirstStatePickId));
    EXPECT_EQ(popup_.GetControls()->GetAt(1)->GetStyle(), xtpButtonIconAndCaption);

    ShowSelected({Item(7), Item(8)});
    manager_->Script("GetMenuInfo", answer);
    ASSERT_EQ(Fill(kCmdChangeState), S_OK);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Approve", "Revoke 'Approve'"}));
    VARIANT argument;
    VariantInit(&argument);
    bool revoke = false;
    ASSERT_TRUE(button_->mbGetPick(kFirstStatePickId + 1, argument, revoke));
    EXPECT_EQ(argument.vt, VT_BSTR);
    EXPECT_EQ(U8(argument.bstrVal), "Approve");
    EXPECT_TRUE(revoke);
    EXPECT_FALSE(button_->mbGetPick(kFirstStatePickId + 2, argument, revoke));
    VariantClear(&argument);

    // More transitions than the view takes picks for: the first 1001.
    answer.transitionDetails.assign(1005, {u"Step"});
    manager_->Script("GetMenuInfo", answer);
    ASSERT_EQ(Fill(kCmdChangeState), S_OK);
    EXPECT_EQ(popup_.GetControls()->GetCount(), 1001);
    EXPECT_EQ(popup_.GetControls()->GetAt(1000)->GetID(), int(kLastStatePickId));
}

TEST_F(DropDownTest, NothingSelectedAFailedQueryAndTheExpandLevels) {
    ShowSelected({});
    EXPECT_EQ(Fill(kCmdChangeState), S_OK);
    EXPECT_EQ(popup_.GetControls()->GetCount(), 0);
    EXPECT_TRUE(manager_->CallsOf("GetMenuInfo").empty());

    ShowSelected({Item(7)});
    ScriptedAnswer failing;
    failing.hr = E_FAIL;
    manager_->Script("GetMenuInfo", failing);
    EXPECT_EQ(Fill(kCmdChangeState), E_FAIL);
    EXPECT_EQ(popup_.GetControls()->GetCount(), 0);

    ASSERT_EQ(Fill(kCmdExpandOneLevel), S_OK);
    ASSERT_EQ(popup_.GetControls()->GetCount(), 5);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(popup_.GetControls()->GetAt(k)->GetID(), int(kFirstExpandLevelId) + k);
        EXPECT_EQ(U8(popup_.GetControls()->GetAt(k)->GetCaption()), "Expand One Level");
    }
    EXPECT_EQ(Fill(kCmdDelete), S_OK);
    EXPECT_EQ(popup_.GetControls()->GetCount(), 0);
}

TEST_F(DropDownTest, APickedTransitionRunsChangeStateOnce) {
    ScriptedAnswer answer = AllRights();
    answer.transitionDetails = {{u"Approve", false, 2, 3}, {u"Release", true, 1, 1}};
    ShowSelected({Item(7)});
    manager_->Script("GetMenuInfo", answer);
    std::vector<std::pair<std::string, bool>> ran;
    ScopedItemCommandHandler changes(CommandHandler::kChangeState, [&](CCommandManager& command, bool&) {
        const ItmMenuContext* context = command.mpoGetContext();
        ran.push_back({context->moArgument.vt == VT_BSTR ? U8(context->moArgument.bstrVal) : "?", context->mbRevoke});
        return S_OK;
    });
    // Picks without an open list do nothing.
    view_->SendMessage(WM_COMMAND, kFirstStatePickId, 0);
    EXPECT_TRUE(ran.empty());

    // The frame asks the view to fill the list of its Change State button.
    CXTPPopupBar bar;
    auto* button = dynamic_cast<CXTPControlPopup*>(bar.GetControls()->Add(xtpControlButtonPopup, int(kCmdChangeState)));
    ASSERT_TRUE(button);
    CXTPCommandBar* list = button->GetCommandBar();
    ASSERT_TRUE(list);
    view_->SendMessage(WM_USER + 2, reinterpret_cast<WPARAM>(list), 0);
    ASSERT_EQ(list->GetControls()->GetCount(), 2);
    EXPECT_TRUE(view_->mpoGetDropDownButton());

    view_->SendMessage(WM_COMMAND, kFirstStatePickId + 1, 0);
    EXPECT_EQ(ran, (std::vector<std::pair<std::string, bool>>{{"Release", true}}));
    // The list is gone with the pick: a second pick does nothing.
    EXPECT_FALSE(view_->mpoGetDropDownButton());
    view_->SendMessage(WM_COMMAND, kFirstStatePickId, 0);
    EXPECT_EQ(ran.size(), 1u);

    // Another button's list is not the view's to fill.
    auto* other = dynamic_cast<CXTPControlPopup*>(bar.GetControls()->Add(xtpControlButtonPopup, int(kCmdCheckIn)));
    view_->SendMessage(WM_USER + 2, reinterpret_cast<WPARAM>(other->GetCommandBar()), 0);
    EXPECT_EQ(other->GetCommandBar()->GetControls()->GetCount(), 0);
}

}  // namespace
