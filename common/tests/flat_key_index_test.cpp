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
// key is refused, and keys never entered stay missing.
TEST(FlatKeyIndexTest, EveryKeyKeepsItsFirstNumberThroughGrowths) {
    Index index;
    std::map<Index::Key, uint32_t> expected;
    uint32_t next = 0;
    for (int32_t id = -50; id < 5000; ++id) {
        for (const Index::Key& key : {Index::Key{4, id, -1}, Index::Key{6, id, -1}, Index::Key{6, id, id % 3}}) {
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
    EXPECT_EQ(std::make_pair(expected.at({4, 7, -1}), false), index.TryEmplace({4, 7, -1}, 1));
    for (const Index::Key& missing : {Index::Key{4, 5000, -1}, Index::Key{7, 7, -1}, Index::Key{4, 7, 0}})
        EXPECT_FALSE(index.Contains(missing));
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
