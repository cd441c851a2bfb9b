// The command rules on the demo vault with the item server's real menu
// information, for an administrator and for a user without the right to
// check in what others checked out: one table of object x user -> the
// commands enabled; and a drop the view cannot take refused with its
// message.
#include "explorer/interaction/user_permissions.h"

#include "explorer/commands/command_ids.h"
#include "explorer/document/drop_path_checks.h"

#include "explorer/data/item_data_loading.h"

#include "explorer_testing/demo_document.h"
#include "explorer_testing/scripted_view.h"

#include "explorer/support/show_hresult_error.h"

#include "common/error_catalogue.h"
#include "common/error_codes.h"

#include "winapi/guid_text.h"

#include <map>
#include <set>

using namespace BellquistLib;

namespace {

constexpr char16_t kFreeItem[] = u"ITM-00007.<item>";       // not checked out
constexpr char16_t kDesignersItem[] = u"ITM-00025.<item>";  // checked out by the designer

// The commands the table looks at, in its column order.
const UINT kColumns[] = {kCmdCheckOut, kCmdCheckIn,        kCmdUndoCheckOut, kCmdRename,     kCmdDelete,
                         kCmdNewItem,  kCmdAddFilesToItem, kCmdViewFile,     kCmdGetVersion, kCmdCut};

struct Login {
    const char16_t* user;
    const char16_t* password;
};

class UserPermissionsSessionTest : public explorer_testing::DemoDocumentTest,
                                   public ::testing::WithParamInterface<Login> {
protected:
    UserPermissionsSessionTest() {
        user_ = GetParam().user;
        password_ = GetParam().password;
    }
    // The cases share one seeded vault, put back before each.
    static void SetUpTestSuite() { SeedOncePerSuite(); }
    static void TearDownTestSuite() { DropSuiteSeed(); }
    void SetUp() override {
        DemoDocumentTest::SetUp();
        if (HasFatalFailure()) return;
        doc_->mvSetCurrentVault(vault_.viewId);
        view_.vault = node_;
    }
    void TearDown() override {
        view_ = explorer_test::ScriptedView();
        DemoDocumentTest::TearDown();
    }

    // The cached node of an item of the demo content, its folder
    // opened through the document.
    RefPtr<CTreeNode> Node(LONG type, const std::u16string& name) {
        const LONG id = DocumentId(name);
        EXPECT_NE(id, 0) << winapi::ToUtf8(name);
        if (!OpenFolder(FolderOf(id))) return {};
        const RefPtr<CCacheObj> cached = Cached(type, id);
        EXPECT_TRUE(cached) << winapi::ToUtf8(name);
        return cached ? NodeOf(cached) : RefPtr<CTreeNode>();
    }
    // The cached node of the first file linked to `item`, its tree loaded
    // into the cache.
    RefPtr<CTreeNode> FirstFileOf(const RefPtr<CTreeNode>& item) {
        std::vector<RefPtr<CCacheObj>> linked;
        EXPECT_EQ(ExpandCacheObject(node_, item, cache_, linked), S_OK);
        for (const RefPtr<CCacheObj>& object : linked)
            if (object->moInner->meType == ItmObjectType_File) return NodeOf(object);
        ADD_FAILURE() << "no file linked";
        return {};
    }
    // The columns' commands enabled on `node`, as a row of the table.
    std::string Enabled(const RefPtr<CTreeNode>& node) {
        std::vector<RefPtr<CTreeNode>> nodes{node};
        const UserPermissions permissions(
            doc_.get(), RefPtr<SelectionHelper>(new SelectionHelper(&view_, nodes.begin(), nodes.end())));
        std::string row;
        for (UINT id : kColumns) row += permissions.HasPermission(id) ? 'x' : '.';
        return row;
    }

    explorer_test::ScriptedView view_;
};

TEST_P(UserPermissionsSessionTest, TheMenuInformationEnablesTheCommandsOfEachObject) {
    const bool administrator = std::u16string(GetParam().user) == u"Admin";
    const RefPtr<CTreeNode> freeItem = Node(ItmObjectType_Item, kFreeItem);
    const RefPtr<CTreeNode> designersItem = Node(ItmObjectType_Item, kDesignersItem);
    const RefPtr<CTreeNode> part = FirstFileOf(freeItem);
    const RefPtr<CTreeNode> folder = NodeOf(Cached(ItmObjectType_ItemFolder, FolderOf(DocumentId(kFreeItem))));
    ASSERT_TRUE(freeItem && designersItem && part && folder);

    // Columns: check out, check in, undo check-out, rename, delete, new item,
    // add files, view file, get version, cut.
    std::map<std::string, std::string> expected = {
        {"free item", "x..xxxx.xx"},
        // Only a user who may check in for others checks it in or undoes it.
        {"designer's item", administrator ? ".xx.xx..xx" : "....xx..xx"},
        {"part file", "...x...xxx"},
        {"item folder", "xxxxxx...x"},
    };
    std::map<std::string, std::string> enabled = {
        {"free item", Enabled(freeItem)},
        {"designer's item", Enabled(designersItem)},
        {"part file", Enabled(part)},
        {"item folder", Enabled(folder)},
    };
    EXPECT_EQ(enabled, expected);

    // Checked out here, the item is this view's to check in and to add files
    // to (and no more to check out).
    const std::string lockedHere =
        "INSERT INTO locks (document_id, user_id, view_guid, computer, locked_path) "
        "SELECT " +
        std::to_string(DocumentId(kFreeItem)) + ", id, '" + winapi::ToUtf8(winapi::GuidToString(vault_.viewId)) +
        "', 'PC', '/view' FROM users WHERE name = ? RETURNING document_id";
    ASSERT_NE(Number(lockedHere, GetParam().user), 0);
    EXPECT_EQ(Enabled(freeItem), ".xxxxxx.xx");
}

TEST_P(UserPermissionsSessionTest, ADropTheViewCannotTakeIsRefusedWithItsMessage) {
    const RefPtr<CTreeNode> freeItem = Node(ItmObjectType_Item, kFreeItem);
    ASSERT_TRUE(freeItem);
    const std::vector<std::u16string> outside{u"/elsewhere/notes.txt"};
    const HRESULT refused = CanDropPathsOnNode(doc_.get(), outside, freeItem, -1);
    ASSERT_EQ(refused, E_ITEM_INVALID_TARGET);
    prompter_.AnswerMessageBox(IDOK, [](const ui::MessageBoxQuestion& question) {
        EXPECT_EQ(question.text, ErrorText(E_ITEM_INVALID_TARGET));
    });
    ShowHResultError(refused);
}

INSTANTIATE_TEST_SUITE_P(Users, UserPermissionsSessionTest,
                         ::testing::Values(Login{u"Admin", u"admin"}, Login{u"Reviewer", u"reviewer"}),
                         [](const ::testing::TestParamInfo<Login>& info) { return winapi::ToUtf8(info.param.user); });

}  // namespace
