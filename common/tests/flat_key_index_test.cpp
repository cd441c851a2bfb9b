#include "common/flat_key_index.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Index = FlatKeyIndex<3>;

TEST(FlatKeyIndexTest, AnEmptyIndexFindsNothing) {
    const Index index;
    EXPECT_EQ(nullptr, index.Find({4, 1, -1}));
    EXPECT_EQ(0u, index.Size());
}

// Keys that differ in one word only, negative words, and enough of them for
// several growths: every key keeps its first number, a second entry under a
// key is refused, and keys never entered stay missing. Run for the plain
// table and for one whose neighbouring ids share runs of slots, with ids in
// a row and ids that all leave the run's low bits the same.
template <class Table>
void CheckEveryKeyKeepsItsFirstNumber(int32_t idStep) {
    Table index;
    std::map<typename Table::Key, uint32_t> expected;
    uint32_t next = 0;
    for (int32_t id = -50 * idStep; id < 5000 * idStep; id += idStep) {
        for (const typename Table::Key& key : {typename Table::Key{4, id, -1}, typename Table::Key{6, id, -1},
                                               typename Table::Key{6, id, id % 3}}) {
            const auto [value, added] = index.TryEmplace(key, next);
            ASSERT_EQ(expected.try_emplace(key, next).second, added);
            ASSERT_EQ(expected.at(key), value);
            ++next;
        }
    }
    EXPECT_EQ(expected.size(), index.Size());
    for (const auto& [key, value] : expected) {
        const uint32_t* found = index.Find(key);
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(value, *found);
    }
    const int32_t seven = 7 * idStep;
    EXPECT_EQ(std::make_pair(expected.at({4, seven, -1}), false), index.TryEmplace({4, seven, -1}, 1));
    for (const typename Table::Key& missing :
         {typename Table::Key{4, 5000 * idStep, -1}, typename Table::Key{7, seven, -1},
          typename Table::Key{4, seven, 0}, typename Table::Key{5, seven, -1}})
        EXPECT_FALSE(index.Contains(missing));
}

TEST(FlatKeyIndexTest, EveryKeyKeepsItsFirstNumberThroughGrowths) {
    CheckEveryKeyKeepsItsFirstNumber<Index>(1);
    CheckEveryKeyKeepsItsFirstNumber<Index>(16);
    CheckEveryKeyKeepsItsFirstNumber<FlatKeyIndex<3, 1>>(1);
    CheckEveryKeyKeepsItsFirstNumber<FlatKeyIndex<3, 1>>(16);
    CheckEveryKeyKeepsItsFirstNumber<FlatKeyIndex<3, 1>>(3);
}

TEST(FlatKeyIndexTest, ReservedRoomTakesTheEntriesAndTheLargestNumber) {
    FlatKeyIndex<1> index;
    index.Reserve(1000);
    for (int32_t id = 0; id < 1000; ++id) index.TryEmplace({id}, UINT32_MAX);
    EXPECT_EQ(1000u, index.Size());
    ASSERT_NE(nullptr, index.Find({999}));
    EXPECT_EQ(UINT32_MAX, *index.Find({999}));
}

}  // namespace
