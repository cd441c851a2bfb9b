// The item-folder view in its frame's refresh, on the demo vault: changes
// made by other programs (a check-out, a new version, a deletion) reach the
// tree and the action pane through the view's receiver, which removes only
// the rows of the deleted item and keeps both views' selections; an
// expansion an update makes does not load again; the folders the frame
// shows are registered with the view server, and the administrator's policy
// stops that after the earlier registrations were withdrawn.
#include "explorer/views/action_pane_refresh_link.h"
#include "explorer/views/command_gui_objects.h"
#include "explorer/views/placeholder_record.h"

#include "explorer/interaction/master_view_link.h"

#include "explorer/views/new_item_commands.h"

#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"
#include "explorer/commands/itm_menu_context.h"

#include "explorer/data/batch_refresh.h"

#include "explorer_testing/item_objects.h"

#include "item_folder_view_fixture.h"
#include "refresh_test_pane.h"

#include "castavy/dialog_script.h"
#include "com_testing/register_server.h"
#include "ui/framework/view.h"
#include "vaultadmin/demo_seeding.h"
#include "winapi/path_mapping.h"
#include "viewserver/interfaces.h"
#include "testsupport/child_process.h"
#include "testsupport/registry_values.h"
#include "winapi/guid_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace BellquistLib;
using namespace item_folder_view_testing;
using item_objects::ItemArray;

namespace {

constexpr char16_t kPolicyKey[] = u"Software\\Policies\\ZENTRAVIKO\\Halquist Morvantile\\General";

// The stand-in application; once a test gives it a view, its refresh
// broadcast reaches that view as the program's reaches its frames' views.
class BroadcastingApplication : public explorer_testing::FakeApplication {
public:
    int Refresh(UINT_PTR sender, CCache* cache, RefreshNs::RefreshItemI** out) override {
        return view ? view->Refresh(sender, cache, out) : FakeApplication::Refresh(sender, cache, out);
    }
    RefreshNs::RefreshIF* view = nullptr;  // Not owned.
};

class FolderViewRefreshTest : public ItemFolderViewTest {
protected:
    FolderViewRefreshTest() { attachInSetUp_ = true; }

    std::unique_ptr<explorer_testing::FakeApplication> MakeApplication() override {
        return std::make_unique<BroadcastingApplication>();
    }
    // The application's refresh broadcast reaches the frame's folder view.
    void Broadcast() { static_cast<BroadcastingApplication*>(app_.get())->view = view_; }

    void SetUp() override {
        ItemFolderViewTest::SetUp();
        if (HasFatalFailure()) return;
        doc_->AddView(&pane_);
        vaultRow_ = DYNAMIC_DOWNCAST(CReportRecord, control_->GetRecords()->GetAt(0));
        ASSERT_TRUE(vaultRow_);
        Open(vaultRow_);
    }
    void TearDown() override {
        pane_.control.ResetContent();
        pane_.shown = nullptr;
        if (doc_) doc_->RemoveView(&pane_);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software\\Policies");
        ItemFolderViewTest::TearDown();
    }
    CReportRecord* OpenChild(CXTPReportRecord* parent, const std::u16string& name) {
        CReportRecord* child = ChildNamed(parent, name);
        EXPECT_TRUE(child) << winapi::ToUtf8(name);
        if (child) Open(child);
        return child;
    }
    // Every record of the tree, at any depth.
    std::set<CXTPReportRecord*> AllRecords(CXTPReportRecords* records = nullptr) {
        std::set<CXTPReportRecord*> all;
        if (!records) records = control_->GetRecords();
        for (int index = 0; index < records->GetCount(); ++index) {
            CXTPReportRecord* record = records->GetAt(index);
            all.insert(record);
            if (record->HasChildren()) all.merge(AllRecords(record->GetChilds()));
        }
        return all;
    }
    static std::vector<std::string> Selected(CXTPReportControl& control) {
        std::vector<std::string> names;
        for (int index = 0; index < control.GetSelectedRows()->GetCount(); ++index)
            names.push_back(NameOf(control.GetSelectedRows()->GetAt(index)->GetRecord()));
        return names;
    }
    int Run(const std::string& program, const std::vector<std::string>& args) {
        testsupport::ChildProcess child(testsupport::SiblingProgram(program), args);
        return child.Wait(std::chrono::minutes(2));
    }
    // The names of the rows the pane lists.
    std::vector<std::string> PaneNames() {
        std::vector<std::string> names;
        for (int index = 0; index < pane_.control.GetRecords()->GetCount(); ++index)
            names.push_back(NameOf(pane_.control.GetRecords()->GetAt(index)));
        return names;
    }
    // The rows of a move: Purchased and Assemblies opened in the tree, and
    // ITM-00017's row in Purchased.
    struct MoveRows {
        CReportRecord* purchased = nullptr;
        CReportRecord* assemblies = nullptr;
        CReportRecord* moving = nullptr;
    };
    void OpenMoveRows(MoveRows& rows) {
        rows.purchased = OpenChild(vaultRow_, u"Purchased");
        rows.assemblies = OpenChild(vaultRow_, u"Assemblies");
        ASSERT_TRUE(rows.purchased && rows.assemblies);
        rows.moving = ChildNamed(rows.purchased, vaultadmin::DemoItemName(17));
        ASSERT_TRUE(rows.moving);
    }
    // Moves the item of row `moving` from the folder `from` into `to` and
    // refreshes both folders, as a paste does.
    void MoveAndRefresh(CReportRecord* moving, CReportRecord* from, CReportRecord* to) {
        CComQIPtr<IItmFolder> target(to->moNode->moCacheObj->moInner->mpoItem);
        ASSERT_TRUE(target);
        ItemArray items{moving->moNode->moCacheObj->moInner->mpoItem.GetInterfacePtr()};
        ASSERT_EQ(doc_->mhMove(cache_->moViewID, target, items.get()), S_OK);
        RefreshNs::RefreshItemI* receiver = nullptr;
        ASSERT_EQ(view_->Refresh(0, cache_, &receiver), 1);
        RefreshNs::RefreshItemPtr finished(receiver);
        ASSERT_EQ(RefreshNs::RunBatchListRefresh(cache_, {from->moNode->moCacheObj, to->moNode->moCacheObj}, receiver),
                  S_OK);
    }

    refresh_testing::TestPane pane_;
    CReportRecord* vaultRow_ = nullptr;
};

TEST_F(FolderViewRefreshTest, ChangesByOtherProgramsUpdateOnlyTheirRowsAndKeepTheSelections) {
    CReportRecord* purchased = OpenChild(vaultRow_, u"Purchased");
    CReportRecord* assemblies = OpenChild(vaultRow_, u"Assemblies");
    ASSERT_TRUE(purchased && assemblies);
    CReportRecord* assembly = OpenChild(assemblies, vaultadmin::DemoItemName(10));
    CReportRecord* checkedOut = OpenChild(purchased, vaultadmin::DemoItemName(17));
    ASSERT_TRUE(assembly && checkedOut);
    CReportRecord* deletedInFolder = ChildNamed(purchased, vaultadmin::DemoItemName(8));
    CReportRecord* deletedInAssembly = ChildNamed(assembly, vaultadmin::DemoItemName(8));
    ASSERT_TRUE(deletedInFolder && deletedInAssembly);
    Select(checkedOut);
    // The pane lists Purchased with the item to be deleted and the one to be
    // checked out selected.
    pane_.List(purchased->moNode, CString(u"Demo\\Purchased"));
    pane_.control.SetMultipleSelection(TRUE);
    for (int index = 0; index < pane_.control.GetRows()->GetCount(); ++index) {
        CXTPReportRow* row = pane_.control.GetRows()->GetAt(index);
        const std::string name = NameOf(row->GetRecord());
        if (name == winapi::ToUtf8(vaultadmin::DemoItemName(8)) || name == winapi::ToUtf8(vaultadmin::DemoItemName(17)))
            pane_.control.GetSelectedRows()->Add(row);
    }
    ASSERT_EQ(pane_.control.GetSelectedRows()->GetCount(), 2);
    // Held, so that a record let go cannot be mistaken for a new one.
    const std::set<CXTPReportRecord*> before = AllRecords();
    const std::vector<ui::ReportRecordRef> held(before.begin(), before.end());
    const RefPtr<CCacheObj> deletedObject = deletedInFolder->moNode->moCacheObj;

    // Another program checks ITM-00017 out as the designer; the
    // administrator stores a new version of its part and deletes ITM-00008.
    const LONG itemId = checkedOut->moNode->moCacheObj->moInner->mlID;
    const LONG folderId = purchased->moNode->moCacheObj->moInner->mlID;
    std::u16string viewPath = node_->moRootPath;
    if (!viewPath.empty() && viewPath.back() == u'\\') viewPath.pop_back();
    ASSERT_EQ(
        Run("vault_change_child", {"checkout", winapi::ToUtf8(kVault), winapi::ToUtf8(viewPath),
                                   winapi::ToUtf8(winapi::GuidToString(vault_.viewId)),
                                   winapi::ToUtf8(winapi::GuidToString(vault_.vaultId)), "PC-7", "Designer", "designer",
                                   vault_.databaseFile.string(), std::to_string(itemId), std::to_string(folderId)}),
        0);
    const std::filesystem::path contents = machine_.root() / "P-00017 new.zvkprt";
    std::ofstream(contents) << "the new geometry\n";
    ASSERT_EQ(
        Run("vaultadmin", {"add-version", "Demo", "\\Projects\\Conveyor\\Parts\\P-00017.zvkprt", contents.string()}),
        0);
    ASSERT_EQ(Run("vaultadmin", {"delete-item", "Demo", winapi::ToUtf8(vaultadmin::DemoItemName(8))}), 0);

    // The frame's refresh of those objects, through the view's receiver.
    RefreshNs::RefreshItemI* receiver = nullptr;
    ASSERT_EQ(view_->Refresh(0, cache_, &receiver), 1);
    {
        RefreshNs::RefreshItemPtr finished(receiver);
        ASSERT_EQ(RefreshNs::RunBatchListRefresh(
                      cache_, {purchased->moNode->moCacheObj, checkedOut->moNode->moCacheObj, deletedObject}, receiver),
                  S_OK);
    }

    // Only the deleted item's rows went, in its folder and under the assembly
    // that linked it (opened by the user); every other row is the one it was,
    // and the selections stay.
    const std::set<CXTPReportRecord*> after = AllRecords();
    std::vector<std::string> gone, come;
    for (const ui::ReportRecordRef& record : held)
        if (!record.In(control_) && record->GetChilds()->GetCount() >= 0 && NameOf(record) != "placeholder")
            gone.push_back(NameOf(record));
    for (CXTPReportRecord* record : after)
        if (!before.count(record)) come.push_back(NameOf(record));
    const std::string deleted = winapi::ToUtf8(vaultadmin::DemoItemName(8));
    EXPECT_EQ(gone, (std::vector<std::string>{deleted, deleted}));
    EXPECT_FALSE(deletedInFolder->GetControl());
    EXPECT_FALSE(deletedInAssembly->GetControl());
    EXPECT_TRUE(come.empty()) << ::testing::PrintToString(come);
    EXPECT_EQ(Selected(*control_), std::vector<std::string>{winapi::ToUtf8(vaultadmin::DemoItemName(17))});
    EXPECT_EQ(Selected(pane_.control), std::vector<std::string>{winapi::ToUtf8(vaultadmin::DemoItemName(17))});
    EXPECT_FALSE(control_->IsUpdating());
    EXPECT_FALSE(pane_.control.IsUpdating());
}

// A move into another folder, refreshed as the paste refreshes it (the
// folder left and the folder entered): the item's row leaves the old folder
// in the tree and in the pane, and the old folder listed again from the
// cache no longer names it.
TEST_F(FolderViewRefreshTest, AMovedItemLeavesItsOldFolderInBothViewsAndInTheCache) {
    MoveRows rows;
    OpenMoveRows(rows);
    if (HasFatalFailure()) return;
    auto [purchased, assemblies, moving] = rows;
    const std::u16string name = vaultadmin::DemoItemName(17);
    pane_.List(purchased->moNode, CString(u"Demo\\Purchased"));
    const std::string movedName = winapi::ToUtf8(name);
    ASSERT_THAT(PaneNames(), ::testing::Contains(movedName));

    MoveAndRefresh(moving, purchased, assemblies);
    if (HasFatalFailure()) return;

    EXPECT_FALSE(ChildNamed(purchased, name)) << "the tree's old folder";
    EXPECT_THAT(PaneNames(), ::testing::Not(::testing::Contains(movedName))) << "the pane";
    pane_.List(purchased->moNode, CString(u"Demo\\Purchased"));
    EXPECT_THAT(PaneNames(), ::testing::Not(::testing::Contains(movedName))) << "the old folder listed again";
}

// New Item From File into a folder whose rows the tree shows: after the
// frame's refresh of the folder the generated items have their rows there,
// once each, without the folder being built anew.
TEST_F(FolderViewRefreshTest, ItemsGeneratedIntoAnOpenFolderGetTheirRowsInTheTree) {
    for (const char16_t* server : {u"Hastrel.dll", u"Coravent.dll"})
        ASSERT_EQ(com_testing::RegisterServerLibrary(server), S_OK);
    ScopedItemCommandHandler generate{CommandHandler::kNewItemFromFile,
                                      [](CCommandManager& command, bool&) { return ghNewItemFromFile(command); }};
    CReportRecord* purchased = OpenChild(vaultRow_, u"Purchased");
    ASSERT_TRUE(purchased);
    Select(purchased);
    const std::vector<std::string> before = ChildNames(purchased);

    // The gearbox's files as a get leaves them in the view folder.
    std::u16string assembly;
    for (const char16_t* name : {vaultadmin::kDemoGearboxAssembly, vaultadmin::kDemoGearboxSubAssembly,
                                 u"GB-1100 Housing.zvkprt", u"GB-1200 Shaft.zvkprt"}) {
        std::u16string relative = std::u16string(vaultadmin::kDemoGearboxFolder).substr(1) + name;
        for (char16_t& c : relative)
            if (c == u'\\') c = u'/';
        const std::filesystem::path file =
            std::filesystem::path(winapi::ToPosixPath(node_->moRootPath)) / winapi::ToUtf8(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "gearbox file\n";
        if (assembly.empty()) assembly = winapi::FromPosixPath(file.string());
    }
    prompter_.ChooseFiles({assembly});
    prompter_.DriveDialog(castavy::kDialogName,
                          [](ui::PromptedDialog& dialog) { EXPECT_TRUE(dialog.PressButton(IDOK)); });
    ItmMenuContext context(static_cast<LONG>(kCmdNewItemFromFile));
    ASSERT_EQ(CCommandManager(view_, &context).ExecuteCommand(), S_OK);
    if (control_->IsEditMode()) control_->EndEditItem(FALSE);

    // The frame's refresh of what the command asked for, through the view.
    ASSERT_EQ(frame_->refreshedObjects.size(), 1u);
    RefreshNs::RefreshItemI* receiver = nullptr;
    ASSERT_EQ(view_->Refresh(0, cache_, &receiver), 1);
    {
        RefreshNs::RefreshItemPtr finished(receiver);
        ASSERT_EQ(RefreshNs::RunBatchListRefresh(cache_, frame_->refreshedObjects[0], receiver), S_OK);
    }
    ASSERT_EQ(frame_->selections.size(), 1u);
    const std::set<LONG> made = frame_->selections[0].second;
    ASSERT_FALSE(made.empty());
    std::set<LONG> shown;
    std::vector<std::string> names;
    for (int index = 0; index < purchased->GetChilds()->GetCount(); ++index) {
        auto* child = DYNAMIC_DOWNCAST(CReportRecord, purchased->GetChilds()->GetAt(index));
        if (!child || !child->moNode || !child->moNode->moCacheObj) continue;
        names.push_back(NameOf(child));
        if (made.count(child->moNode->moCacheObj->moInner->mlID)) shown.insert(child->moNode->moCacheObj->moInner->mlID);
    }
    EXPECT_EQ(shown, made) << ::testing::PrintToString(names);
    EXPECT_EQ(names.size(), before.size() + made.size()) << "one row each";
}

// The same move seen from the folder it enters, open in the tree and listed
// in the pane: the item gets its row there, once, in the place a fresh
// expand gives it (item folders first, then the names in order).
TEST_F(FolderViewRefreshTest, AMovedItemGetsItsRowInTheOpenFolderItEntersInBothViews) {
    MoveRows rows;
    OpenMoveRows(rows);
    if (HasFatalFailure()) return;
    auto [purchased, assemblies, moving] = rows;
    const std::u16string name = vaultadmin::DemoItemName(17);
    pane_.List(assemblies->moNode, CString(u"Demo\\Assemblies"));
    const std::string movedName = winapi::ToUtf8(name);
    ASSERT_THAT(ShownChildNames(assemblies), ::testing::Not(::testing::Contains(movedName)));
    Broadcast();

    MoveAndRefresh(moving, purchased, assemblies);
    if (HasFatalFailure()) return;

    EXPECT_FALSE(ChildNamed(purchased, name)) << "the folder left";
    const std::vector<std::string> shown = ShownChildNames(assemblies);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), movedName), 1) << "the folder entered, once";
    // The rows a fresh expand of the folder shows: its folders, then its
    // items by name, each as the vault holds it now.
    const std::string folderId = std::to_string(assemblies->moNode->moCacheObj->moInner->mlID);
    std::vector<std::string> expected = Names("SELECT name FROM folders WHERE parent_id = " + folderId +
                                              " ORDER BY name");
    for (const std::string& item :
         Names("SELECT name FROM documents WHERE doc_type = 4 AND deleted = 0 AND folder_id = " + folderId +
               " ORDER BY name"))
        expected.push_back(item);
    EXPECT_EQ(shown, expected);
    const std::vector<std::string> listed = PaneNames();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), movedName), 1) << "the pane";
}

TEST_F(FolderViewRefreshTest, AnExpansionAnUpdateMakesDoesNotRunTheExpandHandling) {
    CReportRecord* assemblies = OpenChild(vaultRow_, u"Assemblies");
    ASSERT_TRUE(assemblies);
    control_->GetRows()->Find(assemblies)->SetExpanded(FALSE);
    // The view's own expansion makes the row's vault the current one; an
    // update's does not.
    const GUID elsewhere{0x1234, 0x5678, 0x9abc, {1, 2, 3, 4, 5, 6, 7, 8}};
    doc_->mvSetCurrentVault(elsewhere);
    CGUIExpand expand(cache_, assemblies);
    doc_->UpdateAllViews(nullptr, 0, &expand);
    EXPECT_TRUE(control_->GetRows()->Find(assemblies)->IsExpanded());
    EXPECT_TRUE(*doc_->mpoGetCurrentVault() == elsewhere);
    // The user's own expansion does.
    control_->GetRows()->Find(assemblies)->SetExpanded(FALSE);
    Open(assemblies);
    EXPECT_TRUE(*doc_->mpoGetCurrentVault() == vault_.viewId);
}

TEST_F(FolderViewRefreshTest, AClickLoadsTheRowsContentsIntoTheCacheAndLeavesTheRowClosed) {
    CReportRecord* purchased = ChildNamed(vaultRow_, u"Purchased");
    ASSERT_TRUE(purchased);
    CCacheObjInner* inner = purchased->moNode->moCacheObj->moInner.get();
    ASSERT_EQ(inner->mbEnumerated, 0);
    Select(purchased);
    CXTPReportRow* row = control_->GetRows()->Find(purchased);
    control_->SendMessageToParent(row, nullptr, nullptr, NM_CLICK);
    EXPECT_EQ(inner->mbEnumerated, 1);
    std::vector<RefPtr<CCacheObj>> children;
    cache_->mvGetChildren(*inner, children);
    EXPECT_FALSE(children.empty());
    EXPECT_TRUE(gbHasPlaceholderChild(purchased)) << "the row stays closed, its rows made when it opens";
    EXPECT_FALSE(control_->GetRows()->Find(purchased)->IsExpanded());
}

TEST_F(FolderViewRefreshTest, TheShownFoldersAreRegisteredUnlessThePolicyStopsIt) {
    CReportRecord* assemblies = OpenChild(vaultRow_, u"Assemblies");
    CReportRecord* purchased = ChildNamed(vaultRow_, u"Purchased");
    ASSERT_TRUE(assemblies && purchased);
    const LONG assembliesId = assemblies->moNode->moCacheObj->moInner->mlID;
    pane_.List(assemblies->moNode, CString(u"Demo\\Assemblies"));
    Select(assemblies);
    std::set<std::string> names;
    for (const auto& [id, name] : app_->registeredViews) names.insert(name);
    EXPECT_TRUE(names.count("Demo|" + std::to_string(assembliesId))) << ::testing::PrintToString(names);
    EXPECT_EQ(view_->moGetRegisteredViews().size(), app_->registeredViews.size());
    const std::set<LONG> first = view_->moGetRegisteredViews();

    // The administrator turns the broadcast off: the next selection withdraws
    // what was registered and registers nothing.
    testsupport::WriteValue(HKEY_LOCAL_MACHINE, kPolicyKey, u"DisableViewBroadcast", REG_DWORD,
                            testsupport::DwordBytes(1));
    pane_.List(purchased->moNode, CString(u"Demo\\Purchased"));
    Select(purchased);
    EXPECT_TRUE(app_->registeredViews.empty());
    EXPECT_TRUE(view_->moGetRegisteredViews().empty());
    EXPECT_EQ(std::set<LONG>(app_->withdrawnViews.begin(), app_->withdrawnViews.end()), first);

    // On again; the view's end withdraws its registrations.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software\\Policies");
    Select(assemblies);
    EXPECT_FALSE(app_->registeredViews.empty());
    frame_->DestroyWindow();
    frame_ = nullptr;
    EXPECT_TRUE(app_->registeredViews.empty());
}

}  // namespace
