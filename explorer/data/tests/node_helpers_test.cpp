// The helpers over tree nodes: their item arrays, their cached objects, item
// paths, and the items collected below a folder by how far they were loaded.
#include "explorer/data/item_helpers.h"
#include "explorer/data/node_descendants.h"

#include "common/error_codes.h"

#include "explorer_testing/cache_fixture.h"

#include "com/com_error.h"
#include "winapi/text.h"

using namespace BellquistLib;
using namespace item_objects;

namespace {

RefPtr<CTreeNode> NodeOf(RefPtr<CCacheObj> object) { return RefPtr<CTreeNode>(new CTreeNode(std::move(object))); }

RefPtr<CCacheObj> Cached(IItmObject* item, LONG type, LONG id) {
    return RefPtr<CCacheObj>(new CCacheObj(RefPtr<CCacheObjInner>(new CCacheObjInner(nullptr, type, id, item, u""))));
}

TEST(ItemFilePathTest, TheItemExtensionOrTheItemFoldersTreeMakeAnItemPath) {
    struct Case {
        std::u16string path;
        bool item;
    } cases[] = {
        {u"/view/parts/ITM-7.<item>", true},
        {u"C:\\view\\ITM-7.<ITEM>", true},
        {u"C:\\view\\ITM-7.<item>\\", true},  // an item path as a folder
        {u"/view/<items>/Pumps", true},
        {u"/view/<ITEMS>/Pumps/", true},
        {u"/view/parts/pump.part", false},
        {u"/view/parts/ITM-7.<item>.bak", false},
        {u"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsItemFilePath(c.path), c.item) << winapi::ToUtf8(c.path);
}

class NodeHelpersTest : public cache_testing::CacheTest {};

TEST_F(NodeHelpersTest, NodeArraysHoldItemsAndRefuseFilesAndEmptyNodes) {
    CComPtr<IItmObject> item = Item(7, 5, u"ITM-7");
    CComPtr<IItmObject> folder = Folder(5, 1, u"Pumps");
    SAFEARRAY* array = nullptr;
    ASSERT_EQ(NodesToSafeArray({NodeOf(Cached(item, 4, 7)), NodeOf(Cached(folder, 3, 5))}, &array), S_OK);
    EXPECT_EQ(ObjectsOf(array), (std::vector<CComPtr<IItmObject>>{item, folder}));
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);

    // A file, a node without item, a null node: no array is handed out.
    CComPtr<IItmObject> file = File(61, 5, 2, u"pump.part");
    for (RefPtr<CTreeNode> bad : {NodeOf(Cached(file, 6, 61)), NodeOf(Cached(nullptr, 4, 8)), RefPtr<CTreeNode>()}) {
        array = reinterpret_cast<SAFEARRAY*>(this);
        EXPECT_EQ(NodesToSafeArray({NodeOf(Cached(item, 4, 7)), bad}, &array), E_OXN_NULL_VALUE);
        EXPECT_EQ(array, nullptr);
    }
    EXPECT_EQ(NodesToSafeArray({}, &array), E_OXN_NULL_VALUE);
}

TEST_F(NodeHelpersTest, ANodePutInAnArrayTakesItsSlot) {
    CComPtr<IItmObject> first = Item(7, 5, u"ITM-7");
    CComPtr<IItmObject> second = Item(8, 5, u"ITM-8");
    SAFEARRAY* array = nullptr;
    ASSERT_EQ(NodesToSafeArray({NodeOf(Cached(first, 4, 7)), NodeOf(Cached(first, 4, 7))}, &array), S_OK);
    EXPECT_EQ(PutNodeInSafeArray(array, NodeOf(Cached(second, 4, 8)), 1), S_OK);
    EXPECT_EQ(ObjectsOf(array), (std::vector<CComPtr<IItmObject>>{first, second}));
    EXPECT_EQ(PutNodeInSafeArray(array, NodeOf(Cached(second, 4, 8)), 2), E_FAIL);  // past the end
    EXPECT_EQ(PutNodeInSafeArray(array, NodeOf(Cached(nullptr, 4, 9)), 0), E_FAIL);
    EXPECT_EQ(PutNodeInSafeArray(array, RefPtr<CTreeNode>(), 0), E_FAIL);
    EXPECT_EQ(PutNodeInSafeArray(nullptr, NodeOf(Cached(second, 4, 8)), 0), E_FAIL);
    EXPECT_EQ(ObjectsOf(array), (std::vector<CComPtr<IItmObject>>{first, second}));
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST_F(NodeHelpersTest, NodesGiveTheirCachedObjectsInOrder) {
    RefPtr<CCacheObj> a = Cached(nullptr, 4, 7);
    RefPtr<CCacheObj> b = Cached(nullptr, 6, 61);
    std::vector<RefPtr<CCacheObj>> out{Cached(nullptr, 4, 99)};
    NodesToCacheObjs({NodeOf(a), NodeOf(b)}, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].get(), a.get());
    EXPECT_EQ(out[1].get(), b.get());
}

// A folder with a sub-folder, items in both in every load state, a file
// linked to the folder, and one link whose object is not cached.
TEST_F(NodeHelpersTest, DescendantsArePickedByTheirLoadState) {
    CComPtr<IItmObject> top = Folder(5, 1, u"Pumps");
    CComPtr<IItmObject> sub = Folder(6, 5, u"Seals");
    CComPtr<IItmObject> fresh = Item(10, 5, u"ITM-10");
    CComPtr<IItmObject> listed = Item(11, 5, u"ITM-11");
    CComPtr<IItmObject> loaded = Item(12, 6, u"ITM-12");
    CComPtr<IItmObject> uncached = Item(13, 5, u"ITM-13");
    CComPtr<IItmObject> file = File(61, 5, 2, u"pump.part");
    for (auto [parent, child] :
         {std::pair{top, fresh}, {top, sub}, {top, listed}, {top, uncached}, {top, file}, {sub, loaded}})
        ASSERT_EQ(Link(parent, child), S_OK);
    RefPtr<CCacheObj> topCached = Add(top);
    Add(sub);
    Add(fresh);
    Add(listed)->moInner->mbEnumerated = 1;
    Add(loaded)->moInner->mbComplete = 1;
    Add(file);

    auto collect = [&](LONG mask) {
        std::vector<RefPtr<CTreeNode>> out;
        CollectDescendants(cache_.get(), NodeOf(topCached), out, mask);
        std::vector<LONG> ids;
        for (const RefPtr<CTreeNode>& node : out) ids.push_back(node->moCacheObj->moInner->mlID);
        return ids;
    };
    struct Case {
        LONG mask;
        std::vector<LONG> ids;  // in the link manager's order: the sub-folder (its item 12) first
    } cases[] = {
        {kLoadMaskListedOrLoaded, {12, 11}},
        {kLoadMaskNeither, {10}},
        {kLoadMaskLoaded, {12}},
        {kLoadMaskNotLoaded, {10, 11}},
        {kLoadMaskNeither | kLoadMaskLoaded, {12, 10}},
        {0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(collect(c.mask), c.ids) << std::hex << c.mask;

    // An item node stands for itself; a file adds nothing.
    std::vector<RefPtr<CTreeNode>> out;
    RefPtr<CCacheObj> freshCached;
    ASSERT_TRUE(cache_->mbFindObject(CacheObjKey{4, 10, -1}, freshCached));
    CollectDescendants(cache_.get(), NodeOf(freshCached), out, kLoadMaskNeither);
    EXPECT_EQ(out.size(), 1u);
    CollectDescendants(cache_.get(), NodeOf(Cached(file, 6, 61)), out, 0x1F0);
    EXPECT_EQ(out.size(), 1u);
}

TEST_F(NodeHelpersTest, AFailingLinkManagerRaisesWithItsInterface) {
    CComPtr<IItmObject> plain = ItemWithoutLinkManager(FolderRecord(5, 1, u"Pumps"));
    std::vector<RefPtr<CTreeNode>> out;
    EXPECT_THROW(CollectDescendants(cache_.get(), NodeOf(Cached(plain, 3, 5)), out, kLoadMaskNeither), _com_error);
    EXPECT_TRUE(out.empty());
}

}  // namespace
