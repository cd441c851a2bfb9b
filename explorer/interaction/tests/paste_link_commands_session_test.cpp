// Pasting the payload as links of an item on the demo vault, through the
// dispatcher with the automatic steps, as a paste runs: the target (and for
// a move, the source item) is checked out silently, the links change in one
// local transaction of the item cache, and a failure rolls everything back.
#include "explorer/interaction/paste_link_commands.h"

#include "explorer/interaction/application_payload.h"

#include "explorer/commands/auto_command.h"
#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"

#include "explorer/document/report_record.h"

#include "explorer/data/item_data_loading.h"
#include "explorer/data/item_helpers.h"

#include "common/record_array.h"

#include "com/ccom_ptr.h"
#include "com/owned_safearray.h"

#include "explorer_testing/payload_application.h"
#include "explorer_testing/command_windows.h"
#include "explorer_testing/demo_document.h"
#include "explorer_testing/item_cache_file_reader.h"

#include "common/error_codes.h"

#include "winapi/text.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace BellquistLib;
using command_testing::CommandWindows;
using command_testing::FolderTestView;
using explorer_testing::ItemCacheFileReader;

namespace {

constexpr char16_t kSourceItem[] = u"ITM-00003.<item>";  // links its drawing, statically
constexpr char16_t kDrawing[] = u"D-00003.dwg";
constexpr char16_t kTargetItem[] = u"ITM-00007.<item>";
constexpr char16_t kCopiedItem[] = u"ITM-00012.<item>";

using explorer_testing::PayloadApplication;

class PasteLinksSessionTest : public explorer_testing::DemoDocumentTest {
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
        doc_->mvSetCurrentVault(vault_.viewId);
        windows_ = std::make_unique<CommandWindows<FolderTestView>>(doc_.get());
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

    RefPtr<CTreeNode> ItemNode(const std::u16string& name) {
        const LONG id = DocumentId(name);
        if (!OpenFolder(FolderOf(id))) return {};
        const RefPtr<CCacheObj> cached = Cached(ItmObjectType_Item, id);
        EXPECT_TRUE(cached) << winapi::ToUtf8(name);
        return cached ? NodeOf(cached) : RefPtr<CTreeNode>();
    }
    // The occurrence of `name` under `item`, the item's tree loaded.
    RefPtr<CTreeNode> LinkedNode(const RefPtr<CTreeNode>& item, const std::u16string& name) {
        std::vector<RefPtr<CCacheObj>> linked;
        EXPECT_EQ(ExpandCacheObject(node_, item, cache_, linked), S_OK);
        for (const RefPtr<CCacheObj>& object : linked)
            if (object->moInner->moName == name) return NodeOf(object);
        ADD_FAILURE() << winapi::ToUtf8(name) << " not linked";
        return {};
    }
    CReportRecord* RecordOf(const RefPtr<CTreeNode>& node) {
        records_.push_back(new CReportRecord(node, doc_.get()));
        return records_.back();
    }
    // A payload of `nodes` as a cut or copy in a view publishes it, to land
    // on `target`.
    RefPtr<CDragDropContainer> Publish(LONG operation, std::vector<RefPtr<CTreeNode>> nodes, CReportRecord* target) {
        RefPtr<CDragDropContainer> payload(
            new CDragDropContainer(static_cast<CXTPReportSelectedRows*>(nullptr), operation, nullptr));
        payload->moNodes = std::move(nodes);
        payload->mlKindFlags = kKindFlagsNotComputed;
        payload->mvComputeKindFlags();
        payload->mpoTargetRecord = target;
        gvSetClipboardContainer(payload);
        return payload;
    }

    // The paste as the view runs it: the automatic steps, then the paste
    // handler, which marks the payload and links it.
    HRESULT Paste() {
        ScopedItemCommandHandler paste(CommandHandler::kPaste, [&](CCommandManager& command, bool&) {
            RefPtr<CDragDropContainer> payload = GetClipboardContainer();
            if (!payload) return E_OXN_NULL_VALUE;
            payload->mlPasteMark = kPasteMarkPasting;
            return ghPasteLinks(command, payload, cache_, payload->mpoTargetRecord);
        });
        ItmMenuContext context(kCmdPaste);
        return ghExecuteItemCommand(windows_->view, context);
    }

    // The item's children in the item cache file: name -> link operation.
    std::map<std::u16string, LONG> Children(const std::u16string& item) {
        const auto read = ItemCacheFileReader(vault_.vaultId, kVault).ChildrenOf(item);
        // An item the cache has not listed yet has no list.
        EXPECT_TRUE(read.hr == S_OK || read.hr == STG_E_FILENOTFOUND) << winapi::ToUtf8(item);
        std::map<std::u16string, LONG> children;
        for (const auto& child : read.children) children[child.name] = child.linkOperation;
        return children;
    }
    // The item kept in the item cache file with its children list, as the
    // item server keeps an item that was got here: the links of an item
    // change there.
    void GetLatest(const RefPtr<CTreeNode>& item) {
        SAFEARRAY* raw = nullptr;
        ASSERT_EQ(CacheObjsToSafeArray({item->moCacheObj}, &raw), S_OK);
        const com::OwnedSafeArray items(raw);
        SAFEARRAY* fetched = nullptr;
        ASSERT_EQ(node_->mpoGetItmManager()->BatchGetTrees(items.get(), Bgtf_UpdateFileCache, 0, &fetched, nullptr),
                  S_OK);
        const com::OwnedSafeArray tree(fetched);
        EXPECT_TRUE(SUCCEEDED(cache_->mhAddTrees(tree.get(), true, &item->moCacheObj)));
    }
    // The ids of what the item's link manager links, as the item server has
    // them.
    std::multiset<LONG> LinksOf(const RefPtr<CTreeNode>& item) {
        std::multiset<LONG> ids;
        CComPtr<IItmLinkManager> manager;
        EXPECT_EQ(item->moCacheObj->moInner->mpoItem->get_LinkManager(&manager), S_OK);
        SAFEARRAY* raw = nullptr;
        EXPECT_EQ(manager->GetLinks(LinkType_All, &raw), S_OK);
        const com::OwnedSafeArray links(raw);
        RecordArray<ItmLink> records(links.get());
        for (LONG i = 0; i < records.mlGetCount(); ++i) ids.insert(records.mpoBegin()[i].mlObjectID);
        return ids;
    }
    bool CheckedOutByAlice(const std::u16string& name) { return LockHolder(DocumentId(name)) == aliceId_; }

    struct Installed {
        ScopedItemCommandHandler checkOut{CommandHandler::kAutoCheckOut, &ghAutoCheckOutParents};
        ScopedItemCommandHandler preload{CommandHandler::kPreloadTrees, &ghPreloadTrees};
    };
    std::unique_ptr<Installed> installed_;
    std::unique_ptr<CommandWindows<FolderTestView>> windows_;
    std::vector<CReportRecord*> records_;
};

TEST_F(PasteLinksSessionTest, ACopiedItemPastedOnAnItemBecomesItsLinkAfterTheTargetWasCheckedOut) {
    const RefPtr<CTreeNode> target = ItemNode(kTargetItem);
    const RefPtr<CTreeNode> copied = ItemNode(kCopiedItem);
    ASSERT_TRUE(target && copied);
    GetLatest(target);
    ASSERT_FALSE(CheckedOutByAlice(kTargetItem));
    const auto before = Children(kTargetItem);
    ASSERT_EQ(before.count(kCopiedItem), 0u);
    const RefPtr<CDragDropContainer> payload = Publish(kPayloadCopy, {copied}, RecordOf(target));

    EXPECT_EQ(Paste(), S_OK);

    EXPECT_TRUE(CheckedOutByAlice(kTargetItem)) << "the target was checked out first";
    EXPECT_FALSE(CheckedOutByAlice(kCopiedItem)) << "a copy leaves the source alone";
    auto after = Children(kTargetItem);
    EXPECT_EQ(after[kCopiedItem], LinkOp_New);
    after.erase(kCopiedItem);
    EXPECT_EQ(after.size(), before.size()) << "the old links stay";
    // The cache follows the committed links; the frame refreshed the checked-out item.
    bool cachedUnderTarget = false;
    for (const auto& [key, child] : cache_->Links())
        if (child->meParentType == ItmObjectType_Item && child->mlParentID == target->moCacheObj->moInner->mlID &&
            child->moInner->moName == kCopiedItem)
            cachedUnderTarget = true;
    EXPECT_TRUE(cachedUnderTarget);
    ASSERT_EQ(windows_->frame->refreshedObjects.size(), 1u);
    EXPECT_EQ(windows_->frame->refreshedObjects[0][0]->moInner, target->moCacheObj->moInner);
    EXPECT_EQ(GetClipboardContainer(), payload) << "a copy stays to be pasted again";
}

TEST_F(PasteLinksSessionTest, ACutFileUnderAnItemMovesToTheTargetWithBothItemsCheckedOut) {
    const RefPtr<CTreeNode> source = ItemNode(kSourceItem);
    const RefPtr<CTreeNode> target = ItemNode(kTargetItem);
    ASSERT_TRUE(source && target);
    GetLatest(source);
    GetLatest(target);
    const RefPtr<CTreeNode> drawing = LinkedNode(source, kDrawing);
    ASSERT_TRUE(drawing);
    const RefPtr<CDragDropContainer> payload = Publish(kPayloadCut, {drawing}, RecordOf(target));
    ASSERT_EQ(payload->mlKindFlags, static_cast<DWORD>(kHoldsFileUnderItem));

    EXPECT_EQ(Paste(), S_OK);

    EXPECT_TRUE(CheckedOutByAlice(kSourceItem)) << "the payload's parent item";
    EXPECT_TRUE(CheckedOutByAlice(kTargetItem));
    EXPECT_EQ(LinksOf(source).count(DocumentId(kDrawing)), 0u);
    EXPECT_EQ(LinksOf(target).count(DocumentId(kDrawing)), 1u);
    EXPECT_EQ(Children(kTargetItem)[kDrawing], LinkOp_New);
}

TEST_F(PasteLinksSessionTest, AFailedAdditionRollsTheRemovalBackAndChangesNothing) {
    // The drawing is linked to the target already (a copy pasted); a cut
    // of it from its first item onto the target removes it there, then the
    // item server refuses the second link to the target.
    const RefPtr<CTreeNode> source = ItemNode(kSourceItem);
    const RefPtr<CTreeNode> target = ItemNode(kTargetItem);
    ASSERT_TRUE(source && target);
    GetLatest(source);
    GetLatest(target);
    const RefPtr<CTreeNode> drawing = LinkedNode(source, kDrawing);
    ASSERT_TRUE(drawing);
    Publish(kPayloadCopy, {drawing}, RecordOf(target));
    ASSERT_EQ(Paste(), S_OK);
    const auto sourceLinks = LinksOf(source);
    const auto targetLinks = LinksOf(target);
    const auto targetList = Children(kTargetItem);
    ASSERT_EQ(sourceLinks.count(DocumentId(kDrawing)), 1u);
    const size_t cached = cache_->Links().size();
    const size_t logged = app_->log.size();
    Publish(kPayloadCut, {drawing}, RecordOf(target));

    int shown = 0;
    prompter_.AnswerMessageBox(IDOK, [&](const ui::MessageBoxQuestion&) { ++shown; });
    EXPECT_EQ(Paste(), E_ITEM_LINK_DUPLICATED);

    EXPECT_EQ(shown, 1);
    EXPECT_EQ(LinksOf(source), sourceLinks) << "the removal was rolled back";
    EXPECT_EQ(LinksOf(target), targetLinks);
    EXPECT_EQ(Children(kTargetItem), targetList);
    EXPECT_EQ(cache_->Links().size(), cached);
    EXPECT_EQ(app_->log.size(), logged) << "nothing refreshed";
}

TEST_F(PasteLinksSessionTest, PayloadsThatAreNoLinkPasteDoNothing) {
    const RefPtr<CTreeNode> target = ItemNode(kTargetItem);
    const RefPtr<CTreeNode> copied = ItemNode(kCopiedItem);
    ASSERT_TRUE(target && copied);
    const RefPtr<CTreeNode> folder = OpenFolder(FolderOf(DocumentId(kTargetItem)));
    ASSERT_TRUE(folder);
    const auto before = Children(kTargetItem);
    ItmMenuContext context(kCmdPaste);
    CCommandManager command(windows_->view, &context);

    struct Case {
        const char* what;
        LONG operation;
        LONG mark;
        CReportRecord* target;
        bool withCache;
        HRESULT expected;
    };
    const Case kCases[] = {
        {"a folder target", kPayloadCopy, kPasteMarkPasting, RecordOf(folder), true, E_ITEM_INVALID_TARGET},
        {"no target", kPayloadCopy, kPasteMarkPasting, nullptr, true, E_ITEM_INVALID_TARGET},
        {"no paste mark", kPayloadCopy, 0, RecordOf(target), true, S_OK},
        {"a file payload", kPayloadFiles, kPasteMarkPasting, RecordOf(target), true, S_OK},
        {"no cache", kPayloadCopy, kPasteMarkPasting, RecordOf(target), false, E_INVALIDARG},
    };
    for (const Case& item : kCases) {
        RefPtr<CDragDropContainer> payload = Publish(item.operation, {copied}, item.target);
        payload->mlPasteMark = item.mark;
        EXPECT_EQ(ghPasteLinks(command, payload, item.withCache ? cache_ : nullptr, item.target), item.expected)
            << item.what;
        EXPECT_EQ(Children(kTargetItem), before) << item.what;
    }
}

TEST_F(PasteLinksSessionTest, TheTargetStepsLeaveAFolderTargetAndAnEnumeratedFolderAlone) {
    const RefPtr<CTreeNode> folder = OpenFolder(FolderOf(DocumentId(kTargetItem)));
    const RefPtr<CTreeNode> copied = ItemNode(kCopiedItem);
    ASSERT_TRUE(folder && copied);
    ASSERT_TRUE(folder->moCacheObj->moInner->mbEnumerated);
    Publish(kPayloadCopy, {copied}, RecordOf(folder));
    const std::vector<LONG> locks = Numbers("SELECT document_id FROM locks ORDER BY document_id");

    for (const UINT step : {kCmdCheckOutTarget, kCmdPreloadTarget}) {
        ItmMenuContext context(static_cast<LONG>(step));
        CCommandManager command(windows_->view, &context);
        EXPECT_EQ(command.ExecuteCommand(), S_OK) << step;
    }
    EXPECT_EQ(Numbers("SELECT document_id FROM locks ORDER BY document_id"), locks);
    EXPECT_TRUE(windows_->frame->refreshedObjects.empty());

    // Without a payload the steps fail.
    gvSetClipboardContainer(nullptr);
    for (const UINT step : {kCmdCheckOutPayloadParents, kCmdPreloadPayloadTrees}) {
        ItmMenuContext context(static_cast<LONG>(step));
        CCommandManager command(windows_->view, &context);
        EXPECT_EQ(command.ExecuteCommand(), E_OXN_NULL_VALUE) << step;
    }
}

}  // namespace
