// The client library's tree fetch (main slot 5) over the seeded item tree
// (browse_fixture.h), as the item server's tree fetch calls it.
#include "browse_fixture.h"

#include "com_testing/bstr_text.h"
#include "com_testing/pending_error_info.h"
#include "common/error_codes.h"
#include "vaultdb/transaction.h"

#include <map>
#include <vector>
#include <set>
#include <tuple>

namespace {

using namespace tavrosk_test;
using BellquistLib::DelOrDestroyed;
using BellquistLib::ItmObjectData;

// Where a fetched object hangs: {type, id, parent type, parent id}.
using Place = std::tuple<LONG, LONG, LONG, LONG>;

std::set<Place> PlacesOf(const Received<ItmObjectData>& records) {
    std::set<Place> places;
    for (const ItmObjectData& record : records)
        places.insert({record.meObjectType, record.mlObjectID, record.meParentDocType, record.mlParentObjectID});
    return places;
}

const ItmObjectData* Find(const Received<ItmObjectData>& records, LONG type, LONG id, LONG parentId) {
    for (const ItmObjectData& record : records)
        if (record.meObjectType == type && record.mlObjectID == id && record.mlParentObjectID == parentId)
            return &record;
    return nullptr;
}

class TreeFetchTest : public BrowseTest {
protected:
    struct Fetched {
        HRESULT hr = E_FAIL;
        SAFEARRAY* fetched = nullptr;
        SAFEARRAY* deleted = nullptr;
    };
    Fetched Fetch(InputRecords& input, bool recursive, LONG levels, LONG options = 0, SAFEARRAY* cached = nullptr) {
        Fetched result;
        result.hr = client_->FetchTrees(recursive ? VARIANT_TRUE : VARIANT_FALSE, options, VARIANT_FALSE, levels,
                                        input.get(), &result.fetched, cached, &result.deleted);
        return result;
    }
};

TEST_F(TreeFetchTest, RootItemFolderGivesItselfItsSubFolderAndItsItemsButNothingDeeper) {
    InputRecords input(1);
    input.Set(0, 3, vault_.itemsFolder);
    Fetched result = Fetch(input, false, 0);
    ASSERT_EQ(result.hr, S_OK);
    Received<ItmObjectData> records(result.fetched);
    Received<DelOrDestroyed> deleted(result.deleted);
    EXPECT_EQ(PlacesOf(records), (std::set<Place>{{3, vault_.itemsFolder, 3, 1},
                                                  {3, vault_.partsFolder, 3, vault_.itemsFolder},
                                                  {4, itemC_, 3, vault_.itemsFolder}}));
    EXPECT_EQ(deleted.size(), 0);

    const ItmObjectData* parts = Find(records, 3, vault_.partsFolder, vault_.itemsFolder);
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(com_testing::Text(parts->moFilename), u"Parts");
    EXPECT_EQ(com_testing::Text(parts->moPath), u"\\<items>\\Parts\\");  // a folder's own path
    EXPECT_EQ(parts->mlParentProjectID, vault_.itemsFolder);
    EXPECT_EQ(parts->mbHasChildren, VARIANT_TRUE);
    const ItmObjectData* c = Find(records, 4, itemC_, vault_.itemsFolder);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(com_testing::Text(c->moFilename), u"C.<item>");
    EXPECT_EQ(com_testing::Text(c->moPath), u"\\<items>\\");  // the folder it lies in
    EXPECT_EQ(c->mlAttachedVersion, 1);
    EXPECT_EQ(c->mlLatestVersion, 1);
    EXPECT_EQ(c->moModified, 46020.25);
    EXPECT_EQ(c->mbHasChildren, VARIANT_TRUE);
    EXPECT_EQ(c->mbIsUpToDate, 1);
}

TEST_F(TreeFetchTest, LevelsLimitARecursiveFetchAndZeroOrLessMeansAll) {
    // Depth below the root item folder: 1 Parts, C; 2 A, B (in Parts), A, B
    // (under C); 3 the files and BOM of A and B, A under B.
    const struct {
        LONG levels;
        size_t records;
    } cases[] = {{1, 3}, {2, 7}, {3, 11}, {0, 11}, {-1, 11}};
    for (const auto& c : cases) {
        InputRecords input(1);
        input.Set(0, 3, vault_.itemsFolder);
        Fetched result = Fetch(input, true, c.levels);
        ASSERT_EQ(result.hr, S_OK);
        Received<ItmObjectData> records(result.fetched);
        Received<DelOrDestroyed> deleted(result.deleted);
        EXPECT_EQ(size_t(records.size()), c.records) << "levels " << c.levels;
        EXPECT_EQ(PlacesOf(records).size(), size_t(records.size())) << "one record per object and parent";
    }
}

TEST_F(TreeFetchTest, AnItemGivesOneRecordPerParentItHangsUnderAndItsChildrenOnce) {
    InputRecords input(1);
    input.Set(0, 3, vault_.itemsFolder);
    Fetched result = Fetch(input, true, 0);
    ASSERT_EQ(result.hr, S_OK);
    Received<ItmObjectData> records(result.fetched);
    Received<DelOrDestroyed> deleted(result.deleted);
    // Multisets: a placement reported twice would show.
    std::multiset<Place> parentsOfA, childrenOfA;
    for (const ItmObjectData& record : records) {
        if (record.meObjectType == 4 && record.mlObjectID == itemA_)
            parentsOfA.insert({4, itemA_, record.meParentDocType, record.mlParentObjectID});
        if (record.mlParentObjectID == itemA_ && record.meParentDocType == 4)
            childrenOfA.insert({record.meObjectType, record.mlObjectID, 4, itemA_});
    }
    EXPECT_EQ(parentsOfA, (std::multiset<Place>{
                              {4, itemA_, 3, vault_.partsFolder}, {4, itemA_, 4, itemB_}, {4, itemA_, 4, itemC_}}));
    EXPECT_EQ(childrenOfA, (std::multiset<Place>{{6, vault_.bracket, 4, itemA_}, {6, vault_.plate, 4, itemA_}}));
    // A is checked out to the test's view, whatever parent it is reported under.
    for (const ItmObjectData& record : records)
        if (record.meObjectType == 4 && record.mlObjectID == itemA_) {
            EXPECT_EQ(record.moLockViewID, kViewGuid);
            EXPECT_EQ(record.mlLockedBy, vault_.alice);
            EXPECT_EQ(com_testing::Text(record.moLockedBy), u"Alice");
            EXPECT_EQ(record.mlDynLinkedFileVersion, 2);
        }
}

// The records of an object placed more than once (item A hangs under three
// parents) each hold its texts, every one a BSTR of its own (none null,
// none shared), so that each record's owner frees its own.
TEST_F(TreeFetchTest, EachRecordOfAnObjectPlacedMoreThanOnceHoldsItsOwnTexts) {
    InputRecords input(1);
    input.Set(0, 3, vault_.itemsFolder);
    Fetched result = Fetch(input, true, 0);
    ASSERT_EQ(result.hr, S_OK);
    Received<ItmObjectData> records(result.fetched);
    Received<DelOrDestroyed> deleted(result.deleted);
    const auto textsOf = [](const ItmObjectData& record) {
        return std::vector<BSTR>{record.moFilename, record.moPath,     record.moConfigName,
                                 record.moLockedBy, record.moLockedPath, record.moState,
                                 record.moDomain,   record.moAlternateName, record.mbsLinkedFile};
    };
    std::vector<std::vector<BSTR>> ofA;
    for (const ItmObjectData& record : records)
        if (record.meObjectType == 4 && record.mlObjectID == itemA_) ofA.push_back(textsOf(record));
    ASSERT_EQ(ofA.size(), 3u);
    EXPECT_EQ(com_testing::Text(ofA[0][0]), u"A.<item>");
    EXPECT_EQ(com_testing::Text(ofA[0][3]), u"Alice");
    std::set<BSTR> distinct;
    for (const std::vector<BSTR>& texts : ofA)
        for (size_t field = 0; field < texts.size(); ++field) {
            EXPECT_NE(texts[field], nullptr) << "field " << field;
            EXPECT_EQ(com_testing::Text(texts[field]), com_testing::Text(ofA[0][field])) << "field " << field;
            distinct.insert(texts[field]);
        }
    EXPECT_EQ(distinct.size(), 3 * ofA[0].size());
}

// The library keeps the texts it reads in blocks of its own until it makes
// the records: many long names, more than one block holds, and a name longer
// than a block, with a null code unit inside, come back whole.
TEST_F(TreeFetchTest, ManyAndLongTextsComeBackWhole) {
    std::map<LONG, std::u16string> names;
    for (int i = 0; i < 150; ++i) {
        const std::u16string name = std::u16string(250, static_cast<char16_t>(u'a' + i % 26)) +
                                    static_cast<char16_t>(u'0' + i / 26) + u".<item>";
        names[AddItem(name, vault_.partsFolder)] = name;
    }
    std::u16string longest(40000, u'x');
    longest += u'\0';
    longest += u"tail.<item>";
    names[AddItem(longest, vault_.partsFolder)] = longest;

    InputRecords input(1);
    input.Set(0, 3, vault_.partsFolder);
    Fetched result = Fetch(input, false, 0);
    ASSERT_EQ(result.hr, S_OK);
    Received<ItmObjectData> records(result.fetched);
    Received<DelOrDestroyed> deleted(result.deleted);
    for (const auto& [id, name] : names) {
        const ItmObjectData* record = Find(records, 4, id, vault_.partsFolder);
        ASSERT_NE(record, nullptr) << id;
        EXPECT_EQ(com_testing::Text(record->moFilename), name) << id;
        EXPECT_EQ(com_testing::Text(record->moPath), u"\\<items>\\Parts\\") << id;
    }
}

TEST_F(TreeFetchTest, EveryRecordKeepsTheLinkRules) {
    InputRecords input(1);
    input.Set(0, 3, vault_.itemsFolder);
    Fetched result = Fetch(input, true, 0);
    ASSERT_EQ(result.hr, S_OK);
    Received<ItmObjectData> records(result.fetched);
    Received<DelOrDestroyed> deleted(result.deleted);
    std::map<LONG, int> dynamicLinksOf;
    for (const ItmObjectData& record : records) {
        SCOPED_TRACE(testing::Message() << "type " << record.meObjectType << " id " << record.mlObjectID);
        EXPECT_NE(record.meObjectType, 8) << "cut lists are never reported";
        if (record.meObjectType == 6)
            EXPECT_TRUE(record.meLinkType == 1 || record.meLinkType == 2);
        else
            EXPECT_EQ(record.meLinkType, 3);
        EXPECT_EQ(record.meLinkOperation, 1);
        if (record.meLinkType == 1) ++dynamicLinksOf[record.mlParentObjectID];
    }
    EXPECT_EQ(dynamicLinksOf, (std::map<LONG, int>{{itemA_, 1}}));
    // C links B with a static link type in the vault: reported as a BOM link.
    const ItmObjectData* b = Find(records, 4, itemB_, itemC_);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->meLinkType, 3);
}

TEST_F(TreeFetchTest, VersionsFollowTheOptions) {
    // A links bracket dynamically at version 1 of 2 and plate statically at
    // version 1 of 2.
    const struct {
        LONG options;
        LONG bracket, plate;
    } cases[] = {{0, 2, 1}, {2, 2, 1}, {1, 2, 2}, {1 | 8, 2, 1}};
    for (const auto& c : cases) {
        InputRecords input(1);
        input.Set(0, 4, itemA_);
        Fetched result = Fetch(input, true, 0, c.options);
        ASSERT_EQ(result.hr, S_OK);
        Received<ItmObjectData> records(result.fetched);
        Received<DelOrDestroyed> deleted(result.deleted);
        const ItmObjectData* bracket = Find(records, 6, vault_.bracket, itemA_);
        const ItmObjectData* plate = Find(records, 6, vault_.plate, itemA_);
        ASSERT_TRUE(bracket && plate);
        EXPECT_EQ(bracket->mlAttachedVersion, c.bracket) << "options " << c.options;
        EXPECT_EQ(bracket->meLinkType, 1);
        EXPECT_EQ(plate->mlAttachedVersion, c.plate) << "options " << c.options;
        EXPECT_EQ(plate->meLinkType, 2);
        EXPECT_EQ(plate->mlLatestVersion, 2);
        EXPECT_EQ(plate->moModified, c.plate == 1 ? 46001.5 : 46010.5) << "the time of the version reported";
        EXPECT_EQ(com_testing::Text(plate->moPath), u"\\Cad\\");
        EXPECT_EQ(plate->mlParentProjectID, vault_.cadFolder);
    }
}

TEST_F(TreeFetchTest, RecordsComeInputFirstThenLevelByLevelInTheVaultsOrder) {
    // Each level's objects expanded in the order they were placed: a folder's
    // sub-folders by path, then its items by name; an item's links in the
    // order they were made; an object met again is not expanded again.
    InputRecords input(1);
    input.Set(0, 3, vault_.itemsFolder);
    Fetched result = Fetch(input, true, 0);
    ASSERT_EQ(result.hr, S_OK);
    Received<ItmObjectData> records(result.fetched);
    Received<DelOrDestroyed> deleted(result.deleted);
    const std::vector<Place> expected = {
        {3, vault_.itemsFolder, 3, 1},
        {3, vault_.partsFolder, 3, vault_.itemsFolder},
        {4, itemC_, 3, vault_.itemsFolder},
        {4, itemA_, 3, vault_.partsFolder},
        {4, itemB_, 3, vault_.partsFolder},
        {4, itemA_, 4, itemC_},
        {4, itemB_, 4, itemC_},
        {6, vault_.bracket, 4, itemA_},
        {6, vault_.plate, 4, itemA_},
        {7, bom_, 4, itemB_},
        {4, itemA_, 4, itemB_},
    };
    std::vector<Place> places;
    for (const ItmObjectData& record : records)
        places.emplace_back(record.meObjectType, record.mlObjectID, record.meParentDocType, record.mlParentObjectID);
    EXPECT_EQ(places, expected);
}

TEST_F(TreeFetchTest, EdgesOfTheTreeReadAsAWhole) {
    // Beside the fixture's tree: an empty folder; an item D linking a file
    // the vault never had, a deleted file, bracket at version 1 of 6 with its
    // configuration and plate dynamically with a configuration it lacks;
    // plate checked out by Bob in a view whose GUID does not read.
    using vennacle_test::Sql;
    vaultdb::Database& db = *vault_.db;
    const LONG empty = vennacle_test::AddFolder(db, vault_.partsFolder, u"Empty", u"\\<items>\\Parts\\Empty\\");
    const LONG gone = vennacle_test::AddFile(db, vault_.cadFolder, u"gone.zvkprt", 1, vault_.alice);
    Sql(db, "UPDATE documents SET deleted = 1 WHERE id = ?", {gone});
    for (int32_t version = 3; version <= 6; ++version)
        Sql(db, "INSERT INTO document_versions (document_id, version, modified_utc, user_id) VALUES (?, ?, ?, ?)",
            {vault_.bracket, version, 46100.0 + version, vault_.alice});
    Sql(db, "UPDATE documents SET latest_version = 6 WHERE id = ?", {vault_.bracket});
    const LONG d = AddItem(u"D.<item>", vault_.partsFolder);
    Link(d, 6, 5555, 2, 1);
    Link(d, 6, gone, 2, 1);
    Link(d, 6, vault_.bracket, 2, 1);
    Link(d, 6, vault_.plate, 1, 1);
    Sql(db, "UPDATE links SET child_config_id = ? WHERE parent_id = ? AND child_id = ?",
        {vault_.defaultConfig, d, vault_.bracket});
    Sql(db, "UPDATE links SET child_config_id = 999 WHERE parent_id = ? AND child_id = ?", {d, vault_.plate});
    Sql(db,
        "INSERT INTO locks (document_id, user_id, view_guid, computer, locked_path) VALUES (?, ?, 'none', 'PC', "
        "'C:\\Views\\Bob\\Cad\\plate.zvkprt')",
        {vault_.plate, vault_.bob});

    InputRecords input(1);
    input.Set(0, 3, vault_.itemsFolder);
    Fetched result = Fetch(input, true, 0);
    ASSERT_EQ(result.hr, S_OK);
    Received<ItmObjectData> records(result.fetched);
    Received<DelOrDestroyed> deleted(result.deleted);

    const struct {
        const char* what;
        Place place;
        VARIANT_BOOL hasChildren;
        LONG attached, latest, config, lockedBy;
        const char16_t* configName;
        DATE modified;
    } cases[] = {
        {"an empty folder", {3, empty, 3, vault_.partsFolder}, VARIANT_FALSE, 0, 0, -1, 0, u"", 0},
        {"a file at an older version: that version's time",
         {6, vault_.bracket, 4, d},
         VARIANT_FALSE,
         1,
         6,
         vault_.defaultConfig,
         0,
         u"Default",
         46001.5},
        {"a file following the latest version: the latest's time",
         {6, vault_.bracket, 4, itemA_},
         VARIANT_FALSE,
         6,
         6,
         -1,
         0,
         u"",
         46106.0},
        {"a file checked out by another user, linked with a configuration it lacks",
         {6, vault_.plate, 4, d},
         VARIANT_FALSE,
         2,
         2,
         -1,
         vault_.bob,
         u"",
         46010.5},
        {"an item linking missing files", {4, d, 3, vault_.partsFolder}, VARIANT_TRUE, 1, 1, -1, 0, u"", 46020.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [type, id, parentType, parentId] = c.place;
        const ItmObjectData* record = Find(records, type, id, parentId);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->meParentDocType, parentType);
        EXPECT_EQ(record->mbHasChildren, c.hasChildren);
        EXPECT_EQ(record->mlAttachedVersion, c.attached);
        EXPECT_EQ(record->mlLatestVersion, c.latest);
        EXPECT_EQ(record->mlConfigID, c.config);
        EXPECT_EQ(com_testing::Text(record->moConfigName), c.configName);
        EXPECT_EQ(record->mlLockedBy, c.lockedBy);
        EXPECT_EQ(record->moModified, c.modified);
    }
    const ItmObjectData* plate = Find(records, 6, vault_.plate, d);
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(com_testing::Text(plate->moLockedBy), u"Bob");
    EXPECT_EQ(plate->moLockViewID, GUID{}) << "a view GUID that does not read is no view";
    const ItmObjectData* itemD = Find(records, 4, d, vault_.partsFolder);
    ASSERT_NE(itemD, nullptr);
    EXPECT_EQ(itemD->mlDynLinkedFileVersion, 2) << "plate, its dynamic file";
    std::set<Place> underD, underEmpty;
    for (const ItmObjectData& record : records) {
        if (record.meParentDocType == 4 && record.mlParentObjectID == d)
            underD.insert({record.meObjectType, record.mlObjectID, 4, d});
        if (record.meParentDocType == 3 && record.mlParentObjectID == empty)
            underEmpty.insert({record.meObjectType, record.mlObjectID, 3, empty});
    }
    EXPECT_EQ(underD, (std::set<Place>{{6, vault_.bracket, 4, d}, {6, vault_.plate, 4, d}}))
        << "missing and deleted files are not reported";
    EXPECT_TRUE(underEmpty.empty());
    EXPECT_EQ(deleted.size(), 0);
}

TEST_F(TreeFetchTest, AnInputItemHangsUnderTheParentItNamesAndIsFoundByIdOrByName) {
    InputRecords input(2);
    ItmObjectData& underC = input.Set(0, 4, 0, u"a.<ITEM>");  // by name, case-insensitive
    underC.meParentDocType = BellquistLib::ItmObjectType_Item;
    underC.mlParentObjectID = itemC_;
    input.Set(1, 0, itemB_);  // no type: an item only when the input is by id only
    const struct {
        LONG options;
        bool findsB;
    } cases[] = {{16, true}, {0, false}};
    for (const auto& c : cases) {
        Fetched result = Fetch(input, false, 0, c.options);
        ASSERT_EQ(result.hr, S_OK);
        Received<ItmObjectData> records(result.fetched);
        Received<DelOrDestroyed> deleted(result.deleted);
        EXPECT_NE(Find(records, 4, itemA_, itemC_), nullptr) << "options " << c.options;
        EXPECT_EQ(Find(records, 4, itemB_, vault_.partsFolder) != nullptr, c.findsB) << "options " << c.options;
        EXPECT_EQ(deleted.size(), 0);
    }
}

TEST_F(TreeFetchTest, DeletedListNamesTheInputAndCachedObjectsTheVaultNoLongerHas) {
    using vennacle_test::Sql;
    vaultdb::Database& db = *vault_.db;
    // B deleted (logged), plate destroyed (row gone, logged), C deleted
    // without a log entry.
    Sql(db, "UPDATE documents SET deleted = 1 WHERE id = ?", {itemB_});
    Sql(db, "INSERT INTO deleted_objects (object_type, object_id, destroyed, time_utc) VALUES (4, ?, 0, 46030)",
        {itemB_});
    Sql(db, "DELETE FROM documents WHERE id = ?", {vault_.plate});
    Sql(db, "INSERT INTO deleted_objects (object_type, object_id, destroyed, time_utc) VALUES (6, ?, 1, 46030)",
        {vault_.plate});
    Sql(db, "UPDATE documents SET deleted = 1 WHERE id = ?", {itemC_});

    InputRecords input(3);
    input.Set(0, 4, itemA_);
    input.Set(1, 4, itemB_);
    input.Set(2, 4, itemC_);
    InputRecords cached(4);
    cached.Set(0, 6, vault_.plate);
    cached.Set(1, 6, vault_.bracket);
    cached.Set(2, 4, 9999);          // never in the vault
    cached.Set(3, 6, vault_.plate);  // twice, reported once
    Fetched result = Fetch(input, true, 1, 0, cached.get());
    ASSERT_EQ(result.hr, S_OK);
    Received<ItmObjectData> records(result.fetched);
    Received<DelOrDestroyed> deleted(result.deleted);
    std::set<std::tuple<LONG, LONG, VARIANT_BOOL>> gone;
    for (const DelOrDestroyed& entry : deleted) gone.insert({entry.meType, entry.mlId, entry.mbDestroyed});
    EXPECT_EQ(gone, (std::set<std::tuple<LONG, LONG, VARIANT_BOOL>>{{4, itemB_, VARIANT_FALSE},
                                                                    {4, itemC_, VARIANT_FALSE},
                                                                    {6, vault_.plate, VARIANT_TRUE},
                                                                    {4, 9999, VARIANT_TRUE}}));
    // Only A is fetched, without its destroyed file.
    EXPECT_EQ(PlacesOf(records), (std::set<Place>{{4, itemA_, 3, vault_.partsFolder}, {6, vault_.bracket, 4, itemA_}}));
}

TEST_F(TreeFetchTest, AnItemAskedForAsAFileOrAFileAsAnItemIsNotInTheVault) {
    InputRecords input(2);
    input.Set(0, 6, itemA_);
    input.Set(1, 4, vault_.bracket);
    // Then each under its own type, after the misses.
    InputRecords cached(2);
    cached.Set(0, 4, itemA_);
    cached.Set(1, 6, vault_.bracket);
    Fetched result = Fetch(input, false, 0, 0, cached.get());
    ASSERT_EQ(result.hr, S_OK);
    Received<ItmObjectData> records(result.fetched);
    Received<DelOrDestroyed> deleted(result.deleted);
    EXPECT_EQ(records.size(), 0);
    std::set<std::tuple<LONG, LONG, VARIANT_BOOL>> gone;
    for (const DelOrDestroyed& entry : deleted) gone.insert({entry.meType, entry.mlId, entry.mbDestroyed});
    EXPECT_EQ(gone, (std::set<std::tuple<LONG, LONG, VARIANT_BOOL>>{{6, itemA_, VARIANT_TRUE},
                                                                    {4, vault_.bracket, VARIANT_TRUE}}));
}

TEST_F(TreeFetchTest, BadCallsGiveTheirCodesAndNoArrays) {
    InputRecords input(1);
    input.Set(0, 4, itemA_);
    SAFEARRAY* fetched = reinterpret_cast<SAFEARRAY*>(1);
    SAFEARRAY* deleted = reinterpret_cast<SAFEARRAY*>(1);
    EXPECT_EQ(client_->FetchTrees(VARIANT_TRUE, 0, VARIANT_FALSE, 0, input.get(), nullptr, nullptr, &deleted),
              E_POINTER);
    // An array of other records.
    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 3);
    EXPECT_EQ(client_->FetchTrees(VARIANT_TRUE, 0, VARIANT_FALSE, 0, bytes, &fetched, nullptr, &deleted), E_INVALIDARG);
    EXPECT_EQ(com_testing::TakePendingDescription(), u"The array does not hold records of the expected type.");
    SafeArrayDestroy(bytes);
    // No input: empty lists.
    Fetched empty;
    ASSERT_EQ(client_->FetchTrees(VARIANT_TRUE, 0, VARIANT_FALSE, 0, nullptr, &empty.fetched, nullptr, &empty.deleted),
              S_OK);
    EXPECT_EQ(Received<ItmObjectData>(empty.fetched).size(), 0);
    EXPECT_EQ(Received<DelOrDestroyed>(empty.deleted).size(), 0);

    ASSERT_EQ(client_->Logout(), S_OK);
    EXPECT_EQ(client_->FetchTrees(VARIANT_TRUE, 0, VARIANT_FALSE, 0, input.get(), &fetched, nullptr, &deleted),
              E_OXN_NOT_LOGGED_IN);
    EXPECT_EQ(fetched, nullptr);
}

// While another connection writes (a check-out whose progress window runs
// its message loop), the fetch and the listing read the last committed state
// at once instead of waiting for the writer.
TEST_F(TreeFetchTest, FetchAndListingReadTheCommittedStateWhileAnotherConnectionWrites) {
    auto fetchedName = [&] {
        InputRecords input(1);
        input.Set(0, 3, vault_.itemsFolder);
        Fetched result = Fetch(input, false, 0);
        EXPECT_EQ(result.hr, S_OK);
        Received<ItmObjectData> records(result.fetched);
        Received<DelOrDestroyed> deleted(result.deleted);
        const ItmObjectData* parts = Find(records, 3, vault_.partsFolder, vault_.itemsFolder);
        return parts ? com_testing::Text(parts->moFilename) : std::u16string();
    };
    auto listedName = [&] {
        SAFEARRAY* children = nullptr;
        EXPECT_EQ(services_->ListFolder(vault_.itemsFolder, 0, 0, 3, nullptr, 0, &children), S_OK);
        Received<ItmObjectData> records(children);
        return records.size() > 0 ? com_testing::Text(records[0].moFilename) : std::u16string();
    };
    vaultdb::Transaction writing(*vault_.db);
    ASSERT_EQ(writing.Begin(), S_OK);
    vennacle_test::Sql(*vault_.db, "UPDATE folders SET name = 'Spares' WHERE id = ?", {vault_.partsFolder});
    EXPECT_EQ(fetchedName(), u"Parts") << "the new name is not committed yet";
    EXPECT_EQ(listedName(), u"Parts");
    ASSERT_EQ(writing.Commit(), S_OK);
    EXPECT_EQ(fetchedName(), u"Spares");
    EXPECT_EQ(listedName(), u"Spares");
}

}  // namespace
