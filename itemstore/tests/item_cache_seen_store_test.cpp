// A read of cached trees noting what it took (CachedRecordsSeen), and the
// store after it that trusts that only while the file holds what it held.
#include "itemstore/cached_records_seen.h"

#include "cache_file_probe.h"
#include "cache_operations_support.h"
#include "record_codec.h"

#include "testsupport/child_process.h"
#include "winapi/text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

const GUID kThisView{0xA1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
const std::u16string kPump = u"Pump.<item>";

HRESULT VisitNothing(const ItemRecordView&, std::span<const ItemRecordView>, size_t) { return S_OK; }

class SeenStoreTest : public CacheOperationsTest {
protected:
    std::string FilePath() const { return (machine_.root() / "cache.Items").string(); }
    // The lock child (item_cache_lock_child.cpp) on this cache file.
    int RunChild(const std::vector<std::string>& args) {
        std::vector<std::string> all{FilePath()};
        all.insert(all.end(), args.begin(), args.end());
        return testsupport::ChildProcess(testsupport::SiblingProgram("item_cache_lock_child"), all).Wait();
    }
    std::string FileBytes() const {
        std::ifstream in(FilePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(SeenStoreTest, TheReadNotesWhatItTookUnderTheNameItWasReadFor) {
    StoreItem(MakeItem(u"A.<item>", 1));
    StoreItem(MakeItem(u"B.<item>", 2));
    StoreChildren(u"B.<item>", {MakeChild(9)});
    const std::vector<std::u16string_view> names{u"Uncached.<item>", u"A.<item>", u"B.<item>"};
    CachedRecordsSeen seen;
    {
        CItemCacheLock lock(file_, kCacheLockDirect);
        ASSERT_EQ(S_OK, file_->mhVisitItemTree(lock, names, 1, VisitNothing, &seen));
    }
    ASSERT_NE(nullptr, seen.mpoMark());
    // Asked out of the order read too.
    const std::optional<CachedRecordsSeen::Record> b = seen.moFind(u"B.<item>");
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->hasList);
    const std::optional<CachedRecordsSeen::Record> a = seen.moFind(u"A.<item>");
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->hasList);
    std::vector<uint8_t> encoded;
    gvEncodeItemRecord(*MakeItem(u"A.<item>", 1), encoded);
    EXPECT_EQ(std::vector<uint8_t>(a->stored.begin(), a->stored.end()), encoded);
    const std::optional<CachedRecordsSeen::Record> uncached = seen.moFind(u"Uncached.<item>");
    ASSERT_TRUE(uncached);
    EXPECT_FALSE(uncached->cached);
    // A name of the same elements is not one the read was given.
    EXPECT_FALSE(seen.moFind(u"a.<item>"));

    // A scope holding a change of its own notes nothing: the file does not
    // hold what the read sees.
    CItemCacheLock lock(file_, kCacheLockTransacted);
    ASSERT_EQ(S_OK, file_->mhWriteItem(lock, MakeItem(u"C.<item>", 3)));
    ASSERT_EQ(S_OK, file_->mhVisitItemTree(lock, names, 1, VisitNothing, &seen));
    EXPECT_EQ(nullptr, seen.mpoMark());
    EXPECT_TRUE(seen.mbEmpty());
}

// The ids and list sizes a read of `names` hands over, in order.
std::vector<std::pair<int32_t, size_t>> Visits(const RefPtr<CItemCacheFile>& file,
                                               const std::vector<std::u16string_view>& names, CachedRecordsSeen* seen) {
    std::vector<std::pair<int32_t, size_t>> visits;
    CItemCacheLock lock(file, kCacheLockDirect);
    EXPECT_EQ(S_OK, file->mhVisitItemTree(
                        lock, names, 0,
                        [&](const ItemRecordView& item, std::span<const ItemRecordView> children, size_t) {
                            visits.emplace_back(item.mlObjectID, children.size());
                            return S_OK;
                        },
                        seen));
    return visits;
}

// Notes left by a read, or by a store into a new cache, serve the next
// read while the file holds what it held; they never hide a change.
TEST_F(SeenStoreTest, NotesServeTheNextReadOnlyWhileTheFileHoldsWhatTheyTell) {
    RefPtr<ItemObject> checkedOut = MakeItem(u"B.<item>", 2);
    checkedOut->mvSetPath(u"\\<items>\\Pumps\\B.<item>");
    checkedOut->moLockViewID = kThisView;
    const ItemTree tree{{MakeItem(u"A.<item>", 1), {}}, {checkedOut, {MakeChild(8), MakeChild(9)}}};
    const std::vector<std::u16string_view> names{u"A.<item>", u"Uncached.<item>", u"B.<item>"};
    const std::vector<std::pair<int32_t, size_t>> stored{{1, 0}, {2, 2}};
    CachedRecordsSeen seen;
    {
        CItemCacheLock lock(file_, kCacheLockTransacted);
        ASSERT_EQ(S_OK, file_->mhWriteItemsWithChildrenInOwnScope(lock, tree, kThisView, false, false, &seen));
    }
    ASSERT_NE(nullptr, seen.mpoMark());  // the store in one pass noted what it wrote
    EXPECT_EQ(Visits(file_, names, &seen), stored);
    EXPECT_EQ(Visits(file_, names, &seen), stored);
    EXPECT_EQ(Visits(file_, names, nullptr), stored);

    ASSERT_EQ(0, RunChild({"rewrite-item", "A.<item>", "5"}));
    EXPECT_EQ(Visits(file_, names, &seen), (std::vector<std::pair<int32_t, size_t>>{{5, 1}, {2, 2}}));
    StoreItem(MakeItem(u"Uncached.<item>", 3));
    EXPECT_EQ(Visits(file_, names, &seen), (std::vector<std::pair<int32_t, size_t>>{{5, 1}, {3, 0}, {2, 2}}));

    // A store after notes of what the file holds: the record of B (checked
    // out here) left as it is, its list merged with what was fetched, A's
    // record written again; a store that changes the file forgets the notes.
    ASSERT_NE(nullptr, seen.mpoMark());
    const ItemTree next{{MakeItem(u"A.<item>", 1), {}}, {checkedOut, {MakeChild(7)}}};
    {
        CItemCacheLock lock(file_, kCacheLockDirect);
        ASSERT_EQ(S_OK, file_->mhWriteItemsWithChildren(lock, next, kThisView, false, false, &seen));
    }
    EXPECT_EQ(nullptr, seen.mpoMark());
    EXPECT_TRUE(seen.mbEmpty());
    EXPECT_EQ(Visits(file_, names, nullptr), (std::vector<std::pair<int32_t, size_t>>{{1, 0}, {3, 0}, {2, 3}}));
    EXPECT_EQ(StoredChildren(u"B.<item>"), (std::vector<std::string>{"7/-1/1", "8/-1/1", "9/-1/1"}));
}

// A store into a new cache notes each record and list as it writes them,
// whatever order the file takes them in: a list too large for the file's
// small streams is written after every record.
TEST_F(SeenStoreTest, AStoreIntoANewCacheNotesEachRecordAndListItWrote) {
    auto checkedOut = [](const std::u16string& name, int32_t id, int children) {
        RefPtr<ItemObject> item = MakeItem(name, id);
        item->moLockViewID = kThisView;
        ChildList list;
        for (int32_t child = 0; child < children; ++child) list.push_back(MakeChild(1000 + child));
        return std::make_pair(item, list);
    };
    const ItemTree tree{checkedOut(u"Large.<item>", 1, 100),
                        {MakeItem(u"Plain.<item>", 2), {}},
                        checkedOut(u"Small.<item>", 3, 2),
                        checkedOut(u"Bare.<item>", 4, 0)};
    CachedRecordsSeen seen;
    {
        CItemCacheLock lock(file_, kCacheLockTransacted);
        ASSERT_EQ(S_OK, file_->mhWriteItemsWithChildrenInOwnScope(lock, tree, kThisView, false, false, &seen));
    }
    ASSERT_NE(nullptr, seen.mpoMark());
    std::vector<uint8_t> encoded;
    for (const auto& [item, children] : tree) {
        SCOPED_TRACE(winapi::ToUtf8(item->moFileName()));
        const std::optional<CachedRecordsSeen::Record> noted = seen.moFind(item->moFileName());
        ASSERT_TRUE(noted);
        EXPECT_TRUE(noted->cached);
        encoded.clear();
        gvEncodeItemRecord(*item, encoded);
        EXPECT_EQ(std::vector<uint8_t>(noted->stored.begin(), noted->stored.end()), encoded);
        EXPECT_TRUE(noted->listKnown);
        EXPECT_EQ(noted->hasList, !children.empty());
        encoded.clear();
        if (!children.empty()) gvEncodeChildRecords(children, encoded);
        EXPECT_EQ(std::vector<uint8_t>(noted->list.begin(), noted->list.end()), encoded);
    }
    EXPECT_GT(seen.moFind(u"Large.<item>")->list.size(), 4096u);  // past the small streams' cut-off
}

// What happened to the file between the read and the store, or in the
// store's scope before it, is never masked by what the read saw: the store
// writes what the writes in turn would write.
TEST_F(SeenStoreTest, AStoreAfterAReadWritesWhatTheFileNeedsWhateverChangedInBetween) {
    ItemTree tree;
    for (int32_t i = 0; i < 20; ++i)
        tree.emplace_back(MakeItem(u"Other " + std::u16string(1, u'A' + i) + u".<item>", 100 + i), ChildList{});
    tree.emplace_back(MakeItem(kPump, 1), ChildList{});
    // One checked out here, its list stored and fetched the same.
    tree[3].first->moLockViewID = kThisView;
    tree[3].second = {MakeChild(5)};
    std::vector<std::u16string_view> names;
    for (const auto& [item, children] : tree) names.push_back(item->moFileName());

    struct Case {
        const char* what;
        std::function<void()> between;  // after the read
        bool changeInStoreScope;        // the record rewritten there first
        bool unchanged;                 // the store writes nothing
    };
    const Case cases[] = {
        {"nothing", [] {}, false, true},
        {"another process rewrote the record and added a list",
         [&] {
             ASSERT_EQ(0, RunChild({"rewrite-item", NarrowName(kPump), "2"}));
         },
         false, false},
        {"another scope of this process did",
         [&] {
             StoreItem(MakeItem(kPump, 2));
             StoreChildren(kPump, {MakeChild(9)});
         },
         false, false},
        {"the store's own scope did", [] {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CachedRecordsSeen seen;
        {
            CItemCacheLock lock(file_, kCacheLockDirect);
            ASSERT_EQ(S_OK, file_->mhWriteItemsWithChildren(lock, tree, kThisView, false, false));
            ASSERT_EQ(S_OK, file_->mhVisitItemTree(lock, names, 1, VisitNothing, &seen));
        }
        ASSERT_NE(nullptr, seen.mpoMark());
        c.between();
        const std::string before = FileBytes();
        {
            CItemCacheLock lock(file_, kCacheLockTransacted);
            if (c.changeInStoreScope) {
                ASSERT_EQ(S_OK, file_->mhWriteItem(lock, MakeItem(kPump, 2)));
                ASSERT_EQ(S_OK, file_->mhWriteChildren(lock, kPump, {MakeChild(9)}));
            }
            ASSERT_EQ(S_OK, file_->mhWriteItemsWithChildrenInOwnScope(lock, tree, kThisView, false, false, &seen));
        }
        if (c.unchanged) {
            EXPECT_EQ(FileBytes(), before);
        }
        CItemCacheLock lock(file_, kCacheLockDirect);
        RefPtr<ItemObject> read;
        ASSERT_EQ(S_OK, file_->mhReadItem(lock, kPump, read));
        EXPECT_EQ(1, read->mlObjectID);
        EXPECT_EQ(E_OXN_FILE_NOT_FOUND, file_->mhHasChildrenList(lock, kPump));
        EXPECT_EQ(S_OK, file_->mhItemExists(lock, u"Other T.<item>"));
        ChildList list;
        EXPECT_EQ(S_OK, file_->mhReadChildren(lock, u"Other D.<item>", list));
        EXPECT_EQ(Describe(list), std::vector<std::string>{"5/-1/1"});
    }
}

}  // namespace
