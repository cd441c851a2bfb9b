// The item commands through the dispatcher on the demo vault (check-out,
// check-in, state, get version, delete, revision, history and properties),
// the vault's questions answered by the scripted prompter: what each command
// did is read back from the vault's database and the view folder, what it
// showed from its dialog.
#include "explorer/commands/action_pane_command_link.h"
#include "explorer/commands/check_out_commands.h"
#include "explorer/commands/command_ids.h"
#include "explorer/commands/delete_revision_commands.h"
#include "explorer/commands/get_version_commands.h"
#include "explorer/commands/object_info_commands.h"

#include "explorer/support/desktop_programs.h"
#include "explorer/support/process_launcher.h"
#include "explorer/commands/item_command_handlers.h"
#include "explorer/commands/auto_command.h"

#include "explorer/data/cache.h"

#include "explorer_testing/command_windows.h"
#include "explorer_testing/demo_document.h"
#include "explorer_testing/recording_launcher.h"

#include "common/error_codes.h"

#include "castavy/dialog_script.h"
#include "com/bstr_t.h"
#include "com/bstr.h"
#include "com/variant.h"
#include "ui/dialog.h"
#include "winapi/path_mapping.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace BellquistLib;
using command_testing::CommandWindows;
using command_testing::FolderTestView;
namespace fs = std::filesystem;

namespace {

constexpr char16_t kBracket[] = u"ITM-00007.<item>";  // not checked out, with its part file
constexpr char16_t kBracketPart[] = u"P-00007.zvkprt";

constexpr CommandHandler kFamilies[] = {CommandHandler::kCheckOut,
                                        CommandHandler::kUndoCheckOut,
                                        CommandHandler::kCheckIn,
                                        CommandHandler::kChangeState,
                                        CommandHandler::kFetchSelectedTrees,
                                        CommandHandler::kGetLatestVersion,
                                        CommandHandler::kGetVersion,
                                        CommandHandler::kDelete,
                                        CommandHandler::kIncrementRevision,
                                        CommandHandler::kHistory,
                                        CommandHandler::kProperties,
                                        CommandHandler::kBrowseTo,
                                        CommandHandler::kViewFile};

// The action pane with a card preview that holds a check-in back.
class PreviewPaneView : public command_testing::PaneTestView, public ActionPaneCommandLink {
public:
    bool mbPreviewHoldsCheckIn() const override { return holds; }
    void mvForgetShownBom() override { ++forgotten; }
    bool holds = true;
    int forgotten = 0;
};

class CheckOutCommandsTest : public explorer_testing::DemoDocumentTest {
protected:
    // The item operations server increments revisions.
    CheckOutCommandsTest() : DemoDocumentTest({u"ItemOperations.dll"}) {}
    // The cases share one seeded vault, put back before each.
    static void SetUpTestSuite() { SeedOncePerSuite(); }
    static void TearDownTestSuite() { DropSuiteSeed(); }

    void SetUp() override {
        DemoDocumentTest::SetUp();
        if (HasFatalFailure()) return;
        gvInstallCheckOutCommands();
        gvInstallGetVersionCommands();
        gvInstallDeleteRevisionCommands();
        gvInstallObjectInfoCommands();
        doc_->mvSetCurrentVault(vault_.viewId);
        windows_ = std::make_unique<CommandWindows<FolderTestView>>(doc_.get());
        ASSERT_TRUE(windows_->view);
        windows_->view->vault = node_;
        bracket_ = DocumentId(kBracket);
        part_ = DocumentId(kBracketPart);
        ASSERT_NE(bracket_, 0);
        ASSERT_TRUE(OpenFolder(FolderOf(bracket_)));
        RefPtr<CCacheObj> item = Cached(ItmObjectType_Item, bracket_);
        ASSERT_TRUE(item);
        bracketRow_ = NodeOf(item);
    }
    void TearDown() override {
        for (CommandHandler family : kFamilies) gvSetItemCommandHandler(family, {});
        bracketRow_ = nullptr;
        windows_.reset();
        DemoDocumentTest::TearDown();
    }

    HRESULT Run(LONG id, const VARIANT* argument = nullptr, bool revoke = false) {
        ItmMenuContext context(id);
        if (argument) VariantCopy(&context.moArgument, argument);
        context.mbRevoke = revoke;
        return ghExecuteItemCommand(windows_->view, context);
    }
    HRESULT RunWithText(LONG id, const char16_t* text) {
        VARIANT argument;
        VariantInit(&argument);
        argument.vt = VT_BSTR;
        argument.bstrVal = SysAllocString(text);
        const HRESULT hr = Run(id, &argument);
        VariantClear(&argument);
        return hr;
    }

    LONG LatestVersion(LONG document) {
        return Number("SELECT latest_version FROM documents WHERE id = " + std::to_string(document));
    }
    bool InState(LONG document, const std::u16string& state) {
        return Number("SELECT COUNT(*) FROM documents d JOIN workflow_states s ON s.id = d.state_id WHERE d.id = " +
                          std::to_string(document) + " AND s.name = ?",
                      state) == 1;
    }
    // The local copy of a file in the vault's view folder; empty when none.
    fs::path InView(const std::u16string& name) const {
        const std::string wanted = winapi::ToUtf8(name);
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(ViewFolderOf(vault_), error))
            if (entry.is_regular_file() && entry.path().filename() == wanted) return entry.path();
        return {};
    }
    static std::string FileText(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Writes the dialog's picture beside the test program (for the docs).
    static void SaveDialogPicture(ui::PromptedDialog& dialog, const char* name) {
        auto* shown = dynamic_cast<ui::Dialog*>(&dialog);
        ASSERT_TRUE(shown && shown->Widget());
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromUtf8(name));
        EXPECT_TRUE(shown->Widget()->grab().save(path, "PNG"));
        std::cout << "dialog picture: " << path.toStdString() << std::endl;
    }

    // The cached object of a file, under whichever item it hangs; null when
    // the cache does not hold it.
    RefPtr<CCacheObj> CachedFile(LONG id) {
        for (const auto& [key, inner] : cache_->Objects())
            if (key.meObjectType == ItmObjectType_File && key.mlObjectID == id)
                return Cached(ItmObjectType_File, id, key.mlConfigID);
        return nullptr;
    }
    // The bracket's tree (its part file) in the cache, as opening its row
    // loads it; the dispatcher's refresh after it forgotten.
    void LoadBracketTree() {
        windows_->view->selected = {bracketRow_};
        ASSERT_EQ(Run(kCmdFetchSelectedTrees), S_OK);
        ASSERT_TRUE(CachedFile(part_)) << "the fetched tree holds the part file";
        windows_->frame->refreshes.clear();
    }

    // Checks the bracket out through the command; its vault question
    // confirmed.
    void CheckOutBracket() {
        windows_->view->selected = {bracketRow_};
        prompter_.AnswerMessageBox(IDOK);
        ASSERT_EQ(Run(kCmdCheckOut), S_OK);
        ASSERT_EQ(LockHolder(bracket_), aliceId_);
    }

    std::unique_ptr<CommandWindows<FolderTestView>> windows_;
    LONG bracket_ = 0;
    LONG part_ = 0;
    RefPtr<CTreeNode> bracketRow_;
};

// Check out, change the file, check in with a comment: the vault holds the
// new version with the comment, the lock is gone, and the cached part file -
// what the views show - holds the new version, read from what the get after
// the check-in returned.
TEST_F(CheckOutCommandsTest, ACheckedOutItemIsCheckedInWithItsNewVersionAndComment) {
    CheckOutBracket();
    if (HasFatalFailure()) return;
    // One item row in the folder view: the selection is refreshed, not the
    // shown folder.
    EXPECT_EQ(windows_->frame->refreshes, std::vector<bool>{false});
    LoadBracketTree();
    if (HasFatalFailure()) return;
    const RefPtr<CCacheObj> cachedPart = CachedFile(part_);
    const fs::path local = InView(kBracketPart);
    ASSERT_FALSE(local.empty());
    {
        std::ofstream out(local, std::ios::binary | std::ios::trunc);
        out << "bracket widened by 2 mm\n";
    }
    const LONG before = LatestVersion(part_);

    prompter_.DriveDialog(castavy::kDialogName, [](ui::PromptedDialog& dialog) {
        EXPECT_TRUE(dialog.SetControlText(castavy::IDC_CASTAVY_COMMENT, u"Bracket widened"));
        EXPECT_TRUE(dialog.PressButton(IDOK));
    });
    EXPECT_EQ(Run(kCmdCheckIn), S_OK);

    EXPECT_EQ(LatestVersion(part_), before + 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM document_versions WHERE document_id = " + std::to_string(part_) +
                         " AND version = " + std::to_string(before + 1) + " AND comment = ?",
                     u"Bracket widened"),
              1);
    EXPECT_EQ(LockHolder(bracket_), 0);
    EXPECT_EQ(FileText(local), "bracket widened by 2 mm\n");
    // The same cached object, brought up to date without a reload.
    EXPECT_EQ(CachedFile(part_)->moInner, cachedPart->moInner);
    LONG latest = 0;
    EXPECT_EQ(cachedPart->moInner->mpoItem->get_LatestVersion(&latest), S_OK);
    EXPECT_EQ(latest, before + 1);
    EXPECT_EQ(cachedPart->moInner->mlGetLocalVersion(), before + 1);
}

TEST_F(CheckOutCommandsTest, UndoCheckOutReleasesTheLockAndRestoresTheFile) {
    CheckOutBracket();
    if (HasFatalFailure()) return;
    const fs::path local = InView(kBracketPart);
    ASSERT_FALSE(local.empty());
    const std::string stored = FileText(local);
    {
        std::ofstream out(local, std::ios::binary | std::ios::trunc);
        out << "scribbles\n";
    }
    const LONG before = LatestVersion(part_);

    prompter_.DriveDialog(castavy::kDialogName,
                          [](ui::PromptedDialog& dialog) { EXPECT_TRUE(dialog.PressButton(IDOK)); });
    EXPECT_EQ(Run(kCmdUndoCheckOut), S_OK);

    EXPECT_EQ(LockHolder(bracket_), 0);
    EXPECT_EQ(LatestVersion(part_), before);
    EXPECT_EQ(FileText(local), stored);
}

// An item checked out by another user is refused: its lock stays that
// user's.
TEST_F(CheckOutCommandsTest, AnItemCheckedOutByAnotherUserIsRefused) {
    const LONG taken = DocumentId(vaultadmin::DemoItemName(vaultadmin::kDemoCheckedOutEvery));
    ASSERT_NE(taken, 0);
    const LONG holder = LockHolder(taken);
    ASSERT_NE(holder, 0);
    ASSERT_NE(holder, aliceId_);
    ASSERT_TRUE(OpenFolder(FolderOf(taken)));
    RefPtr<CCacheObj> item = Cached(ItmObjectType_Item, taken);
    ASSERT_TRUE(item);
    windows_->view->selected = {NodeOf(item)};

    prompter_.AnswerMessageBox(IDOK);
    prompter_.AnswerMessageBox(IDOK, [](const ui::MessageBoxQuestion& question) {
        EXPECT_EQ(question.text, u"Errors occurred while checking out the files.");
    });
    const HRESULT hr = Run(kCmdCheckOut);

    // The vault's own message told the user; the result is not shown again.
    EXPECT_EQ(hr, E_OXN_LOCK_ERRORS) << std::hex << hr;
    EXPECT_EQ(LockHolder(taken), holder);
}

// A check-out that the vault refuses in part still checked out the rest:
// the rows show it (the cached item - what they show - is checked out), and
// the refused item's stays as the vault holds it. A check-out cancelled at
// the vault's question changes nothing, and the rows show nothing changed.
TEST_F(CheckOutCommandsTest, ARefusedOrCancelledCheckOutLeavesTheRowsAsTheVaultHoldsThem) {
    const LONG taken = DocumentId(vaultadmin::DemoItemName(vaultadmin::kDemoCheckedOutEvery));
    ASSERT_NE(taken, 0);
    ASSERT_TRUE(OpenFolder(FolderOf(taken)));
    RefPtr<CCacheObj> takenItem = Cached(ItmObjectType_Item, taken);
    ASSERT_TRUE(takenItem);
    auto lockedBy = [](const RefPtr<CCacheObj>& object) {
        _bstr_t name;
        EXPECT_EQ(object->moInner->mpoItem->get_LockedBy(name.GetAddress()), S_OK);
        return com::BstrText(name.GetBSTR());
    };
    const RefPtr<CCacheObj> bracket = bracketRow_->moCacheObj;
    ASSERT_EQ(lockedBy(bracket), u"");
    const std::u16string takenBy = lockedBy(takenItem);
    ASSERT_NE(takenBy, u"");

    windows_->view->selected = {bracketRow_};
    prompter_.AnswerMessageBox(IDCANCEL);
    EXPECT_EQ(Run(kCmdCheckOut), E_OXN_CANCELLED_BY_USER);
    EXPECT_EQ(LockHolder(bracket_), 0);
    EXPECT_EQ(lockedBy(bracket), u"");

    windows_->view->selected = {bracketRow_, NodeOf(takenItem)};
    prompter_.AnswerMessageBox(IDOK);
    prompter_.AnswerMessageBox(IDOK);  // the vault's list of the refused files
    EXPECT_EQ(Run(kCmdCheckOut), E_OXN_LOCK_ERRORS);
    ASSERT_EQ(LockHolder(bracket_), aliceId_) << "the free item was checked out all the same";
    EXPECT_NE(lockedBy(bracket), u"") << "its row shows it checked out";
    EXPECT_EQ(lockedBy(takenItem), takenBy);
}

TEST_F(CheckOutCommandsTest, ChangeStateMovesTheItemAlongTheTransition) {
    const LONG item = Number(
        "SELECT d.id FROM documents d JOIN workflow_states s ON s.id = d.state_id WHERE d.doc_type = 4 AND "
        "s.name = 'Work in Progress' AND d.id NOT IN (SELECT document_id FROM locks) ORDER BY d.id");
    ASSERT_NE(item, 0);
    ASSERT_TRUE(OpenFolder(FolderOf(item)));
    RefPtr<CCacheObj> cached = Cached(ItmObjectType_Item, item);
    ASSERT_TRUE(cached);
    windows_->view->selected = {NodeOf(cached)};

    prompter_.AnswerMessageBox(IDOK);
    EXPECT_EQ(RunWithText(kCmdChangeState, u"Submit for Review"), S_OK);
    EXPECT_TRUE(InState(item, u"Under Review"));

    // The revoke moves it back.
    prompter_.AnswerMessageBox(IDOK);
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BSTR;
    argument.bstrVal = SysAllocString(u"Submit for Review");
    EXPECT_EQ(Run(kCmdChangeState, &argument, true), S_OK);
    VariantClear(&argument);
    EXPECT_TRUE(InState(item, u"Work in Progress"));
}

// A check-in while the action pane's card preview holds it back does
// nothing: no question, the item stays checked out.
TEST_F(CheckOutCommandsTest, ACheckInHeldBackByTheCardPreviewDoesNothing) {
    CheckOutBracket();
    if (HasFatalFailure()) return;
    CommandWindows<PreviewPaneView> pane(doc_.get());
    ASSERT_TRUE(pane.view);
    ASSERT_EQ(doc_->mpoGetActionPaneView(), pane.view);
    const LONG before = LatestVersion(part_);
    const std::size_t dialogs = prompter_.RunDialogs().size();

    EXPECT_EQ(Run(kCmdCheckIn), S_FALSE);

    EXPECT_EQ(prompter_.RunDialogs().size(), dialogs);
    EXPECT_EQ(LockHolder(bracket_), aliceId_);
    EXPECT_EQ(LatestVersion(part_), before);
    EXPECT_EQ(pane.view->forgotten, 0);
}

// The version picked in the submenu (stored unsigned 64-bit) is got.
TEST_F(CheckOutCommandsTest, GetVersionBringsThePickedVersion) {
    windows_->view->selected = {bracketRow_};
    VARIANT picked;
    VariantInit(&picked);
    picked.vt = VT_UI8;
    picked.ullVal = 1;

    prompter_.AnswerMessageBox(IDOK);
    EXPECT_EQ(Run(kCmdGetVersion, &picked), S_OK);

    const fs::path local = InView(kBracketPart);
    ASSERT_FALSE(local.empty());
    EXPECT_EQ(FileText(local).rfind("demo file P-00007.zvkprt version ", 0), 0u) << FileText(local);
    EXPECT_EQ(LockHolder(bracket_), 0);
}

// Get Latest Version brings the item's part file into the view folder, and
// the cached part - what the views show - takes the version now on disk
// from what the get returned, without a reload.
TEST_F(CheckOutCommandsTest, GetLatestVersionBringsTheItemsFilesIntoTheViewFolder) {
    ASSERT_TRUE(InView(kBracketPart).empty()) << "nothing got yet";
    LoadBracketTree();
    if (HasFatalFailure()) return;
    const RefPtr<CCacheObj> cachedPart = CachedFile(part_);
    EXPECT_LT(cachedPart->moInner->mlGetLocalVersion(), 1) << "no local copy yet";
    windows_->view->selected = {bracketRow_};

    prompter_.AnswerMessageBox(IDOK, [](const ui::MessageBoxQuestion& question) {
        EXPECT_NE(question.text.find(u"P-00007.zvkprt"), std::u16string::npos) << "the vault names what it gets";
    });
    EXPECT_EQ(Run(kCmdGetLatestVersion), S_OK);

    const fs::path local = InView(kBracketPart);
    ASSERT_FALSE(local.empty());
    EXPECT_FALSE(FileText(local).empty());
    EXPECT_EQ(LockHolder(bracket_), 0);
    EXPECT_EQ(CachedFile(part_)->moInner, cachedPart->moInner);
    EXPECT_EQ(cachedPart->moInner->mlGetLocalVersion(), LatestVersion(part_));
    EXPECT_TRUE(windows_->frame->refreshes.empty()) << "the document refreshed what came back";
}

// Selections and arguments that leave nothing for the vault: the result,
// and no vault question, lock, state or file.
TEST_F(CheckOutCommandsTest, SelectionsAndArgumentsThatLeaveNothingToDoCallNothing) {
    // The bracket's tree brings its part file into the cache.
    windows_->view->selected = {bracketRow_};
    ASSERT_EQ(Run(kCmdFetchSelectedTrees), S_OK);
    RefPtr<CCacheObj> part;
    for (const auto& [key, inner] : cache_->Objects())
        if (key.meObjectType == ItmObjectType_File && key.mlObjectID == part_)
            part = Cached(ItmObjectType_File, part_, key.mlConfigID);
    ASSERT_TRUE(part) << "the fetched tree holds the part file";
    const RefPtr<CTreeNode> partRow = NodeOf(part);
    // A row whose object never came from the item server.
    const RefPtr<CTreeNode> noItem = NodeOf(RefPtr<CCacheObj>(
        new CCacheObj(RefPtr<CCacheObjInner>(new CCacheObjInner(cache_, ItmObjectType_Item, 999999, nullptr, u"x")))));

    auto version = [](VARTYPE type, ULONGLONG value) {
        VARIANT argument;
        VariantInit(&argument);
        argument.vt = type;
        if (type == VT_UI8) argument.ullVal = value;
        if (type == VT_I4) argument.lVal = static_cast<LONG>(value);
        return argument;
    };
    const VARIANT empty = version(VT_EMPTY, 0), minusOne = version(VT_I4, static_cast<ULONGLONG>(-1)),
                  tooLarge = version(VT_UI8, 1ull << 32);
    struct Case {
        const char* what;
        std::vector<RefPtr<CTreeNode>> selection;
        LONG id;
        const VARIANT* argument;
        HRESULT result;
        std::vector<bool> refreshes;
    };
    const Case kCases[] = {
        // The dispatcher still refreshes after a check-out that had nothing
        // to take.
        {"check out of a file row", {partRow}, kCmdCheckOut, nullptr, S_OK, {false}},
        {"check out of nothing", {}, kCmdCheckOut, nullptr, S_OK, {false}},
        {"undo check out of nothing", {}, kCmdUndoCheckOut, nullptr, S_OK, {false}},
        {"check in of nothing", {}, kCmdCheckIn, nullptr, S_FALSE, {}},
        {"check in of a file row", {partRow}, kCmdCheckIn, nullptr, S_FALSE, {}},
        {"change state without a transition", {bracketRow_}, kCmdChangeState, &empty, S_OK, {}},
        {"get latest of a file row", {partRow}, kCmdGetLatestVersion, nullptr, S_OK, {}},
        {"get version of two rows", {bracketRow_, partRow}, kCmdGetVersion, &tooLarge, S_OK, {}},
        {"get version without a version", {bracketRow_}, kCmdGetVersion, &empty, S_OK, {}},
        {"get version of a heading", {bracketRow_}, kCmdGetVersion, &minusOne, S_OK, {}},
        {"get version beyond the item server's range", {bracketRow_}, kCmdGetVersion, &tooLarge, S_OK, {}},
    };
    const LONG locks = Number("SELECT COUNT(*) FROM locks");
    const LONG versions = Number("SELECT COUNT(*) FROM document_versions");
    const LONG state = Number("SELECT state_id FROM documents WHERE id = " + std::to_string(bracket_));
    for (const Case& item : kCases) {
        windows_->view->selected = item.selection;
        windows_->frame->refreshes.clear();
        const std::size_t asked = prompter_.AskedMessageBoxes().size() + prompter_.RunDialogs().size();

        EXPECT_EQ(Run(item.id, item.argument), item.result) << item.what;

        EXPECT_EQ(prompter_.AskedMessageBoxes().size() + prompter_.RunDialogs().size(), asked) << item.what;
        EXPECT_EQ(windows_->frame->refreshes, item.refreshes) << item.what;
        EXPECT_EQ(Number("SELECT COUNT(*) FROM locks"), locks) << item.what;
        EXPECT_EQ(Number("SELECT COUNT(*) FROM document_versions"), versions) << item.what;
        EXPECT_EQ(Number("SELECT state_id FROM documents WHERE id = " + std::to_string(bracket_)), state) << item.what;
        EXPECT_TRUE(InView(kBracketPart).empty()) << item.what;
    }

    // A row without an item object fails the array before anything is
    // called; the failure is shown once.
    for (LONG id : {kCmdCheckOut, kCmdCheckIn, kCmdUndoCheckOut, kCmdFetchSelectedTrees}) {
        windows_->view->selected = {bracketRow_, noItem};
        prompter_.AnswerMessageBox(IDOK);
        EXPECT_EQ(Run(id), E_OXN_NULL_VALUE) << id;
        EXPECT_EQ(Number("SELECT COUNT(*) FROM locks"), locks) << id;
    }
    windows_->view->selected = {noItem};
    prompter_.AnswerMessageBox(IDOK);
    VARIANT transition;
    VariantInit(&transition);
    transition.vt = VT_BSTR;
    transition.bstrVal = SysAllocString(u"Submit for Review");
    EXPECT_EQ(Run(kCmdChangeState, &transition), E_OXN_NULL_VALUE);
    VariantClear(&transition);
    EXPECT_EQ(Number("SELECT state_id FROM documents WHERE id = " + std::to_string(bracket_)), state);
}

// Delete asks the vault's question: cancelled, nothing changes and nothing
// is refreshed or shown; confirmed, the item leaves the vault's view and the
// selection is refreshed. Shift+Delete destroys another one for good.
TEST_F(CheckOutCommandsTest, DeleteAndDestroyRemoveTheItemFromTheVault) {
    windows_->view->selected = {bracketRow_};
    prompter_.AnswerMessageBox(
        IDCANCEL, [](const ui::MessageBoxQuestion& question) { EXPECT_EQ(question.text, u"Delete 1 file?"); });
    EXPECT_EQ(Run(kCmdDelete), E_OXN_CANCELLED_BY_USER);
    EXPECT_EQ(Number("SELECT deleted FROM documents WHERE id = " + std::to_string(bracket_)), 0);
    EXPECT_TRUE(windows_->frame->refreshes.empty());

    prompter_.AnswerMessageBox(IDOK);
    EXPECT_EQ(Run(kCmdDelete), S_OK);
    EXPECT_EQ(Number("SELECT deleted FROM documents WHERE id = " + std::to_string(bracket_)), 1);
    EXPECT_EQ(windows_->frame->refreshes, std::vector<bool>{true});

    const LONG other = Number(
        "SELECT id FROM documents WHERE doc_type = 4 AND deleted = 0 AND id NOT IN (SELECT document_id FROM locks) "
        "ORDER BY id");
    ASSERT_NE(other, 0);
    ASSERT_TRUE(OpenFolder(FolderOf(other)));
    RefPtr<CCacheObj> cached = Cached(ItmObjectType_Item, other);
    ASSERT_TRUE(cached);
    windows_->view->selected = {NodeOf(cached)};
    prompter_.AnswerMessageBox(IDOK, [](const ui::MessageBoxQuestion& question) {
        EXPECT_EQ(question.text.rfind(u"Destroy 1 file?", 0), 0u) << winapi::ToUtf8(question.text);
    });
    EXPECT_EQ(Run(kCmdDestroy), S_OK);
    EXPECT_EQ(
        Number("SELECT COUNT(*) FROM deleted_objects WHERE destroyed = 1 AND object_id = " + std::to_string(other)), 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM documents WHERE deleted = 0 AND id = " + std::to_string(other)), 0);
}

TEST_F(CheckOutCommandsTest, IncrementRevisionGivesTheItemItsNextRevision) {
    const auto revision = [&] {
        auto database = vaultadmin::OpenRegisteredVault(kVault);
        std::unique_ptr<vaultdb::Statement> row;
        EXPECT_EQ(database->Prepare("SELECT revision FROM items WHERE document_id = ?", row), S_OK);
        row->BindInt32(1, bracket_);
        return row->Step() == S_OK ? row->ColumnText(0) : std::u16string();
    };
    ASSERT_EQ(revision(), u"B");
    windows_->view->selected = {bracketRow_};

    // Answered No, the item keeps its revision.
    prompter_.AnswerMessageBox(IDNO);
    const HRESULT declined = Run(kCmdIncrementRevision);
    EXPECT_TRUE(declined == S_OK || declined == E_OXN_CANCELLED_BY_USER) << std::hex << declined;
    EXPECT_EQ(revision(), u"B");
    windows_->frame->refreshes.clear();

    prompter_.AnswerMessageBox(IDYES, [](const ui::MessageBoxQuestion& question) {
        EXPECT_NE(question.text.find(u"ITM-00007.<item>: B -> C"), std::u16string::npos)
            << winapi::ToUtf8(question.text);
    });
    EXPECT_EQ(Run(kCmdIncrementRevision), S_OK);

    EXPECT_EQ(revision(), u"C");
    EXPECT_EQ(windows_->frame->refreshes, std::vector<bool>{false});
    EXPECT_EQ(LockHolder(bracket_), 0);
}

// The history of an item after a check-out and a check-in with a comment:
// the vault's rows, newest first; the connection's references are as they
// were. The dialog's picture is written beside the test program.
TEST_F(CheckOutCommandsTest, HistoryShowsTheVaultsRowsOfTheItem) {
    CheckOutBracket();
    if (HasFatalFailure()) return;
    prompter_.DriveDialog(castavy::kDialogName, [](ui::PromptedDialog& dialog) {
        EXPECT_TRUE(dialog.SetControlText(castavy::IDC_CASTAVY_COMMENT, u"Bracket widened"));
        EXPECT_TRUE(dialog.PressButton(IDOK));
    });
    ASSERT_EQ(Run(kCmdCheckIn), S_OK);
    SpMgr* connection = node_->mpoGetSpMgr();
    ASSERT_NE(connection, nullptr);
    const auto references = [connection] {
        connection->AddRef();
        return connection->Release();
    };
    const ULONG before = references();
    std::u16string heading, count;
    prompter_.DriveDialog("ItemHistory", [&](ui::PromptedDialog& dialog) {
        heading = dialog.ControlText(1101);
        count = dialog.ControlText(1103);
        SaveDialogPicture(dialog, "item_history.png");
        EXPECT_TRUE(dialog.PressButton(IDCANCEL));
    });

    EXPECT_EQ(Run(kCmdHistory), S_OK);

    EXPECT_NE(heading.find(kBracket), std::u16string::npos) << winapi::ToUtf8(heading);
    const LONG rows = Number("SELECT COUNT(*) FROM history WHERE object_type IN (4, 6, 7, 8) AND object_id = " +
                             std::to_string(bracket_));
    EXPECT_GE(rows, 3) << "added, checked out, checked in";
    EXPECT_EQ(count, winapi::ToUtf16(std::to_string(rows)) + u" entries");
    EXPECT_EQ(references(), before);
}

// The properties page of an item folder names the folder itself with item
// id 0; of an item, its folder and its own id.
TEST_F(CheckOutCommandsTest, PropertiesShowTheFolderOrItemWithTheirIds) {
    const LONG folder = FolderOf(bracket_);
    RefPtr<CCacheObj> folderRow = Cached(ItmObjectType_ItemFolder, folder);
    ASSERT_TRUE(folderRow);
    struct Seen {
        std::u16string name, type, folderId, itemId, vaultPath;
    };
    const auto drive = [this](Seen& seen) {
        prompter_.DriveDialog("ObjectProperties", [&seen](ui::PromptedDialog& dialog) {
            seen = {dialog.ControlText(1201), dialog.ControlText(1202), dialog.ControlText(1209),
                    dialog.ControlText(1210), dialog.ControlText(1203)};
            if (seen.type == u"Item") SaveDialogPicture(dialog, "object_properties.png");
            EXPECT_TRUE(dialog.PressButton(IDOK));
        });
    };

    Seen ofFolder, ofItem;
    windows_->view->selected = {NodeOf(folderRow)};
    drive(ofFolder);
    EXPECT_EQ(Run(kCmdProperties), S_OK);
    windows_->view->selected = {bracketRow_};
    drive(ofItem);
    EXPECT_EQ(Run(kCmdProperties), S_OK);

    EXPECT_EQ(ofFolder.type, u"Item folder");
    EXPECT_EQ(ofFolder.folderId, winapi::ToUtf16(std::to_string(folder)));
    EXPECT_EQ(ofFolder.itemId, u"0");
    EXPECT_EQ(ofItem.name, kBracket);
    EXPECT_EQ(ofItem.type, u"Item");
    EXPECT_EQ(ofItem.folderId, winapi::ToUtf16(std::to_string(folder)));
    EXPECT_EQ(ofItem.itemId, winapi::ToUtf16(std::to_string(bracket_)));
    EXPECT_EQ(ofItem.vaultPath, ofFolder.vaultPath + kBracket);
}

// Browse To and View File on an item of the demo vault: its local path in
// the view folder, as the file manager and the default application get it.
TEST_F(CheckOutCommandsTest, BrowseToAndViewFileStartTheDesktopsProgramsOnTheLocalPath) {
    explorer_testing::RecordingLauncher launcher;
    ScopedProcessLauncher installed(launcher);
    windows_->view->selected = {bracketRow_};
    _bstr_t path;
    ASSERT_EQ(bracketRow_->moCacheObj->moInner->mpoItem->get_Path(path.GetAddress()), S_OK);
    const std::string local = winapi::ToPosixPath(com::BstrText(path.GetBSTR()));
    ASSERT_EQ(local.rfind(winapi::ToPosixPath(node_->moRootPath), 0), 0u) << local << " lies in the view folder";

    EXPECT_EQ(Run(kCmdBrowseTo), S_OK);
    EXPECT_EQ(Run(kCmdViewFile), S_OK);

    ASSERT_EQ(launcher.asked.size(), 1u);
    EXPECT_EQ(launcher.asked[0].back(), u"''");
    EXPECT_EQ(launcher.asked[0][launcher.asked[0].size() - 2], u"['" + goFileAddress(local) + u"']");
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0], (std::vector<std::u16string>{u"xdg-open", winapi::ToUtf16(local)}));
}

}  // namespace
