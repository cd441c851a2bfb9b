// The payload over real item objects in a vault cache: what its kind flags
// say of what it holds, the check of its sources for a copy, and the arrays
// it hands the item manager.
#include "explorer/interaction/drag_drop_container.h"

#include "explorer/document/report_record.h"

#include "explorer_testing/cache_fixture.h"

#include "common/error_codes.h"

#include "com/bstr.h"
#include "com/safearray.h"
#include "com/variant.h"
#include "ui/toolkit/report/report_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace BellquistLib;
using namespace item_objects;

namespace {

// The folder Parts (5) under the vault (1); the item Bracket (7) in it links
// the item Shaft (8), the file plate.part (61) and the BOM list.bom (71);
// the file loose.part (62) lies in Parts; the BOM spare.bom (72) too.
class DragDropContainerTest : public cache_testing::CacheTest {
protected:
    void SetUp() override {
        CacheTest::SetUp();
        objects_ = {Vault(kRoot),
                    Folder(5, kRoot, u"Parts"),
                    Item(7, 5, u"Bracket"),
                    Make(UnderItem(ItemRecord(8, 5, u"Shaft"), 7)),
                    Make(UnderItem(FileRecord(61, 5, -1, u"plate.part"), 7)),
                    Make(FileRecord(62, 5, -1, u"loose.part")),
                    Make(UnderItem(BomRecord(71, 5, -1, u"list.bom"), 7)),
                    Make(BomRecord(72, 5, -1, u"spare.bom"))};
        for (size_t child : {3, 4, 6}) ASSERT_EQ(Link(objects_[2], objects_[child]), S_OK);
        for (IItmObject* object : objects_) Add(object);
    }
    void TearDown() override {
        objects_.clear();
        CacheTest::TearDown();
    }

    // Nodes of the named occurrences: "folder", "item", "sub-item" (under
    // the item), "file" (under the item), "loose file", "bom" (under the
    // item), "loose bom", "vault".
    RefPtr<CTreeNode> Node(const std::string& name) {
        RefPtr<CCacheObj> object;
        if (name == "vault") object = Find({ItmObjectType_Vault, kRoot, -1});
        if (name == "folder") object = Find({ItmObjectType_ItemFolder, 5, -1});
        if (name == "item") object = Find({ItmObjectType_Item, 7, -1});
        if (name == "sub-item") object = FindLink({ItmObjectType_Item, ItmObjectType_Item, 7, 8, -1});
        if (name == "file") object = FindLink({ItmObjectType_File, ItmObjectType_Item, 7, 61, -1});
        if (name == "loose file") object = Find({ItmObjectType_File, 62, -1});
        if (name == "bom") object = FindLink({ItmObjectType_BOM, ItmObjectType_Item, 7, 71, -1});
        if (name == "loose bom") object = Find({ItmObjectType_BOM, 72, -1});
        EXPECT_TRUE(object) << name;
        return RefPtr<CTreeNode>(new CTreeNode(std::move(object)));
    }
    // A payload of the named rows' records, as a drag of them makes it.
    RefPtr<CDragDropContainer> PayloadOf(const std::vector<std::string>& names, LONG operation) {
        CXTPReportRecords records;
        for (const std::string& name : names) records.Add(new CReportRecord(Node(name), nullptr));
        return RefPtr<CDragDropContainer>(new CDragDropContainer(&records, operation, nullptr, nullptr));
    }

    std::vector<CComPtr<IItmObject>> objects_;
};

TEST_F(DragDropContainerTest, KindFlagsSumUpWhatIsHeld) {
    struct Case {
        std::vector<std::string> rows;
        DWORD flags;
    };
    const Case cases[] = {
        {{"item"}, kHoldsItem},
        {{"sub-item"}, kHoldsItemUnderItem},
        {{"loose file"}, kHoldsFile},
        {{"file"}, kHoldsFileUnderItem},
        {{"bom"}, kHoldsFileUnderItem | kHoldsBomUnderItem},
        {{"loose bom"}, 0},
        {{"folder", "vault"}, kHoldsFolder},
        {{"item", "file", "folder"}, kHoldsItem | kHoldsFileUnderItem | kHoldsFolder},
        {{}, 0},
    };
    for (const Case& c : cases) {
        const RefPtr<CDragDropContainer> payload = PayloadOf(c.rows, kPayloadDrag);
        EXPECT_EQ(payload->mlKindFlags, c.flags) << c.rows.size() << " " << (c.rows.empty() ? "" : c.rows[0]);
        EXPECT_TRUE(payload->mbHoldsNodes);
        EXPECT_TRUE(payload->moPaths.empty());  // no view, no local paths
    }
    const RefPtr<CDragDropContainer> files(
        new CDragDropContainer(std::vector<std::u16string>{u"C:\\View\\a.part"}, kPayloadFiles, nullptr, nullptr));
    EXPECT_EQ(files->mlKindFlags, static_cast<DWORD>(kHoldsPathsOnly));
    EXPECT_FALSE(files->mbHoldsNodes);
    const RefPtr<CDragDropContainer> none(
        new CDragDropContainer(std::vector<std::u16string>{}, kPayloadFiles, nullptr, nullptr));
    EXPECT_EQ(none->mlKindFlags, 0u);
    EXPECT_FALSE(none->mbCanDropOn(Node("item")));  // refused everywhere
}

TEST_F(DragDropContainerTest, ACopyIsCheckedByItsFirstNodeThatIsNoFile) {
    struct Case {
        std::vector<std::string> rows;
        LONG operation;
        HRESULT result;
    };
    const Case cases[] = {
        {{"file", "item", "folder"}, kPayloadCopy, S_OK},
        {{"file", "folder", "item"}, kPayloadCopy, E_NOTIMPL},
        {{"file", "bom"}, kPayloadCopy, S_OK},
        {{"vault"}, kPayloadCopy, E_ITEM_INVALID_ITEM_TYPE},
        {{"folder"}, kPayloadCut, S_FALSE},
        {{}, kPayloadCopy, kPayloadEmpty},
        {{"item"}, kPayloadNone, E_ITEM_INVALID_TARGET},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PayloadOf(c.rows, c.operation)->mhCheckOperationSources(), c.result)
            << c.rows.size() << " op " << c.operation;
    const RefPtr<CDragDropContainer> files(
        new CDragDropContainer(std::vector<std::u16string>{u"a"}, kPayloadFiles, nullptr, nullptr));
    EXPECT_EQ(files->mhCheckOperationSources(), S_OK);
    EXPECT_TRUE(gbIsPayloadOperation(kPayloadChangeLinkType));
    EXPECT_FALSE(gbIsPayloadOperation(8));
}

TEST_F(DragDropContainerTest, TheArraysHoldTheItemsOrThePathsInOrder) {
    const RefPtr<CDragDropContainer> nodes = PayloadOf({"item", "file"}, kPayloadCopy);
    SAFEARRAY* raw = nullptr;
    bool holdsNodes = false;
    ASSERT_EQ(nodes->mhToSafeArray(&raw, &holdsNodes), S_OK);
    EXPECT_TRUE(holdsNodes);
    ASSERT_TRUE(raw);
    LONG index = 1;
    VARIANT element;
    VariantInit(&element);
    ASSERT_EQ(SafeArrayGetElement(raw, &index, &element), S_OK);
    ASSERT_EQ(element.vt, VT_DISPATCH);
    EXPECT_EQ(element.pdispVal, static_cast<IDispatch*>(objects_[4].GetInterfacePtr()));
    VariantClear(&element);
    SafeArrayDestroy(raw);

    const RefPtr<CDragDropContainer> paths(new CDragDropContainer(
        std::vector<std::u16string>{u"C:\\View\\a.part", u"C:\\View\\b.part"}, kPayloadFiles, nullptr, nullptr));
    raw = nullptr;
    ASSERT_EQ(paths->mhToSafeArray(&raw, &holdsNodes), S_OK);
    EXPECT_FALSE(holdsNodes);
    index = 1;
    ASSERT_EQ(SafeArrayGetElement(raw, &index, &element), S_OK);
    ASSERT_EQ(element.vt, VT_BSTR);
    EXPECT_EQ(com::BstrText(element.bstrVal), u"C:\\View\\b.part");
    VariantClear(&element);
    SafeArrayDestroy(raw);
    EXPECT_EQ(paths->mhToSafeArray(nullptr, nullptr), E_OXN_NULL_VALUE);

    std::vector<RefPtr<CCacheObj>> cached;
    nodes->mvGetCacheObjects(cached, &holdsNodes);
    ASSERT_EQ(cached.size(), 2u);
    EXPECT_EQ(cached[0]->moInner->mlID, 7);
    std::vector<RefPtr<CTreeNode>> held;
    EXPECT_EQ(nodes->mlGetNodes(held), 0);
    EXPECT_EQ(held.size(), 2u);
    EXPECT_EQ(nodes->mhSetNodesFromCacheObjects(cached, nullptr), E_POINTER);
}

}  // namespace
