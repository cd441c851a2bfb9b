// The command rules over a selection: what each command needs of the
// selection's first object, its parent row and the rights the item server
// gave, what several objects allow, and the refused vault.
#include "explorer/interaction/user_permissions.h"

#include "explorer/commands/command_ids.h"

#include "explorer_testing/item_objects.h"
#include "explorer_testing/logged_in_document.h"
#include "explorer_testing/scripted_view.h"

#include "common/error_codes.h"

#include <set>

using namespace BellquistLib;
using namespace item_objects;

namespace {

constexpr GUID kElsewhere = com::MakeGuid("3A0D2E17-5B7C-4E41-9D0B-2C6F1A7E9B01");

class UserPermissionsTest : public LoggedInDocumentTest {
protected:
    void SetUp() override {
        LoggedInDocumentTest::SetUp();
        if (HasFatalFailure()) return;
        doc_->mvSetCurrentVault(node_->moViewID);
        view_.vault = node_;
    }
    void TearDown() override {
        view_ = explorer_test::ScriptedView();  // lets go of the vault before the fixture checks it
        LoggedInDocumentTest::TearDown();
    }

    // A row's node over an object loaded with `record`.
    RefPtr<CTreeNode> Row(const ObjectRecord& record) { return NodeOf(Make(record)); }
    ObjectRecord LockedHere(ObjectRecord record) const {
        record.lockViewId = node_->moViewID;
        record.lockedBy = node_->mlGetUserID();
        return record;
    }
    static ObjectRecord LockedElsewhere(ObjectRecord record) {
        record.lockViewId = kElsewhere;
        record.lockedBy = 99;
        return record;
    }

    // The permissions of a snapshot of `nodes` with the rights given.
    bool Allows(std::vector<RefPtr<CTreeNode>> nodes, UINT id, ULONG enableFlags = 0, ULONG userRights = 0,
                std::vector<unsigned int> systemRights = {}, ULONG transitions = 0, bool fallback = false) {
        RefPtr<SelectionHelper> snapshot(new SelectionHelper(&view_, nodes.begin(), nodes.end()));
        snapshot->fromFolderFallback = fallback;
        MenuRights rights;
        rights.enableFlags = enableFlags;
        rights.userRights = userRights;
        rights.transitionCount = transitions;
        for (unsigned int right : systemRights) rights.systemRights.AddTail(right);
        return UserPermissions(doc_.get(), snapshot, std::move(rights)).HasPermission(id);
    }

    explorer_test::ScriptedView view_;
};

TEST_F(UserPermissionsTest, EachRuleReadsItsObjectAndRights) {
    const RefPtr<CTreeNode> item = Row(ItemRecord(7, 5, u"ITM-7"));
    const RefPtr<CTreeNode> itemHere = Row(LockedHere(ItemRecord(8, 5, u"ITM-8")));
    const RefPtr<CTreeNode> itemElsewhere = Row(LockedElsewhere(ItemRecord(9, 5, u"ITM-9")));
    ObjectRecord staleRecord = ItemRecord(10, 5, u"ITM-10");
    staleRecord.upToDate = false;
    const RefPtr<CTreeNode> stale = Row(staleRecord);
    const RefPtr<CTreeNode> folder = Row(FolderRecord(5, 1, u"Pumps"));
    const RefPtr<CTreeNode> vault = Row(VaultRecord(1));
    const RefPtr<CTreeNode> file = Row(FileRecord(61, 5, 2, u"pump.part"));
    const RefPtr<CTreeNode> bom = Row(BomRecord(62, 5, 2, u"pump.bom"));
    struct Case {
        const char* what;
        UINT id;
        RefPtr<CTreeNode> node;
        ULONG e, u;
        bool allowed;
        std::vector<unsigned int> system = {};
        ULONG transitions = 0;
    } cases[] = {
        {"new folder in a folder", kCmdNewItemFolder, folder, 0, 0x1000001, true},
        {"new folder without the folder right", kCmdNewItemFolder, folder, 0, 0x1, false},
        {"new folder in an item", kCmdNewItemFolder, item, 0, 0x1000001, false},
        {"new item in an item", kCmdNewItem, item, 0, 0x9, true},
        {"new item from file in a vault", kCmdNewItemFromFile, vault, 0, 0x9, true},
        {"new item on a file", kCmdNewItem, file, 0, 0x9, false},
        {"check out when allowed", kCmdCheckOut, item, 0x20, 0, true},
        {"check out when checked out", kCmdCheckOut, item, 0x60, 0, false},
        {"check out a folder", kCmdCheckOut, folder, 0, 0, true},
        {"check out a file", kCmdCheckOut, file, 0xFFFFFFFF, 0, false},
        {"check in when allowed", kCmdCheckIn, item, 0x2, 0, true},
        {"check in by the system right", kCmdCheckIn, item, 0x8, 0, true, {1028}},
        {"check in without the system right", kCmdCheckIn, item, 0x8, 0, false, {1027}},
        {"check in a file", kCmdCheckIn, file, 0xFFFFFFFF, 0, false},
        {"undo check-out follows check in", kCmdUndoCheckOut, bom, 0x2, 0, true},
        {"undo check-out refused with check in", kCmdUndoCheckOut, bom, 0, 0, false},
        {"copy link of an item", kCmdCopyLink, item, 0, 0, true},
        {"copy link of a folder", kCmdCopyLink, folder, 0, 0, false},
        {"change state of an item", kCmdChangeState, item, 0x40, 0, true, {}, 1},
        {"change state without transitions", kCmdChangeState, item, 0x20, 0, false},
        {"change state of a file", kCmdChangeState, file, 0x20, 0, true, {}, 2},
        {"view a file", kCmdViewFile, file, 0, 0, true},
        {"view an item", kCmdViewFile, item, 0, 0, false},
        {"cut a folder", kCmdCut, folder, 0, 0, true},
        {"cut a vault", kCmdCut, vault, 0, 0, false},
        {"cut an item", kCmdCut, itemElsewhere, 0, 0, true},
        {"get a version", kCmdGetVersion, item, 0x1000, 0, true},
        {"get a version without the flag", kCmdGetVersion, item, 0x20, 0, false},
        {"rename a free item", kCmdRename, item, 0, 0x8, true},
        {"rename an item checked out here", kCmdRename, itemHere, 0, 0x8, true},
        {"rename an item checked out elsewhere", kCmdRename, itemElsewhere, 0, 0x8, false},
        {"rename a vault", kCmdRename, vault, 0, 0x8, false},
        {"rename without the right", kCmdRename, item, 0, 0x1, false},
        {"delete a folder", kCmdDelete, folder, 0, 0x40, true},
        {"delete a folder with the item right", kCmdDelete, folder, 0, 0x4, false},
        {"delete an item", kCmdDelete, item, 0, 0x4, true},
        {"destroy a BOM", kCmdDestroy, bom, 0, 0x4, true},
        {"delete a file", kCmdDelete, file, 0, 0xFFFFFFFF, false},
        {"delete a vault", kCmdDelete, vault, 0, 0xFFFFFFFF, false},
        {"add files to an item", kCmdAddFilesToItem, item, 0, 0, true},
        {"add files to a checked-out item", kCmdAddFilesToItem, item, 0x40, 0, false},
        {"add files to a folder", kCmdAddFilesToItem, folder, 0, 0, false},
        {"increment the revision", kCmdIncrementRevision, item, 0x21, 0, true},
        {"increment without check-out state", kCmdIncrementRevision, item, 0x1, 0, false},
        {"increment a folder", kCmdIncrementRevision, folder, 0xFFFFFFFF, 0, false},
        {"increment a vault", kCmdIncrementRevision, vault, 0xFFFFFFFF, 0, false},
        {"increment a BOM", kCmdIncrementRevision, bom, 0x21, 0, false},
        {"update a stale item from its file", kCmdUpdateFromFile, stale, 0x2, 0, true},
        {"update an item up to date", kCmdUpdateFromFile, item, 0x2, 0, false},
        {"history", kCmdHistory, file, 0, 0, true},
        {"an id in the range without a rule", kCmdUndoCheckOutPrompt, item, 0xFFFFFFFF, 0xFFFFFFFF, false},
        {"an id above the range", kCmdProperties + 1, item, 0xFFFFFFFF, 0xFFFFFFFF, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Allows({c.node}, c.id, c.e, c.u, c.system, c.transitions), c.allowed) << c.what;
}

TEST_F(UserPermissionsTest, AFileTakesAStateByItsWorkflowButNeverARevision) {
    ObjectRecord plain = FileRecord(61, 5, 2, u"notes.txt");
    const RefPtr<CTreeNode> file = Row(plain);
    LONG flags = 0;
    ASSERT_EQ(file->moCacheObj->moInner->mpoItem->get_ItemObjectFlags(&flags), S_OK);
    // The object's own flags decide the state change.
    const bool withoutWorkflow = (flags & 0x1) != 0;
    EXPECT_EQ(Allows({file}, kCmdChangeState, 0x20, 0, {}, 1), !withoutWorkflow);
    // Only items take a revision, whatever the rights say.
    EXPECT_FALSE(Allows({file}, kCmdIncrementRevision, 0x21));
}

TEST_F(UserPermissionsTest, TakingAnObjectOutOfItsParentFollowsTheParentsLock) {
    const RefPtr<CTreeNode> file = Row(UnderItem(FileRecord(61, 5, 2, u"pump.part"), 7));
    const RefPtr<CTreeNode> child = Row(UnderItem(ItemRecord(12, 5, u"ITM-12"), 7));
    ObjectRecord behind = ItemRecord(7, 5, u"ITM-7");
    behind.latestVersion = 2;
    struct Case {
        const char* what;
        ObjectRecord parent;
        bool allowed;
    } cases[] = {
        {"parent checked out here", LockedHere(ItemRecord(7, 5, u"ITM-7")), true},
        {"parent checked out elsewhere", LockedElsewhere(ItemRecord(7, 5, u"ITM-7")), false},
        {"parent free and latest", ItemRecord(7, 5, u"ITM-7"), true},
        {"parent free and behind", behind, false},
    };
    for (const Case& c : cases) {
        const RefPtr<CTreeNode> parent = Row(c.parent);
        view_.parents = {{file.get(), parent}, {child.get(), parent}};
        EXPECT_EQ(Allows({file}, kCmdRemoveFromItem), c.allowed) << c.what;
        EXPECT_EQ(Allows({file}, kCmdRemoveFileLink), c.allowed) << c.what;
        EXPECT_EQ(Allows({file}, kCmdChangeLinkType), c.allowed) << c.what;
        EXPECT_EQ(Allows({child}, kCmdCut), c.allowed) << c.what;
        EXPECT_EQ(Allows({child}, kCmdRemoveFromItem), c.allowed) << c.what;
    }
    // An item in its folder is no child item: nothing to take it out of.
    view_.parents.clear();
    EXPECT_FALSE(Allows({child}, kCmdRemoveFromItem));
    EXPECT_TRUE(Allows({child}, kCmdCut));
}

// Every id a menu can send, for the whole-range checks.
std::vector<UINT> AllIds() {
    std::vector<UINT> ids;
    for (UINT id = kFirstRuledCommand; id <= kLastRuledCommand + 1; ++id) ids.push_back(id);
    ids.push_back(kCmdEditCopy);
    return ids;
}

TEST_F(UserPermissionsTest, AnEmptySelectionAllowsOnlyTheCommandsThatNeedNone) {
    // As a menu builds them: an empty snapshot asks the item server nothing
    // and so has no rights.
    std::vector<RefPtr<CTreeNode>> none;
    const UserPermissions permissions(doc_.get(),
                                      RefPtr<SelectionHelper>(new SelectionHelper(&view_, none.begin(), none.end())));
    std::set<UINT> allowed;
    for (UINT id : AllIds())
        if (permissions.HasPermission(id)) allowed.insert(id);
    EXPECT_EQ(allowed, (std::set<UINT>{kCmdHideFiles, kCmdSearch, kCmdInbox, kCmdRefresh}));
    EXPECT_TRUE(manager_->calls.empty());
    view_.rowCount = 3;
    EXPECT_TRUE(permissions.HasPermission(kCmdExpandOneLevel));
}

TEST_F(UserPermissionsTest, TheShownFolderInPlaceOfASelectionTakesNoCommandThatNeedsOne) {
    const RefPtr<CTreeNode> folder = Row(FolderRecord(5, 1, u"Pumps"));
    std::set<UINT> allowed;
    for (UINT id : AllIds())
        if (Allows({folder}, id, 0xFFFFFFFF & ~0x40u, 0xFFFFFFFF, {1028}, 3, true)) allowed.insert(id);
    EXPECT_EQ(allowed, (std::set<UINT>{kCmdNewItemFolder, kCmdNewItem, kCmdNewItemFromFile, kCmdHistory, kCmdProperties,
                                       kCmdHideFiles, kCmdSearch, kCmdInbox, kCmdRefresh}));
}

TEST_F(UserPermissionsTest, SeveralObjectsPassWhenOnePassesSaveForSingleObjectCommands) {
    const RefPtr<CTreeNode> here = Row(LockedHere(ItemRecord(8, 5, u"ITM-8")));
    const RefPtr<CTreeNode> elsewhere = Row(LockedElsewhere(ItemRecord(9, 5, u"ITM-9")));
    const RefPtr<CTreeNode> file = Row(FileRecord(61, 5, 2, u"pump.part"));
    EXPECT_TRUE(Allows({elsewhere, here}, kCmdCut));
    EXPECT_FALSE(Allows({elsewhere, here}, kCmdRename, 0, 0x8)) << "one object only";
    EXPECT_TRUE(Allows({here}, kCmdRename, 0, 0x8));
    EXPECT_TRUE(Allows({file, here}, kCmdCheckOut, 0x20)) << "the item passes where the file does not";
    EXPECT_FALSE(Allows({file, file}, kCmdCheckOut, 0x20));
    for (UINT id : {kCmdHistory, kCmdViewFile, kCmdOpenInNewWindow, kCmdGetVersion, kCmdAddFilesToItem,
                    kCmdUpdateFromFile, kCmdProperties})
        EXPECT_FALSE(Allows({here, here}, id, 0xFFFFFFFF & ~0x40u, 0xFFFFFFFF)) << id;
}

TEST_F(UserPermissionsTest, ARefusedVaultRefusesEveryCommand) {
    const RefPtr<CTreeNode> item = Row(ItemRecord(7, 5, u"ITM-7"));
    ASSERT_TRUE(Allows({item}, kCmdRefresh));
    doc_->mvSetVaultFlag(node_->moViewID, false);
    for (UINT id : AllIds()) EXPECT_FALSE(Allows({item}, id, 0xFFFFFFFF, 0xFFFFFFFF)) << id;
    doc_->mvSetVaultFlag(node_->moViewID, true);
    EXPECT_TRUE(Allows({item}, kCmdRefresh));
}

TEST_F(UserPermissionsTest, AnObjectThatCannotBeReadIsRefusedWhereItsFactsCount) {
    const RefPtr<CTreeNode> unreadable = NodeOf(Item(7, 5, u"ITM-7"));
    unreadable->moCacheObj->moInner->mpoItem = Unloaded(CLSID_ItmItem);
    EXPECT_FALSE(Allows({unreadable}, kCmdCheckOut, 0x20));
    EXPECT_FALSE(Allows({unreadable}, kCmdDelete, 0, 0xFFFFFFFF));
    EXPECT_FALSE(Allows({unreadable}, kCmdRename, 0, 0x8));
    EXPECT_TRUE(Allows({unreadable}, kCmdGetLatestVersion)) << "needs only a selection";
}

TEST_F(UserPermissionsTest, TheRightsComeFromOneMenuQueryOfTheSelection) {
    const RefPtr<CTreeNode> item = Row(ItemRecord(7, 5, u"ITM-7"));
    explorer_test::ScriptedAnswer answer;
    answer.enableFlags = 0x8;
    answer.userRights = 0x9;
    answer.systemRights = {12, 1028};
    answer.transitions = {u"Approve", u"Reject"};
    manager_->Script("GetMenuInfo", answer);
    std::vector<RefPtr<CTreeNode>> nodes{item};
    RefPtr<SelectionHelper> snapshot(new SelectionHelper(&view_, nodes.begin(), nodes.end()));
    const UserPermissions permissions(doc_.get(), snapshot);
    ASSERT_EQ(manager_->Methods(), std::vector<std::string>{"GetMenuInfo"});
    EXPECT_EQ(permissions.Rights().enableFlags, 0x8u);
    EXPECT_EQ(permissions.Rights().userRights, 0x9u);
    EXPECT_EQ(permissions.Rights().transitionCount, 2u);
    EXPECT_EQ(permissions.Rights().systemRights.GetCount(), 2);
    EXPECT_TRUE(permissions.HasPermission(kCmdCheckIn)) << "by system right 1028";
    EXPECT_TRUE(permissions.HasPermission(kCmdNewItem));

    // A failing query leaves no rights; an empty snapshot asks nothing.
    manager_->calls.clear();
    explorer_test::ScriptedAnswer failure;
    failure.hr = E_ACCESSDENIED;
    failure.enableFlags = 0x2;
    manager_->Script("GetMenuInfo", failure);
    const UserPermissions failed(doc_.get(), snapshot);
    EXPECT_EQ(failed.Rights().enableFlags, 0u);
    EXPECT_FALSE(failed.HasPermission(kCmdCheckIn));
    EXPECT_TRUE(failed.HasPermission(kCmdGetLatestVersion));
    manager_->calls.clear();
    std::vector<RefPtr<CTreeNode>> none;
    const UserPermissions empty(doc_.get(),
                                RefPtr<SelectionHelper>(new SelectionHelper(&view_, none.begin(), none.end())));
    EXPECT_TRUE(manager_->calls.empty());
}

}  // namespace
