// A fetched tree stored into a new cache in one pass: the file holds the
// elements and bytes the ordinary writes leave (our reader and
// python3-olefile), and later stores and changes find it as they would
// find the ordinary file.
#include "cache_operations_support.h"

#include "interop_support.h"

#include "storage/empty_file_commit.h"
#include "winapi/text.h"

#include <string>

namespace {

namespace fs = std::filesystem;

const GUID kThisView{0xA1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
const GUID kOtherView{0xB2, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};

// Items checked out here with fetched children (one of them a BOM, which
// lists leave out), here without children, and elsewhere; names that split
// into piece storages (several items sharing one) and that hold characters
// the element names escape.
ItemTree FetchedTree() {
    ItemTree tree;
    for (int i = 0; i < 120; ++i) {
        const std::u16string number = winapi::ToUtf16(std::to_string(i));
        const std::u16string name =
            (i % 3 == 0 ? u"Gear box: left/right housing | assembly " : u"Pump ") + number + u".<item>";
        RefPtr<ItemObject> item = MakeItem(name, 100 + i);
        item->moLockViewID = i % 4 == 3 ? kOtherView : kThisView;
        ChildList fetched;
        if (i % 2 == 1)
            fetched = {MakeChild(10 * i + 1), MakeChild(10 * i + 2, kObjectTypeItem), MakeChild(10 * i + 3, 7)};
        tree.emplace_back(item, fetched);
    }
    return tree;
}

interop::Tree FileTree(const std::u16string& path) {
    auto root = interop::OpenCompoundFile(winapi::ToUtf8(path), STGM_READ | STGM_SHARE_EXCLUSIVE);
    return root != nullptr ? interop::ReadTree(root) : interop::Tree{};
}

TEST_F(CacheOperationsTest, ANewCacheStoredInOnePassHoldsWhatTheOrdinaryWritesLeaveAndChangesAlike) {
    const ItemTree tree = FetchedTree();
    const std::u16string ordinaryPath = Path() + u".ordinary";
    RefPtr<CItemCacheFile> ordinary(new CItemCacheFile(ordinaryPath));
    {
        CItemCacheLock lock(ordinary, kCacheLockTransacted);
        ASSERT_EQ(S_OK, ordinary->mhWriteItemsWithChildren(lock, tree, kThisView, true, false));
    }
    {
        CItemCacheLock lock(file_, kCacheLockTransacted);
        // A new cache: the store takes the one pass.
        const std::u16string_view header[] = {u"headerstreamS"};
        ASSERT_EQ(S_OK, storage::CanCommitStreamsIntoEmptyRoot(lock.mpoChain()->mpoRootStorage(), header));
        ASSERT_EQ(S_OK, file_->mhWriteItemsWithChildrenInOwnScope(lock, tree, kThisView, true, false));
        RefPtr<ItemObject> read;
        ASSERT_EQ(S_OK, file_->mhReadItem(lock, tree[3].first->moFileName(), read));
        EXPECT_EQ(103, read->mlObjectID);
    }
    const interop::Tree expected = FileTree(ordinaryPath);
    EXPECT_EQ(1 + 120 + 30 + 1, expected.size());  // header, records, lists here, one piece storage
    interop::ExpectSameTree(expected, FileTree(Path()));
    if (interop::OlefileAvailable()) {
        const fs::path folder = machine_.root();
        interop::ExpectSameTree(
            expected,
            interop::ReadWithOracle("olefile_extract.py", winapi::ToUtf8(Path()), folder / "one-pass-out").tree);
    }

    // The next fetch (one record changed, lists merged, one list emptied)
    // and the cache's own changes of a record and a list, alike in both.
    ItemTree next = FetchedTree();
    next[5].first->mlAttachedVersion = 9;
    next[7].second.clear();
    for (const RefPtr<CItemCacheFile>& file : {ordinary, file_}) {
        CItemCacheLock lock(file, kCacheLockTransacted);
        EXPECT_EQ(S_OK, file->mhWriteItemsWithChildrenInOwnScope(lock, next, kThisView, false, false));
        EXPECT_EQ(S_OK, file->mhDeleteItem(lock, next[9].first->moFileName()));
        EXPECT_EQ(S_OK, file->mhWriteChildren(lock, next[0].first->moFileName(), {MakeChild(5)}));
        EXPECT_EQ(S_OK, file->mhCommit(lock));
    }
    const interop::Tree changed = FileTree(ordinaryPath);
    EXPECT_NE(expected, changed);
    interop::ExpectSameTree(changed, FileTree(Path()));
}

}  // namespace
