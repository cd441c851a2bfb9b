// In-place editing in the item-folder view on the demo vault: Rename opens
// the editor on a row's name and its end renames in the vault (a name
// refused keeps the old one, with its message); a folder's edited name is
// checked; New Item Folder inserts a row in name order whose edit makes the
// folder in the vault, or removes the row again when it cannot be made. The
// lock tests; the view's registrations with the view server under the
// administrator's policy.
#include "explorer/views/command_gui_objects.h"
#include "explorer/views/item_folder_item.h"
#include "explorer/views/new_item_commands.h"
#include "explorer/views/item_folder_report_record.h"
#include "explorer/views/placeholder_record.h"
#include "explorer/views/view_locks.h"

#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"

#include "explorer/views/rename_command.h"

#include "explorer_testing/item_objects.h"

#include "explorer/data/command_in_progress.h"

#include "common/error_catalogue.h"
#include "common/error_codes.h"

#include "item_folder_view_fixture.h"

#include "bellquist/enums.h"
#include "ui/framework/view.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/window_messages.h"
#include "winapi/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace BellquistLib;
using namespace item_folder_view_testing;

namespace {

constexpr char16_t kPolicyKey[] = u"Software\\Policies\\ZENTRAVIKO\\Halquist Morvantile\\General";

// A view of the document that notes, for each rename it is told of, whether
// the explorer was marked busy then.
class RenameWatchingView : public CView {
public:
    void OnUpdate(CView*, LPARAM, CObject* hint) override {
        if (DYNAMIC_DOWNCAST(CGUIRename, hint)) busyAtRename.push_back(gbCommandInProgress);
    }
    std::vector<bool> busyAtRename;

protected:
    void OnDraw(CDC*) override {}
    void PostNcDestroy() override {}
};

class FolderViewEditingTest : public ItemFolderViewTest {
protected:
    FolderViewEditingTest() { attachInSetUp_ = true; }

    void SetUp() override {
        ItemFolderViewTest::SetUp();
        if (HasFatalFailure()) return;
        vaultRow_ = DYNAMIC_DOWNCAST(CReportRecord, control_->GetRecords()->GetAt(0));
        ASSERT_TRUE(vaultRow_);
        Open(vaultRow_);
    }

    // The row of `name` under `parent`, opened.
    CReportRecord* OpenChild(CXTPReportRecord* parent, const std::u16string& name) {
        CReportRecord* child = ChildNamed(parent, name);
        EXPECT_TRUE(child) << winapi::ToUtf8(name);
        if (child) Open(child);
        return child;
    }
    // The row of folder `folderId`, opened with the rows above it.
    CReportRecord* OpenFolderRow(LONG folderId) {
        std::vector<std::u16string> chain;
        for (LONG id = folderId; id != node_->mlGetRootID() && id != 0;
             id = Number("SELECT parent_id FROM folders WHERE id = " + std::to_string(id)))
            chain.insert(chain.begin(), Text("SELECT name FROM folders WHERE id = " + std::to_string(id)));
        CReportRecord* row = vaultRow_;
        for (const std::u16string& name : chain)
            if (!(row = OpenChild(row, name))) return nullptr;
        return row;
    }
    std::u16string Text(const std::string& sql) {
        auto database = vaultadmin::OpenRegisteredVault(kVault);
        std::unique_ptr<vaultdb::Statement> row;
        EXPECT_EQ(database->Prepare(sql, row), S_OK) << sql;
        return row && row->Step() == S_OK ? row->ColumnText(0) : u"<none>";
    }
    // The text of the next message box, answered OK.
    void ExpectMessage(std::u16string* shown) {
        prompter_.AnswerMessageBox(IDOK, [shown](const ui::MessageBoxQuestion& question) { *shown = question.text; });
    }
    LRESULT EndItemEdit(CXTPReportRecord* record, const char16_t* text) {
        return view_->SendMessage(kItemNameEditMessage, reinterpret_cast<WPARAM>(record),
                                  reinterpret_cast<LPARAM>(text));
    }
    LRESULT EndFolderEdit(CXTPReportRecord* record, const char16_t* text) {
        return view_->SendMessage(kFolderNameEditMessage, reinterpret_cast<WPARAM>(record),
                                  reinterpret_cast<LPARAM>(text));
    }
    std::u16string EditorText() {
        CString text;
        if (CWnd* edit = control_->GetInplaceEdit()) edit->GetWindowText(text);
        return text.GetString();
    }

    // Another folder view of the document, behind the fixture's, as the
    // program's frame holds one; deleted with the frame.
    CItemFolderView* AddFolderView() {
        auto* view = new CItemFolderView;
        CCreateContext context;
        context.m_pCurrentDoc = doc_.get();
        if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 400}, frame_,
                          AFX_IDW_PANE_FIRST + 1, &context))
            return nullptr;
        view->SendMessage(WM_INITIALUPDATE);
        return view;
    }

    ScopedItemCommandHandler rename_{CommandHandler::kRename,
                                     [](CCommandManager& command, bool&) { return ghRename(command, nullptr); }};
    CReportRecord* vaultRow_ = nullptr;
};

TEST_F(FolderViewEditingTest, TheLockTestsTellThisViewFromAnotherAndFromNone) {
    const GUID otherView{0x1234, 0x5678, 0x9abc, {1, 2, 3, 4, 5, 6, 7, 8}};
    struct Case {
        const char* what;
        ItmObjectType type;
        GUID lockView;
        LONG lockedBy;
        bool inThisView;
        bool elsewhere;
    };
    const Case kCases[] = {
        {"item checked out here by this user", ItmObjectType_Item, vault_.viewId, aliceId_, true, false},
        {"BOM checked out here by this user", ItmObjectType_BOM, vault_.viewId, aliceId_, true, false},
        {"item checked out here by another user", ItmObjectType_Item, vault_.viewId, aliceId_ + 1, false, true},
        {"item checked out in another view", ItmObjectType_Item, otherView, aliceId_, false, true},
        {"item not checked out", ItmObjectType_Item, GUID{}, 0, false, false},
        {"vault root with its view", ItmObjectType_Vault, vault_.viewId, aliceId_ + 1, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        item_objects::ObjectRecord record = c.type == ItmObjectType_BOM     ? item_objects::BomRecord(5, 2, 0, u"b")
                                            : c.type == ItmObjectType_Vault ? item_objects::VaultRecord(5)
                                                                            : item_objects::ItemRecord(5, 2, u"i");
        record.lockViewId = c.lockView;
        record.lockedBy = c.lockedBy;
        CComPtr<IItmObject> object = item_objects::Make(record);
        ASSERT_TRUE(object);
        EXPECT_EQ(gbIsLockedInThisView(object, node_.get()), c.inThisView);
        EXPECT_EQ(gbIsLockedElsewhere(object, node_.get()), c.elsewhere);
    }
    EXPECT_FALSE(gbIsLockedElsewhere(nullptr, node_.get()));
}

TEST_F(FolderViewEditingTest, RenameInPlaceReachesTheVaultAndARefusedNameKeepsTheOldOne) {
    const LONG id = DocumentId(vaultadmin::DemoItemName(7));
    CReportRecord* folder = OpenFolderRow(FolderOf(id));
    ASSERT_TRUE(folder);
    CReportRecord* item = ChildNamed(folder, vaultadmin::DemoItemName(7));
    ASSERT_TRUE(item);
    Select(item);

    // Rename opens the editor with the name as the row shows it.
    EXPECT_TRUE(view_->OnCmdMsg(kCmdRename, CN_COMMAND, nullptr, nullptr));
    ASSERT_TRUE(control_->IsEditMode());
    EXPECT_EQ(EditorText(), u"ITM-00007");
    control_->EndEditItem(FALSE);  // an item's cancelled edit sends nothing

    // The end of the edit renames in the vault, marked busy as a command,
    // and the row stays selected.
    RenameWatchingView watching;
    doc_->AddView(&watching);
    EXPECT_EQ(EndItemEdit(item, u"Pump housing"), 1);
    doc_->RemoveView(&watching);
    EXPECT_EQ(watching.busyAtRename, std::vector<bool>{true});
    EXPECT_FALSE(gbCommandInProgress);
    EXPECT_EQ(Text("SELECT name FROM documents WHERE id = " + std::to_string(id)), u"Pump housing.<item>");
    EXPECT_EQ(NameOf(item), "Pump housing.<item>");
    EXPECT_TRUE(control_->GetRows()->Find(item)->IsSelected());

    // A name the vault refuses: its message, the name kept.
    std::u16string shown;
    ExpectMessage(&shown);
    EXPECT_EQ(EndItemEdit(item, u"Pump:housing"), 1);
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(Text("SELECT name FROM documents WHERE id = " + std::to_string(id)), u"Pump housing.<item>");
    EXPECT_EQ(NameOf(item), "Pump housing.<item>");

    // No text: nothing started.
    EXPECT_EQ(EndItemEdit(item, u""), -1);
    EXPECT_EQ(EndItemEdit(nullptr, u"Other"), -1);

    // The vault cannot be attached: that failure alone is shown, and no
    // rename is tried against a vault that is not there.
    const GUID unknown{0x1234, 0x5678, 0x9abc, {1, 2, 3, 4, 5, 6, 7, 8}};
    doc_->mvSetCurrentVault(unknown);
    int shownCount = 0;
    prompter_.AnswerMessageBox(IDOK, [&](const ui::MessageBoxQuestion&) { ++shownCount; });
    EXPECT_EQ(EndItemEdit(item, u"Other name"), 1);
    EXPECT_EQ(shownCount, 1);
    EXPECT_EQ(Text("SELECT name FROM documents WHERE id = " + std::to_string(id)), u"Pump housing.<item>");
}

TEST_F(FolderViewEditingTest, RenameIsRefusedForSeveralRowsAndForAnObjectCheckedOutElsewhere) {
    // Checked out by the designer: in another folder for this user.
    const LONG designers = DocumentId(vaultadmin::DemoItemName(25));
    CReportRecord* folder = OpenFolderRow(FolderOf(designers));
    ASSERT_TRUE(folder);
    CReportRecord* locked = ChildNamed(folder, vaultadmin::DemoItemName(25));
    ASSERT_TRUE(locked);
    Select(locked);
    std::u16string shown;
    ExpectMessage(&shown);
    view_->mvBeginRename();
    EXPECT_EQ(shown, u"The file is checked out in another folder.");
    EXPECT_FALSE(control_->IsEditMode());

    // Two rows.
    control_->SetMultipleSelection(TRUE);
    control_->GetSelectedRows()->Add(control_->GetRows()->Find(folder));
    ASSERT_EQ(control_->GetSelectedRows()->GetCount(), 2);
    ExpectMessage(&shown);
    view_->mvBeginRename();
    EXPECT_EQ(shown, u"Cannot rename multiple objects.");
    EXPECT_FALSE(control_->IsEditMode());
    control_->SetMultipleSelection(FALSE);

    // A vault and a file keep their names: no editor, no message.
    Select(vaultRow_);
    view_->mvBeginRename();
    EXPECT_FALSE(control_->IsEditMode());
    CReportRecord* item = OpenChild(folder, vaultadmin::DemoItemName(25));
    ASSERT_TRUE(item);
    std::vector<RefPtr<CCacheObj>> children;
    cache_->mvGetChildren(*item->moNode->moCacheObj->moInner, children);
    const auto file = std::find_if(children.begin(), children.end(), [](const RefPtr<CCacheObj>& child) {
        return child->moInner->meType == ItmObjectType_File;
    });
    ASSERT_NE(file, children.end());
    auto* fileRow = new CReportRecord(RefPtr<CTreeNode>(new CTreeNode(RefPtr<CCacheObj>(*file))), doc_.get());
    control_->GetRecords()->Add(fileRow);
    control_->Populate();
    Select(fileRow);
    view_->mvBeginRename();
    EXPECT_FALSE(control_->IsEditMode());
}

TEST_F(FolderViewEditingTest, AFoldersEditedNameIsCheckedThenRenamesTheFolder) {
    CReportRecord* folder = ChildNamed(vaultRow_, u"Mechanical");
    ASSERT_TRUE(folder);
    const LONG id = folder->moNode->moCacheObj->moInner->mlID;
    Select(folder);
    struct Case {
        const char16_t* text;
        const char16_t* message;  // null: none
    };
    const Case kCases[] = {
        {u"<ITEMS>", nullptr},
        {u"   ", nullptr},
        {u" a\\b ", u"\"a\\b\" is not a valid Item Folder Name.\nThe name may not contain: \"\\\"!"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(winapi::ToUtf8(c.text));
        std::u16string shown;
        if (c.message) ExpectMessage(&shown);
        EndFolderEdit(folder, c.text);
        EXPECT_EQ(shown, c.message ? c.message : u"");
        EXPECT_EQ(Text("SELECT name FROM folders WHERE id = " + std::to_string(id)), u"Mechanical");
    }
    EndFolderEdit(folder, u"  Mechanical parts ");
    EXPECT_EQ(Text("SELECT name FROM folders WHERE id = " + std::to_string(id)), u"Mechanical parts");
    EXPECT_EQ(NameOf(folder), "Mechanical parts");
}

TEST_F(FolderViewEditingTest, ANewFolderGoesInNameOrderAndIsMadeInTheVaultWhenItsEditEnds) {
    CReportRecord* mechanical = OpenChild(vaultRow_, u"Mechanical");
    ASSERT_TRUE(mechanical);
    Select(mechanical);
    const std::vector<std::string> before = ChildNames(mechanical);

    EXPECT_TRUE(view_->OnCmdMsg(kCmdNewItemFolder, CN_COMMAND, nullptr, nullptr));
    ASSERT_TRUE(control_->IsEditMode());
    EXPECT_EQ(EditorText(), u"New Item Folder");
    // Among the records: after the folders whose names come first, before
    // the next folder or the first item.
    const std::vector<std::string> after = ChildNames(mechanical);
    const auto inserted = std::find(after.begin(), after.end(), "New Item Folder");
    ASSERT_NE(inserted, after.end());
    const size_t index = static_cast<size_t>(inserted - after.begin());
    auto isItem = [](const std::string& name) { return name.find(".<item>") != std::string::npos; };
    for (size_t i = 0; i < index; ++i) EXPECT_TRUE(!isItem(after[i]) && after[i] < "New Item Folder") << after[i];
    if (index + 1 < after.size()) {
        EXPECT_TRUE(isItem(after[index + 1]) || after[index + 1] > "New Item Folder") << after[index + 1];
    }

    // Typed and confirmed: the folder is made under Mechanical, and the row
    // becomes its.
    control_->GetInplaceEdit()->SetWindowText(u"Brackets");
    control_->EndEditItem(TRUE);
    const LONG made = Number("SELECT id FROM folders WHERE name = 'Brackets' AND parent_id = " +
                             std::to_string(mechanical->moNode->moCacheObj->moInner->mlID));
    ASSERT_GT(made, 0);
    auto* record = DYNAMIC_DOWNCAST(CItemFolderReportRecord, ChildNamed(mechanical, u"Brackets"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->newFolder, 0);
    EXPECT_EQ(record->moNode->moCacheObj->moInner->mlID, made);
    EXPECT_EQ(record->mlKind, kRecordKindFolderTree);
    EXPECT_EQ(record->GetItem(0)->GetCaption(nullptr), CString(u"Brackets"));
}

TEST_F(FolderViewEditingTest, ANewFolderWhosePathIsTooLongIsRemovedWithItsMessage) {
    CReportRecord* mechanical = OpenChild(vaultRow_, u"Mechanical");
    ASSERT_TRUE(mechanical);
    Select(mechanical);
    view_->mvNewItemFolder();
    ASSERT_TRUE(control_->IsEditMode());
    // While the error box is open the rows are built anew (as a refresh
    // may): the row to remove is gone before its removal arrives.
    std::u16string shown;
    prompter_.AnswerMessageBox(IDOK, [&](const ui::MessageBoxQuestion& question) {
        shown = question.text;
        view_->mvAddVaultRows();
    });
    control_->GetInplaceEdit()->SetWindowText(std::u16string(250, u'n').c_str());
    control_->EndEditItem(TRUE);
    EXPECT_EQ(shown, ErrorText(E_OXN_PATH_TOO_LONG));
    ui::PumpWaitingMessages();
    EXPECT_EQ(ChildNames(nullptr), std::vector<std::string>{"Demo"});
    EXPECT_TRUE(gbHasPlaceholderChild(control_->GetRecords()->GetAt(0)));

    // Without a rebuild the row goes when the message arrives.
    vaultRow_ = DYNAMIC_DOWNCAST(CReportRecord, control_->GetRecords()->GetAt(0));
    Open(vaultRow_);
    mechanical = OpenChild(vaultRow_, u"Mechanical");
    ASSERT_TRUE(mechanical);
    Select(mechanical);
    view_->mvNewItemFolder();
    ASSERT_TRUE(control_->IsEditMode());
    ExpectMessage(&shown);
    control_->GetInplaceEdit()->SetWindowText(std::u16string(250, u'n').c_str());
    control_->EndEditItem(TRUE);
    ASSERT_TRUE(ChildNamed(mechanical, u"New Item Folder")) << "the row stays until the message arrives";
    ui::PumpWaitingMessages();
    const std::vector<std::string> rows = ChildNames(mechanical);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "New Item Folder"), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM folders WHERE name LIKE 'nnnn%'"), 0);
}

}  // namespace

namespace {

// New Item with a folder selected in the tree, opened before or not, while
// the document holds another folder view: the new item has one row in the
// folder, whose name is opened for editing.
TEST_F(FolderViewEditingTest, NewItemGivesTheNewItemOneRowInItsFolder) {
    ScopedItemCommandHandler newItem{CommandHandler::kNewItem,
                                     [](CCommandManager& command, bool&) { return ghNewItem(command); }};
    ASSERT_TRUE(AddFolderView());
    for (bool openedFirst : {true, false}) {
        SCOPED_TRACE(openedFirst ? "opened first" : "never opened");
        CReportRecord* folder = ChildNamed(vaultRow_, openedFirst ? u"Purchased" : u"Mechanical");
        ASSERT_TRUE(folder);
        if (openedFirst) Open(folder);
        Select(folder);
        const size_t before = ChildNames(folder).size();

        ItmMenuContext context(static_cast<LONG>(kCmdNewItem));
        ASSERT_EQ(CCommandManager(view_, &context).ExecuteCommand(), S_OK);
        if (control_->IsEditMode()) control_->EndEditItem(FALSE);

        // The new item's row is the one selected; no name comes twice.
        ASSERT_EQ(control_->GetSelectedRows()->GetCount(), 1);
        CXTPReportRecord* made = control_->GetSelectedRows()->GetAt(0)->GetRecord();
        EXPECT_EQ(made->GetParentRecord(), folder);
        const std::vector<std::string> names = ChildNames(folder);
        EXPECT_EQ(std::count(names.begin(), names.end(), NameOf(made)), 1) << ::testing::PrintToString(names);
        if (openedFirst) EXPECT_EQ(names.size(), before + 1);
    }
}

}  // namespace

namespace {

// The document may hold another folder view before the one the user works
// in: New Item Folder given to the second makes its row there, under the
// folder selected there.
TEST_F(FolderViewEditingTest, ANewFolderGoesIntoTheFolderViewTheCommandCameTo) {
    CItemFolderView* second = AddFolderView();
    ASSERT_TRUE(second);
    ASSERT_NE(doc_->mpoGetItemFolderView(), second) << "the other view comes first";
    CXTPReportControl* control = second->mpoGetReportControl();
    auto* vault = DYNAMIC_DOWNCAST(CReportRecord, control->GetRecords()->GetAt(0));
    ASSERT_TRUE(vault);
    control->GetRows()->Find(vault)->SetExpanded(TRUE);
    CReportRecord* assemblies = nullptr;
    for (int index = 0; index < vault->GetChilds()->GetCount(); ++index)
        if (NameOf(vault->GetChilds()->GetAt(index)) == "Assemblies")
            assemblies = DYNAMIC_DOWNCAST(CReportRecord, vault->GetChilds()->GetAt(index));
    ASSERT_TRUE(assemblies);
    control->SetFocusedRow(control->GetRows()->Find(assemblies), FALSE);

    second->mvNewItemFolder();
    ASSERT_TRUE(control->IsEditMode());
    CString text;
    control->GetInplaceEdit()->GetWindowText(text);
    EXPECT_EQ(std::u16string(text.GetString()), u"New Item Folder");
    bool inserted = false;
    for (int index = 0; index < assemblies->GetChilds()->GetCount(); ++index)
        inserted = inserted || NameOf(assemblies->GetChilds()->GetAt(index)) == "New Item Folder";
    EXPECT_TRUE(inserted);
    EXPECT_FALSE(control_->IsEditMode()) << "the other view is left alone";
    control->EndEditItem(FALSE);
}

// New Item Folder on a folder selected but never opened: its rows are
// loaded, the row opened, and the new folder's row inserted among them with
// its name in the editor - not the selected folder's own name.
TEST_F(FolderViewEditingTest, ANewFolderInAFolderNeverOpenedGetsItsOwnRowInTheEditor) {
    CReportRecord* assemblies = ChildNamed(vaultRow_, u"Assemblies");
    ASSERT_TRUE(assemblies);
    Select(assemblies);
    ASSERT_TRUE(gbHasPlaceholderChild(assemblies));

    view_->mvNewItemFolder();
    ASSERT_TRUE(control_->IsEditMode());
    EXPECT_EQ(EditorText(), u"New Item Folder");
    EXPECT_TRUE(ChildNamed(assemblies, u"New Item Folder"));
    EXPECT_TRUE(control_->GetRows()->Find(assemblies)->IsExpanded());
    EXPECT_FALSE(gbHasPlaceholderChild(assemblies));
    EXPECT_TRUE(control_->GetRows()->Find(ChildNamed(assemblies, u"New Item Folder"))) << "the new row is shown";
    control_->EndEditItem(FALSE);
}

}  // namespace
