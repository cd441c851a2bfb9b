// The batch and version refreshers over real item objects, a vault cache and
// the scripted item manager: what is fetched, what the cache and the live
// link managers take, and what the receiver is told.
#include "explorer/data/batch_refresh.h"

#include "explorer/data/cache.h"
#include "explorer/data/vault_node.h"

#include "batch_refresh_run.h"
#include "get_versions_refresher.h"

#include "explorer/data/item_helpers.h"
#include "explorer_testing/cache_fixture.h"
#include "explorer_testing/item_objects.h"
#include "explorer_testing/recording_receiver.h"
#include "explorer_testing/scripted_item_manager.h"

#include "com/owned_safearray.h"
#include "common/record_array.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using BellquistLib::IItmObject;
using explorer_test::ScriptedAnswer;
using explorer_test::ScriptedItemManager;
using explorer_testing::RecordingReceiver;
using item_objects::ItemArray;
using ::testing::ElementsAre;

constexpr LONG kFolder = 20;
constexpr LONG kOtherFolder = 21;
constexpr LONG kItem = 30;
constexpr LONG kDeletedItem = 31;
constexpr LONG kOtherItem = 32;
constexpr LONG kFile = 40;
constexpr LONG kSecondFile = 41;
constexpr HRESULT kFileStateChanged = static_cast<HRESULT>(0x80040216);

class BatchRefreshTest : public cache_testing::CacheAccessTest {
protected:
    void SetUp() override {
        CacheAccessTest::SetUp();
        manager_ = std::make_unique<ScriptedItemManager>();
        vault_ = new CVaultNode(GUID{1, 0, 0, {}}, GUID{2, 0, 0, {}}, u"Docs", u"/views/docs/");
        // Logged in with the scripted manager; the tests refresh a cache of
        // their own over the node.
        ASSERT_EQ(vault_->SetCache(std::make_unique<CCache>(vault_.get())), S_OK);
        ASSERT_EQ(vault_->mhBeginAttach(manager_.get()), S_OK);
        ASSERT_EQ(vault_->mhEndAttach(), S_OK);
        cache_ = std::make_unique<CCache>(vault_.get());
    }
    void TearDown() override {
        receiver_.reset();
        folder_ = item_ = file_ = secondFile_ = nullptr;
        cache_.reset();
        vault_ = nullptr;
        if (manager_) {
            EXPECT_EQ(manager_->References(), 1u);
        }
        manager_.reset();
        CacheAccessTest::TearDown();
    }

    static CComPtr<IItmObject> Folder(LONG id, const char16_t* name) {
        return item_objects::Make(item_objects::FolderRecord(id, 1, name));
    }
    static CComPtr<IItmObject> Item(LONG id, LONG folder, const char16_t* name) {
        return item_objects::LinkedItem(item_objects::ItemRecord(id, folder, name));
    }
    static CComPtr<IItmObject> FileUnder(LONG itemId, LONG fileId, LONG version = 1) {
        item_objects::ObjectRecord record =
            item_objects::FileRecord(fileId, kFolder, 0, u"f" + winapi::ToUtf16(std::to_string(fileId)));
        record.latestVersion = record.attachedVersion = version;
        return item_objects::Make(item_objects::UnderItem(record, itemId));
    }
    // Puts `object` in the cache, complete as a loaded one.
    RefPtr<CCacheObj> AddComplete(IItmObject* object) {
        RefPtr<CCacheObj> added = Add(object);
        added->moInner->mbComplete = 1;
        return added;
    }
    static ScriptedAnswer Returning(std::vector<CComPtr<IItmObject>> items) {
        ScriptedAnswer answer;
        answer.items = std::move(items);
        return answer;
    }
    // A receiver the fixture finishes at its end, as the refresh's caller does.
    RefreshNs::RefreshItemI* Receiver() {
        receiver_.reset(new RecordingReceiver("R", log_, &finished_));
        return receiver_.get();
    }
    // The identities of a call's objects.
    static std::vector<std::pair<LONG, LONG>> Identities(const explorer_test::ItemManagerCall& call) {
        std::vector<std::pair<LONG, LONG>> ids;
        for (const auto& item : call.items) {
            CacheObjKey key{};
            EXPECT_EQ(ReadObjectIdentity(item, key), S_OK);
            ids.emplace_back(key.meObjectType, key.mlObjectID);
        }
        return ids;
    }

    // Folder 20 with item 30 linking files 40 and 41, cached and complete.
    void CacheItemWithTwoFiles() {
        folder_ = Folder(kFolder, u"Parts");
        item_ = Item(kItem, kFolder, u"Pump");
        file_ = FileUnder(kItem, kFile);
        secondFile_ = FileUnder(kItem, kSecondFile);
        ASSERT_EQ(item_objects::Link(item_, file_), S_OK);
        ASSERT_EQ(item_objects::Link(item_, secondFile_), S_OK);
        AddComplete(folder_);
        AddComplete(item_);
        AddComplete(file_);
        AddComplete(secondFile_);
    }
    // A fresh instance of item 30 linking `files` (as the server has it).
    CComPtr<IItmObject> FreshItem(const std::vector<IItmObject*>& files,
                                  BellquistLib::ItmLinkType type = BellquistLib::LinkType_Undefined) {
        CComPtr<IItmObject> fresh = Item(kItem, kFolder, u"Pump");
        for (IItmObject* file : files) EXPECT_EQ(item_objects::Link(fresh, file, type), S_OK);
        return fresh;
    }

    std::unique_ptr<ScriptedItemManager> manager_;
    RefPtr<CVaultNode> vault_;
    CComPtr<IItmObject> folder_, item_, file_, secondFile_;
    std::vector<std::string> log_;
    int finished_ = 0;
    RefreshNs::RefreshItemPtr receiver_;
};

TEST_F(BatchRefreshTest, AnObjectListedTwiceIsFetchedOnceWithItsChildrenOneLevelDown) {
    CacheItemWithTwoFiles();
    CComPtr<IItmObject> f40 = FileUnder(kItem, kFile, 2), f41 = FileUnder(kItem, kSecondFile);
    manager_->Script("BatchRefreshTrees", Returning({FreshItem({f40, f41}), f40, f41}));
    RefPtr<CCacheObj> item = Find({4, kItem, -1});
    // A second occurrence of the same object is the same key.
    RefPtr<CCacheObj> again(new CCacheObj(item->moInner, 4, 99));

    ASSERT_EQ(RefreshNs::RunBatchListRefresh(cache_.get(), {item, again, item}, nullptr), S_OK);
    ASSERT_EQ(manager_->Methods(), std::vector<std::string>{"BatchRefreshTrees"});
    const auto& call = manager_->calls[0];
    EXPECT_THAT(Identities(call), ElementsAre(std::pair{4L, kItem}, std::pair{6L, kFile}, std::pair{6L, kSecondFile}));
    EXPECT_EQ(call.numbers, std::vector<LONG>{1});
    // The cached file took the new version into its own instance.
    LONG version = 0;
    EXPECT_EQ(Find({6, kFile, 0})->moInner->mpoItem->get_LatestVersion(&version), S_OK);
    EXPECT_EQ(version, 2);
    EXPECT_EQ(Find({6, kFile, 0})->moInner->mpoItem.GetInterfacePtr(), file_.GetInterfacePtr());
}

TEST_F(BatchRefreshTest, AFileAloneIsRefreshedThroughItsParentOnly) {
    CacheItemWithTwoFiles();
    CComPtr<IItmObject> fresh = FileUnder(kItem, kFile, 3);
    manager_->Script("BatchRefreshTrees", Returning({fresh}));

    ASSERT_EQ(RefreshNs::RunBatchListRefresh(cache_.get(), {Find({6, kFile, 0})}, Receiver()), S_OK);
    ASSERT_EQ(manager_->calls.size(), 1u);
    EXPECT_THAT(Identities(manager_->calls[0]), ElementsAre(std::pair{6L, kFile}));
    // No children of its own are looked for, and the item's links stay.
    EXPECT_THAT(log_, ElementsAre("R dirty"));
    EXPECT_EQ(item_objects::LinkIds(item_).size(), 2u);
    LONG version = 0;
    EXPECT_EQ(file_->get_LatestVersion(&version), S_OK);
    EXPECT_EQ(version, 3);
}

// A wrapper that records each batch the versions refresher is asked for.
class CountingProducer : public RefreshNs::BatchRefreshItemI {
public:
    explicit CountingProducer(RefreshNs::BatchRefreshItemI& inner) : inner_(inner) {}
    HRESULT mhFetch(SAFEARRAY* items, SAFEARRAY** fetched, SAFEARRAY** deleted) override {
        requests.push_back(item_objects::ObjectsOf(items).size());
        return inner_.mhFetch(items, fetched, deleted);
    }
    std::vector<size_t> requests;

private:
    RefreshNs::BatchRefreshItemI& inner_;
};

TEST_F(BatchRefreshTest, GetLatestOfTwoFilesOfOneItemFetchesTheItemOnce) {
    CacheItemWithTwoFiles();
    // What a get of the item's latest version returns: the item after its
    // files, which is listed first all the same.
    struct Returned {
        CComPtr<IItmObject> f40, f41, item;
        std::unique_ptr<ItemArray> array;
    };
    auto makeReturned = [&](LONG version) {
        Returned r;
        r.f40 = FileUnder(kItem, kFile, version);
        r.f41 = FileUnder(kItem, kSecondFile, version);
        r.item = FreshItem({r.f40, r.f41});
        r.array = std::make_unique<ItemArray>(std::vector<CComPtr<IItmObject>>{r.f40, r.f41, r.item});
        return r;
    };
    {
        Returned r = makeReturned(2);
        RefreshNs::GetVersionsRefresher refresher(r.array->get());
        std::vector<IItmObject*> order;
        for (const auto& object : refresher.Objects()) order.push_back(object.GetInterfacePtr());
        EXPECT_THAT(order, ElementsAre(r.item.GetInterfacePtr(), r.f40.GetInterfacePtr(), r.f41.GetInterfacePtr()));
        CountingProducer counting(refresher);
        ASSERT_EQ(RefreshNs::ghRunBatchRefresh(counting, *cache_, {Find({4, kItem, -1})}, nullptr), S_OK);
        EXPECT_EQ(counting.requests, std::vector<size_t>{3});  // the item and its two files, once
    }
    Returned r = makeReturned(3);
    ASSERT_EQ(RefreshNs::RunGetVersionsRefresh(r.array->get(), cache_.get(), Receiver()), S_OK);
    EXPECT_TRUE(manager_->calls.empty()) << "no server call";
    EXPECT_THAT(log_, ElementsAre("R dirty"));
    LONG version = 0;
    EXPECT_EQ(secondFile_->get_LatestVersion(&version), S_OK);
    EXPECT_EQ(version, 3);
    // The returned array is still whole: its owner destroys it.
    EXPECT_EQ(item_objects::ObjectsOf(r.array->get()).size(), 3u);
}

TEST_F(BatchRefreshTest, AnItemDeletedElsewhereIsRemovedUnderItsFolderAndLeavesTheOthers) {
    folder_ = Folder(kFolder, u"Parts");
    CComPtr<IItmObject> other = Folder(kOtherFolder, u"Tools");
    item_ = Item(kItem, kFolder, u"Pump");
    CComPtr<IItmObject> deleted = Item(kDeletedItem, kFolder, u"Valve");
    CComPtr<IItmObject> kept = Item(kOtherItem, kOtherFolder, u"Gauge");
    for (IItmObject* object : {folder_.GetInterfacePtr(), other.GetInterfacePtr(), item_.GetInterfacePtr(),
                               deleted.GetInterfacePtr(), kept.GetInterfacePtr()})
        AddComplete(object);

    ScriptedAnswer answer = Returning({Folder(kFolder, u"Parts"), Item(kItem, kFolder, u"Pump"),
                                       Folder(kOtherFolder, u"Tools"), Item(kOtherItem, kOtherFolder, u"Gauge")});
    answer.deleted = {{BellquistLib::ItmObjectType_Item, kDeletedItem, VARIANT_FALSE}};
    manager_->Script("BatchRefreshTrees", answer);

    ASSERT_EQ(
        RefreshNs::RunBatchListRefresh(cache_.get(), {Find({3, kFolder, -1}), Find({3, kOtherFolder, -1})}, Receiver()),
        S_OK);
    EXPECT_THAT(log_, ElementsAre("R begin Parts", "R removed Parts Valve.<item> 4 31 20", "R end Parts 0", "R dirty"));
    EXPECT_FALSE(Find({4, kDeletedItem, -1}));
    EXPECT_TRUE(Find({4, kItem, -1}));
    EXPECT_TRUE(Find({4, kOtherItem, -1}));
    EXPECT_FALSE(FindLink({4, 3, kFolder, kDeletedItem, -1}));
    EXPECT_TRUE(FindLink({4, 3, kOtherFolder, kOtherItem, -1}));
}

TEST_F(BatchRefreshTest, ANewLinkKeepsItsDynamicType) {
    folder_ = Folder(kFolder, u"Parts");
    item_ = Item(kItem, kFolder, u"Pump");
    file_ = FileUnder(kItem, kFile);
    ASSERT_EQ(item_objects::Link(item_, file_), S_OK);
    AddComplete(folder_);
    AddComplete(item_);
    AddComplete(file_);

    CComPtr<IItmObject> f40 = FileUnder(kItem, kFile), f41 = FileUnder(kItem, kSecondFile);
    CComPtr<IItmObject> fresh = FreshItem({f40});
    ASSERT_EQ(item_objects::Link(fresh, f41, BellquistLib::LinkType_Dynamic), S_OK);
    manager_->Script("BatchRefreshTrees", Returning({fresh, f40, f41}));

    ASSERT_EQ(RefreshNs::RunBatchListRefresh(cache_.get(), {Find({4, kItem, -1})}, Receiver()), S_OK);
    // The item's links changed too: its children are loaded again on next use.
    EXPECT_THAT(log_, ElementsAre("R begin Parts\\Pump.<item>", "R added Parts\\Pump.<item> f41 1",
                                  "R changed Parts\\Pump.<item> 2", "R end Parts\\Pump.<item> 0", "R dirty"));
    // The cached item's own link manager holds the new link, dynamic.
    SAFEARRAY* raw = nullptr;
    ASSERT_EQ(item_objects::LinkManagerOf(item_)->GetLinks(BellquistLib::LinkType_Dynamic, &raw), S_OK);
    com::OwnedSafeArray dynamic(raw);
    ASSERT_TRUE(dynamic);
    RecordArray<BellquistLib::ItmLink> links(dynamic.get());
    ASSERT_EQ(links.mpoEnd() - links.mpoBegin(), 1);
    EXPECT_EQ(links.mpoBegin()->mlObjectID, kSecondFile);
    EXPECT_TRUE(FindLink({6, 4, kItem, kSecondFile, 0}));
}

// The item server merges a fetch into the item objects it is given: a
// cached item whose link manager lacked a link of the vault's (the folder's
// listing brought it without its links) holds that link once the fetch is
// over. The refresh still presents the link as new, and takes it once.
TEST_F(BatchRefreshTest, ALinkTheServerMergedIntoTheCachedItemIsTakenOnce) {
    folder_ = Folder(kFolder, u"Parts");
    item_ = Item(kItem, kFolder, u"Pump");
    file_ = FileUnder(kItem, kFile);
    AddComplete(folder_);
    AddComplete(item_);
    AddComplete(file_);
    ASSERT_TRUE(item_objects::LinkIds(item_).empty()) << "listed without its links";

    // Answers as the item server does: the given item, merged, with its file.
    class MergingProducer : public RefreshNs::BatchRefreshItemI {
    public:
        MergingProducer(IItmObject* item, IItmObject* file) : item_(item), file_(file) {}
        HRESULT mhFetch(SAFEARRAY*, SAFEARRAY** fetched, SAFEARRAY** deleted) override {
            if (deleted) *deleted = nullptr;
            if (merged_) return ItemsToSafeArray({file_}, fetched);
            merged_ = true;
            if (HRESULT hr = item_objects::Link(item_, file_, BellquistLib::LinkType_Static); FAILED(hr)) return hr;
            return ItemsToSafeArray({item_, file_}, fetched);
        }

    private:
        IItmObject* item_;
        IItmObject* file_;
        bool merged_ = false;
    } producer(item_, file_);

    EXPECT_EQ(RefreshNs::ghRunBatchRefresh(producer, *cache_, {Find({4, kItem, -1})}, Receiver()), S_OK);
    EXPECT_THAT(log_, ElementsAre("R begin Parts\\Pump.<item>", "R added Parts\\Pump.<item> f40 3",
                                  "R end Parts\\Pump.<item> 0", "R dirty"));
    EXPECT_EQ(item_objects::LinkIds(item_).size(), 1u);
    EXPECT_TRUE(FindLink({6, 4, kItem, kFile, 0}));
}

TEST_F(BatchRefreshTest, AFailingFetchTellsTheReceiverNothing) {
    CacheItemWithTwoFiles();
    ScriptedAnswer failure;
    failure.hr = kFileStateChanged;
    failure.errorDescription = u"locked";
    manager_->Script("BatchRefreshTrees", failure);
    EXPECT_EQ(RefreshNs::RunBatchListRefresh(cache_.get(), {Find({4, kItem, -1})}, Receiver()), kFileStateChanged);
    receiver_.reset();
    EXPECT_THAT(log_, ElementsAre("R finish"));
    EXPECT_EQ(item_objects::LinkIds(item_).size(), 2u);
    SetErrorInfo(0, nullptr);

    // Without an item manager there is nothing to ask.
    ASSERT_EQ(vault_->mhReset(), S_OK);
    EXPECT_EQ(RefreshNs::RunBatchListRefresh(cache_.get(), {}, nullptr), E_POINTER);
}

}  // namespace
