// Pasting and dropping the payload on the demo vault, through the dispatcher
// with the automatic steps, as the views run Paste and a drop: items cut or
// copied move into a folder, files dropped from a file manager become links
// of an item, and every refusal keeps the payload for a paste elsewhere.
// What changed is read back from the vault's database and the item cache
// file.
#include "explorer/interaction/paste_container_commands.h"
#include "explorer/interaction/user_permissions.h"

#include "explorer/interaction/application_payload.h"
#include "explorer/interaction/master_view_link.h"
#include "explorer/interaction/paste_link_commands.h"

#include "explorer/commands/auto_command.h"
#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"

#include "explorer/document/drop_path_checks.h"
#include "explorer/document/report_record.h"

#include "explorer/data/item_helpers.h"

#include "com/ccom_ptr.h"
#include "com/owned_safearray.h"
#include "com_testing/register_server.h"

#include "explorer_testing/command_windows.h"
#include "explorer_testing/demo_document.h"
#include "explorer_testing/scripted_view.h"
#include "explorer_testing/item_cache_file_reader.h"
#include "explorer_testing/payload_application.h"

#include "castavy/dialog_script.h"
#include "common/error_codes.h"
#include "common/record_array.h"
#include "vaultadmin/demo_seeding.h"

#include "winapi/path_mapping.h"
#include "winapi/text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace BellquistLib;
using command_testing::CommandWindows;
using command_testing::FolderTestView;
using explorer_testing::ItemCacheFileReader;
using explorer_testing::PayloadApplication;

namespace {

constexpr char16_t kMovedItem[] = u"ITM-00012.<item>";
constexpr char16_t kCopiedItem[] = u"ITM-00013.<item>";
constexpr char16_t kTargetItem[] = u"ITM-00007.<item>";
constexpr char16_t kDroppedFile[] = u"GB-1200 Shaft.zvkprt";

// The item-folder view as a paste meets it: the dispatcher's view, and the
// rows it finds for paths (the rows a test gives it; every walk recorded).
class PasteView : public FolderTestView, public MasterViewLink {
public:
    CXTPReportControl* mpoGetReportControl() const override { return control; }
    CHalvaranDoc* mpoGetDocument() const override { return DYNAMIC_DOWNCAST(CHalvaranDoc, GetDocument()); }
    HWND mhGetWindow() const override { return m_hWnd; }
    bool mbIsActionPane() const override { return false; }
    RefPtr<CTreeNode> mpoGetShownNode() const override { return {}; }
    HRESULT mhSelectPath(const CString& path, CReportRecord** record, UINT mode) override {
        walks.emplace_back(path.GetString(), mode);
        const auto row = rows.find(path.GetString());
        *record = row != rows.end() ? row->second : nullptr;
        return *record ? S_OK : E_OXN_FILE_NOT_FOUND;
    }

    std::map<std::u16string, CReportRecord*> rows;  // Not owned.
    std::vector<std::pair<std::u16string, UINT>> walks;
};

class PasteContainerSessionTest : public explorer_testing::DemoDocumentTest {
protected:
    // The cases share one seeded vault, put back before each.
    static void SetUpTestSuite() { SeedOncePerSuite(); }
    static void TearDownTestSuite() { DropSuiteSeed(); }
    // The application keeps the clipboard's payload; the document is attached
    // to the vault in the base's set-up.
    std::unique_ptr<explorer_testing::FakeApplication> MakeApplication() override {
        return std::make_unique<explorer_testing::PayloadApplication>();
    }

    void SetUp() override {
        DemoDocumentTest::SetUp();
        if (HasFatalFailure()) return;
        // The item generation server asks which dropped files to link.
        for (const char16_t* server : {u"Hastrel.dll", u"Coravent.dll"})
            ASSERT_EQ(com_testing::RegisterServerLibrary(server), S_OK);
        doc_->mvSetCurrentVault(vault_.viewId);
        windows_ = std::make_unique<CommandWindows<PasteView>>(doc_.get());
        ASSERT_TRUE(windows_->view);
        windows_->view->vault = node_;
        installed_ = std::make_unique<Installed>();
    }
    void TearDown() override {
        gvSetClipboardContainer(nullptr);
        installed_.reset();
        for (CReportRecord* record : records_) record->InternalRelease();
        windows_.reset();
        DemoDocumentTest::TearDown();
    }

    PasteView& View() { return *windows_->view; }
    RefPtr<CTreeNode> ItemNode(const std::u16string& name) {
        const LONG id = DocumentId(name);
        if (!OpenFolder(FolderOf(id))) return {};
        const RefPtr<CCacheObj> cached = Cached(ItmObjectType_Item, id);
        EXPECT_TRUE(cached) << winapi::ToUtf8(name);
        return cached ? NodeOf(cached) : RefPtr<CTreeNode>();
    }
    LONG FolderId(const std::u16string& vaultPath) {
        return Number("SELECT id FROM folders WHERE vault_path = ?", vaultPath);
    }
    // The row's record, as the view shows it.
    CReportRecord* RecordOf(const RefPtr<CTreeNode>& node) {
        records_.push_back(new CReportRecord(node, doc_.get()));
        records_.back()->mvBecomeNodesRecord();
        return records_.back();
    }
    // A payload as a view publishes it: the rows' nodes or a file
    // manager's paths, to land on `target` in the item-folder view.
    RefPtr<CDragDropContainer> Publish(LONG operation, std::vector<RefPtr<CTreeNode>> nodes, CReportRecord* target) {
        RefPtr<CDragDropContainer> payload(
            new CDragDropContainer(static_cast<CXTPReportSelectedRows*>(nullptr), operation, nullptr));
        payload->moNodes = std::move(nodes);
        payload->mlKindFlags = kKindFlagsNotComputed;
        payload->mvFillPathsFromNodes(&View());
        payload->mpoTargetRecord = target;
        payload->mpoTargetView = &View();
        payload->mlTargetViewKind = 1;
        gvSetClipboardContainer(payload);
        return payload;
    }
    RefPtr<CDragDropContainer> PublishPaths(std::vector<std::u16string> paths, CReportRecord* target) {
        RefPtr<CDragDropContainer> payload(new CDragDropContainer(std::move(paths), kPayloadFiles, target, &View()));
        gvSetClipboardContainer(payload);
        return payload;
    }
    HRESULT Paste(UINT id = kCmdPaste) {
        ItmMenuContext context(static_cast<LONG>(id));
        return ghExecuteItemCommand(windows_->view, context);
    }
    LONG FolderOfItem(const std::u16string& name) { return FolderOf(DocumentId(name)); }
    // The ids of what the item's link manager links.
    std::set<LONG> LinksOf(const RefPtr<CTreeNode>& item) {
        std::set<LONG> ids;
        CComPtr<IItmLinkManager> manager;
        EXPECT_EQ(item->moCacheObj->moInner->mpoItem->get_LinkManager(&manager), S_OK);
        SAFEARRAY* raw = nullptr;
        EXPECT_EQ(manager->GetLinks(LinkType_All, &raw), S_OK);
        const com::OwnedSafeArray links(raw);
        RecordArray<ItmLink> records(links.get());
        for (LONG i = 0; i < records.mlGetCount(); ++i) ids.insert(records.mpoBegin()[i].mlObjectID);
        return ids;
    }
    // A gearbox document's file as a get leaves it in the view folder; its
    // local path as a file manager hands it over.
    std::u16string GearboxFile(const std::u16string& name) {
        std::u16string relative = std::u16string(vaultadmin::kDemoGearboxFolder).substr(1) + name;
        for (char16_t& c : relative)
            if (c == u'\\') c = u'/';
        const std::filesystem::path file =
            std::filesystem::path(winapi::ToPosixPath(node_->moRootPath)) / winapi::ToUtf8(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "gearbox file\n";
        return winapi::FromPosixPath(file.string());
    }

    struct Installed {
        ScopedItemCommandHandler checkOut{CommandHandler::kAutoCheckOut, &ghAutoCheckOutParents};
        ScopedItemCommandHandler preload{CommandHandler::kPreloadTrees, &ghPreloadTrees};
        ScopedItemCommandHandler paste{CommandHandler::kPaste,
                                       [](CCommandManager& command, bool&) { return ghPasteContainer(command); }};
    };
    std::unique_ptr<Installed> installed_;
    std::unique_ptr<CommandWindows<PasteView>> windows_;
    std::vector<CReportRecord*> records_;
};

TEST_F(PasteContainerSessionTest, ACutItemPastedIntoAnotherFolderMovesThereAndThePayloadIsUsedUp) {
    const RefPtr<CTreeNode> item = ItemNode(kMovedItem);
    const LONG from = FolderOfItem(kMovedItem);
    const LONG to = FolderId(u"\\<items>\\Purchased\\");
    ASSERT_TRUE(item && to != 0 && from != to);
    const RefPtr<CTreeNode> target = OpenFolder(to);
    ASSERT_TRUE(target);
    Publish(kPayloadCut, {item}, RecordOf(target));

    EXPECT_EQ(Paste(), S_OK);

    EXPECT_EQ(FolderOfItem(kMovedItem), to);
    EXPECT_FALSE(GetClipboardContainer()) << "a cut is pasted once";
    // The frame refreshed the folder the item left and the one it entered.
    ASSERT_FALSE(windows_->frame->refreshedObjects.empty());
    std::vector<LONG> refreshed;
    for (const RefPtr<CCacheObj>& object : windows_->frame->refreshedObjects.back())
        refreshed.push_back(object->moInner->mlID);
    EXPECT_EQ(refreshed, (std::vector<LONG>{from, to}));
}

// The rights rules offer the paste of a cut item into a folder (a folder
// has no versions of its own to be up to date with), and onto an item only
// while the item is checked out here or at its latest version here.
TEST_F(PasteContainerSessionTest, TheRulesOfferThePasteIntoAFolderAndOntoAnItemOnlyWhenItIsHere) {
    const RefPtr<CTreeNode> item = ItemNode(kMovedItem);
    const RefPtr<CTreeNode> onto = ItemNode(kTargetItem);
    const RefPtr<CTreeNode> folder = OpenFolder(FolderId(u"\\<items>\\Purchased\\"));
    ASSERT_TRUE(item && onto && folder);
    // Shown as rows, as the views show what the user selects.
    RecordOf(item);
    RecordOf(onto);
    RecordOf(folder);
    Publish(kPayloadCut, {item}, nullptr)->mvComputeKindFlags();
    explorer_test::ScriptedView view;
    view.vault = node_;
    auto pasteAllowed = [&](const RefPtr<CTreeNode>& target) {
        std::vector<RefPtr<CTreeNode>> nodes{target};
        const UserPermissions permissions(
            doc_.get(), RefPtr<SelectionHelper>(new SelectionHelper(&view, nodes.begin(), nodes.end())));
        return permissions.HasPermission(kCmdPaste);
    };
    EXPECT_TRUE(pasteAllowed(folder));
    EXPECT_FALSE(pasteAllowed(onto)) << "its latest version is not here";
}

// Files a program put on the clipboard are read at the paste, not before:
// until then the rules offer the paste by the target's kind, knowing only
// that a file list is there.
TEST_F(PasteContainerSessionTest, FilesOnTheClipboardOfferThePasteBeforeTheyAreRead) {
    const RefPtr<CTreeNode> folder = OpenFolder(FolderId(u"\\<items>\\Purchased\\"));
    ASSERT_TRUE(folder);
    RecordOf(folder);
    explorer_test::ScriptedView view;
    view.vault = node_;
    auto pasteAllowed = [&](const RefPtr<CTreeNode>& target) {
        std::vector<RefPtr<CTreeNode>> nodes{target};
        const UserPermissions permissions(
            doc_.get(), RefPtr<SelectionHelper>(new SelectionHelper(&view, nodes.begin(), nodes.end())));
        return permissions.HasPermission(kCmdPaste);
    };
    ASSERT_FALSE(GetClipboardContainer());
    EXPECT_FALSE(pasteAllowed(folder)) << "nothing to paste";

    auto* files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/copied/part-1.zvkprt"))});
    QGuiApplication::clipboard()->setMimeData(files);
    EXPECT_TRUE(pasteAllowed(folder));
    EXPECT_FALSE(GetClipboardContainer()) << "the list is not read for the rules";

    QGuiApplication::clipboard()->setText(QStringLiteral("/tmp/copied/part-1.zvkprt"));
    EXPECT_FALSE(pasteAllowed(folder)) << "text is no file list";
    QGuiApplication::clipboard()->clear();
}

TEST_F(PasteContainerSessionTest, ACopiedItemIsPastedIntoTwoFoldersInTurnAndThePayloadStays) {
    const RefPtr<CTreeNode> item = ItemNode(kCopiedItem);
    const LONG first = FolderId(u"\\<items>\\Purchased\\");
    const LONG second = FolderId(u"\\<items>\\Documentation\\");
    const RefPtr<CTreeNode> firstFolder = OpenFolder(first), secondFolder = OpenFolder(second);
    ASSERT_TRUE(item && firstFolder && secondFolder);
    const RefPtr<CDragDropContainer> payload = Publish(kPayloadCopy, {item}, RecordOf(firstFolder));

    EXPECT_EQ(Paste(), S_OK);
    EXPECT_EQ(FolderOfItem(kCopiedItem), first);
    EXPECT_EQ(GetClipboardContainer(), payload);
    EXPECT_EQ(payload->mlOperation, kPayloadCopy) << "the paste mark is no operation";
    EXPECT_EQ(payload->mlPasteMark, kPasteMarkPasting);

    payload->mpoTargetRecord = RecordOf(secondFolder);
    payload->mvFillPathsFromNodes(&View());
    EXPECT_EQ(Paste(kCmdEditPaste), S_OK);
    EXPECT_EQ(FolderOfItem(kCopiedItem), second);
    EXPECT_EQ(GetClipboardContainer(), payload);
}

// Copy and Paste of an item on an item the explorer only listed: the target
// is checked out, the copy becomes its new link in the item cache, and the
// copy stays for another paste.
TEST_F(PasteContainerSessionTest, ACopiedItemPastedOnAListedItemBecomesItsLink) {
    const RefPtr<CTreeNode> target = ItemNode(kTargetItem), copied = ItemNode(kCopiedItem);
    ASSERT_TRUE(target && copied);
    const LONG folder = FolderOfItem(kCopiedItem);
    const RefPtr<CDragDropContainer> payload = Publish(kPayloadCopy, {copied}, RecordOf(target));

    EXPECT_EQ(Paste(), S_OK);

    EXPECT_EQ(LockHolder(DocumentId(kTargetItem)), aliceId_);
    const auto children = ItemCacheFileReader(vault_.vaultId, kVault).ChildrenOf(kTargetItem);
    ASSERT_EQ(children.hr, S_OK);
    ASSERT_EQ(children.children.size(), 1u);
    EXPECT_EQ(children.children.front().name, kCopiedItem);
    EXPECT_EQ(children.children.front().linkOperation, LinkOp_New);
    EXPECT_TRUE(LinksOf(target).contains(DocumentId(kCopiedItem)));
    EXPECT_EQ(GetClipboardContainer(), payload);
    EXPECT_EQ(FolderOfItem(kCopiedItem), folder) << "a link, not a move";
}

TEST_F(PasteContainerSessionTest, AFolderMovedWhereItsNameIsTakenFailsAndThePayloadStays) {
    const LONG electrical = FolderId(u"\\<items>\\Electrical\\");
    const LONG bearings = FolderId(u"\\<items>\\Mechanical\\Bearings\\");
    ASSERT_NE(bearings, 0);
    const RefPtr<CTreeNode> target = OpenFolder(electrical);
    ASSERT_TRUE(target);
    CComPtr<IItmFolder> taken;
    ASSERT_EQ(doc_->mhCreateNewItemFolder(target, &taken, u"Bearings"), S_OK);
    const RefPtr<CTreeNode> moved = OpenFolder(bearings);
    ASSERT_TRUE(moved);
    const RefPtr<CDragDropContainer> payload = Publish(kPayloadCut, {moved}, RecordOf(target));

    prompter_.AnswerMessageBox(IDOK);  // the failure is shown once
    EXPECT_EQ(Paste(), E_OXN_NAME_ALREADY_EXISTS);
    EXPECT_EQ(GetClipboardContainer(), payload) << "kept for a paste elsewhere";
    EXPECT_EQ(Number("SELECT parent_id FROM folders WHERE id = " + std::to_string(bearings)),
              FolderId(u"\\<items>\\Mechanical\\"));
}

// A payload of files of the view folder dropped on a folder moves the items
// of their rows; one path without a row moves nothing. The walk opens the
// rows on its way and closes them again.
TEST_F(PasteContainerSessionTest, DroppedItemPathsMoveTheirRowsItemsOnlyWhenEveryPathHasARow) {
    const RefPtr<CTreeNode> first = ItemNode(kMovedItem), second = ItemNode(kCopiedItem);
    const LONG to = FolderId(u"\\<items>\\Documentation\\");
    const RefPtr<CTreeNode> target = OpenFolder(to);
    ASSERT_TRUE(first && second && target);
    const std::u16string firstPath = GetNodeLocalPath(first, doc_.get());
    const std::u16string secondPath = GetNodeLocalPath(second, doc_.get());
    ASSERT_FALSE(firstPath.empty() || secondPath.empty());
    const LONG firstFolder = FolderOfItem(kMovedItem), secondFolder = FolderOfItem(kCopiedItem);
    View().rows[firstPath] = RecordOf(first);

    const RefPtr<CDragDropContainer> payload = PublishPaths({firstPath, secondPath}, RecordOf(target));
    prompter_.AnswerMessageBox(IDOK);
    EXPECT_EQ(Paste(kCmdDropOnFolder), E_OXN_FILE_NOT_FOUND);
    EXPECT_EQ(FolderOfItem(kMovedItem), firstFolder);
    EXPECT_EQ(FolderOfItem(kCopiedItem), secondFolder);
    EXPECT_EQ(GetClipboardContainer(), payload);
    EXPECT_EQ(View().walks, (std::vector<std::pair<std::u16string, UINT>>{{firstPath, 8}, {secondPath, 8}}));

    View().rows[secondPath] = RecordOf(second);
    View().walks.clear();
    const RefPtr<CDragDropContainer> again = PublishPaths({firstPath, secondPath}, RecordOf(target));
    EXPECT_EQ(Paste(kCmdDropOnFolder), S_OK);
    EXPECT_EQ(FolderOfItem(kMovedItem), to);
    EXPECT_EQ(FolderOfItem(kCopiedItem), to);
    EXPECT_EQ(View().walks.size(), 2u);
    EXPECT_FALSE(GetClipboardContainer()) << "a drop is used up";
}

TEST_F(PasteContainerSessionTest, PayloadsThatMayNotLandAreRefusedAndKept) {
    const RefPtr<CTreeNode> item = ItemNode(kTargetItem);
    const LONG to = FolderId(u"\\<items>\\Purchased\\");
    const RefPtr<CTreeNode> folder = OpenFolder(to);
    ASSERT_TRUE(item && folder);

    // An item pasted on itself (its own path dropped on it).
    const RefPtr<CDragDropContainer> onItself = Publish(kPayloadCopy, {item}, RecordOf(item));
    prompter_.AnswerMessageBox(IDOK);
    EXPECT_EQ(Paste(), E_ITEM_INVALID_TARGET);
    EXPECT_EQ(GetClipboardContainer(), onItself);
    EXPECT_FALSE(LinksOf(item).contains(DocumentId(kTargetItem)));

    // A payload holding a file never moves into a folder.
    const RefPtr<CDragDropContainer> file = Publish(kPayloadCut, {item}, RecordOf(folder));
    file->mlKindFlags = kHoldsItem | kHoldsFile;
    ItmMenuContext context(kCmdPaste);
    CCommandManager command(windows_->view, &context);
    EXPECT_EQ(ghMoveIntoFolder(command, file, cache_, file->mpoTargetRecord), E_ITEM_INVALID_TARGET);
    EXPECT_NE(FolderOfItem(kTargetItem), to);

    // Files linked here must be files: a payload of rows is refused.
    std::vector<RefPtr<CCacheObj>> linked;
    EXPECT_EQ(ghLinkDroppedFiles(command, file, linked), E_ITEM_INVALID_SOURCE);
    EXPECT_TRUE(linked.empty());

    gvSetClipboardContainer(nullptr);
    EXPECT_EQ(ghPasteContainer(command), E_OXN_NULL_VALUE);
}

// A file of the view folder dropped from a file manager on an item that was
// only listed: the item is checked out, the file chosen in the file-reference
// dialog becomes its link in the item cache, where an item's link changes
// stay until its check-in.
TEST_F(PasteContainerSessionTest, AFileDroppedOnAListedItemBecomesItsLink) {
    const RefPtr<CTreeNode> item = ItemNode(kTargetItem);
    ASSERT_TRUE(item);
    const LONG itemId = DocumentId(kTargetItem);
    const LONG fileId = DocumentId(kDroppedFile);
    ASSERT_NE(fileId, 0);
    const std::u16string path = GearboxFile(kDroppedFile);
    const RefPtr<CDragDropContainer> payload = PublishPaths({path}, RecordOf(item));

    bool asked = false;
    prompter_.DriveDialog(castavy::kDialogName, [&](ui::PromptedDialog& dialog) {
        asked = true;
        const int row = castavy::FindRow(dialog, kDroppedFile);
        EXPECT_GE(row, 0);
        EXPECT_TRUE(dialog.PressButton(IDOK));
    });
    EXPECT_EQ(Paste(), S_OK);
    EXPECT_TRUE(asked);

    EXPECT_EQ(LockHolder(itemId), aliceId_);
    const auto children = ItemCacheFileReader(vault_.vaultId, kVault).ChildrenOf(kTargetItem);
    ASSERT_EQ(children.hr, S_OK);
    bool linkedNew = false;
    for (const auto& child : children.children)
        linkedNew = linkedNew || (child.name == kDroppedFile && child.linkOperation == LinkOp_New);
    EXPECT_TRUE(linkedNew);
    // The payload now holds the linked file; the frame refreshed its selection.
    ASSERT_EQ(payload->moNodes.size(), 1u);
    EXPECT_EQ(payload->moNodes.front()->moCacheObj->moInner->mlID, fileId);
    EXPECT_FALSE(windows_->frame->refreshes.empty());
    EXPECT_FALSE(GetClipboardContainer());

    EXPECT_TRUE(LinksOf(item).contains(fileId)) << "the item server links it";
}

}  // namespace
