// The item cache's map type: the flat hash table beside the ordered map must
// answer as the ordered map alone would, also where its own machinery shows -
// keys whose hashes collide in a tiny table, runs that wrap around its end,
// erasures in the middle of a run, a walk that erases what it passes, and a
// growth while a walk is under way - and its stamp must change whenever an
// answer given before may no longer stand.
#include "explorer/data/cache_index.h"
#include "explorer/data/cache_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

// Hashes that force collisions: every key the same, three hashes for all
// keys, and the cache's own.
struct OneHash {
    size_t operator()(const CacheObjKey&) const noexcept { return 42; }
};
struct ThreeHashes {
    size_t operator()(const CacheObjKey& key) const noexcept { return static_cast<size_t>(key.mlObjectID % 3) * 977; }
};

template <class Hash>
using Index = CacheIndex<CacheObjKey, int, CacheKeyLess, Hash>;
using Model = std::map<CacheObjKey, int, CacheKeyLess>;

CacheObjKey KeyOf(uint32_t n) { return CacheObjKey{4, static_cast<LONG>(n), n % 4 == 0 ? 2 : -1}; }

// The index holds exactly what the model does: every key of 0..range-1 found
// or not alike, and the walk in the same order.
template <class Hash>
void ExpectSame(const Index<Hash>& index, const Model& model, uint32_t range) {
    ASSERT_EQ(index.size(), model.size());
    for (uint32_t n = 0; n < range; ++n) {
        const CacheObjKey key = KeyOf(n);
        auto expected = model.find(key);
        auto found = index.find(key);
        ASSERT_EQ(found == index.end(), expected == model.end()) << n;
        ASSERT_EQ(index.contains(key), expected != model.end()) << n;
        if (expected != model.end()) ASSERT_EQ(found->second, expected->second) << n;
    }
    auto walked = index.begin();
    for (const auto& [key, value] : model) {
        ASSERT_NE(walked, index.end());
        EXPECT_TRUE(walked->first == key);
        EXPECT_EQ(walked->second, value);
        ++walked;
    }
    EXPECT_EQ(walked, index.end());
}

// A fixed series of insertions, replacements and erasures (by key and by
// iterator) over a small key range, so that hits, misses and re-insertions
// of erased keys mix; checked against the model after every step.
template <class Hash>
void RunSeries(uint32_t range, int steps, uint32_t seed) {
    Index<Hash> index;
    Model model;
    uint32_t state = seed;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int step = 0; step < steps; ++step) {
        const CacheObjKey key = KeyOf(next() % range);
        const int value = step;
        switch (next() % 5) {
        case 0:
        case 1: {
            const bool placed = index.try_emplace(key, value).second;
            EXPECT_EQ(placed, model.try_emplace(key, value).second);
            break;
        }
        case 2:
            index.insert_or_assign(key, value);
            model.insert_or_assign(key, value);
            break;
        case 3:
            EXPECT_EQ(index.erase(key), model.erase(key));
            break;
        case 4:
            if (auto found = index.find(key); found != index.end()) {
                auto after = index.erase(found);
                auto modelAfter = model.erase(model.find(key));
                EXPECT_EQ(after == index.end(), modelAfter == model.end());
                if (modelAfter != model.end()) EXPECT_TRUE(after->first == modelAfter->first);
            }
            break;
        }
        ASSERT_NO_FATAL_FAILURE(ExpectSame(index, model, range)) << "step " << step;
    }
    index.clear();
    EXPECT_TRUE(index.empty());
    EXPECT_EQ(index.find(KeyOf(0)), index.end());
    index.try_emplace(KeyOf(7), 7);
    EXPECT_EQ(index.at(KeyOf(7)), 7);
}

TEST(CacheIndexTest, AnswersAsTheOrderedMapAlone) {
    const struct {
        const char* name;
        void (*run)(uint32_t, int, uint32_t);
        uint32_t range;
        int steps;
    } cases[] = {
        // One run through the whole table: every probe and every erasure's
        // shift walks it, and it wraps around the table's end.
        {"every key one hash", RunSeries<OneHash>, 24, 600},
        // Three runs that meet and interleave as the table fills.
        {"three hashes", RunSeries<ThreeHashes>, 60, 1500},
        // The cache's own hash over a range that grows the table several
        // times and shrinks it back to few keys.
        {"the cache's hash", RunSeries<CacheKeyHash>, 400, 4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.run(c.range, c.steps, 12345);
    }
}

// Walks that change the index under way, for each hash: erasing every other
// entry passed, and inserting until the table grows. The walk goes on in the
// keys' order from where it was.
template <class Hash>
void EraseWhileWalking() {
    Index<Hash> index;
    Model model;
    for (uint32_t n = 0; n < 50; ++n) {
        index.try_emplace(KeyOf(n), static_cast<int>(n));
        model.try_emplace(KeyOf(n), static_cast<int>(n));
    }
    bool drop = true;
    for (auto entry = index.begin(); entry != index.end(); drop = !drop) {
        if (!drop) {
            ++entry;
            continue;
        }
        model.erase(entry->first);
        entry = index.erase(entry);
    }
    EXPECT_EQ(index.size(), 25u);
    ExpectSame(index, model, 50);
}

template <class Hash>
void GrowWhileWalking() {
    Index<Hash> index;
    Model model;
    for (uint32_t n = 0; n < 4; ++n) {
        index.try_emplace(KeyOf(n * 2), 0);
        model.try_emplace(KeyOf(n * 2), 0);
    }
    const size_t slotsBefore = index.slot_count();
    std::vector<CacheObjKey> walked;
    uint32_t added = 1;
    for (auto entry = index.begin(); entry != index.end(); ++entry) {
        walked.push_back(entry->first);
        // Odd keys only, so the walk meets some before and some after it;
        // for a few steps, or the walk would never end.
        for (int i = 0; i < 8 && added < 130; ++i, added += 2) {
            index.try_emplace(KeyOf(added), 1);
            model.try_emplace(KeyOf(added), 1);
        }
    }
    EXPECT_GT(index.slot_count(), slotsBefore) << "the table grew during the walk";
    // Strictly ascending: nothing passed twice, nothing out of order.
    for (size_t i = 1; i < walked.size(); ++i) EXPECT_TRUE(CacheKeyLess()(walked[i - 1], walked[i])) << i;
    ExpectSame(index, model, added);
}

TEST(CacheIndexTest, AWalkMayEraseWhatItPassesAndSurvivesAGrowth) {
    const struct {
        const char* name;
        void (*run)();
    } cases[] = {
        {"erase, every key one hash", EraseWhileWalking<OneHash>},
        {"erase, the cache's hash", EraseWhileWalking<CacheKeyHash>},
        {"grow, every key one hash", GrowWhileWalking<OneHash>},
        {"grow, the cache's hash", GrowWhileWalking<CacheKeyHash>},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

TEST(CacheIndexTest, TheStampChangesWhereAnAnswerGivenMayNoLongerStand) {
    using Plain = Index<CacheKeyHash>;
    const struct {
        const char* name;
        void (*change)(Plain&);
        bool changes;
    } cases[] = {
        {"a new key", [](Plain& index) { index.try_emplace(KeyOf(9), 9); }, false},
        {"a key already there", [](Plain& index) { index.try_emplace(KeyOf(1), 5); }, false},
        {"a lookup", [](Plain& index) { (void)index.find(KeyOf(1)); }, false},
        {"a growth",
         [](Plain& index) {
             for (uint32_t n = 10; n < 100; ++n) index.try_emplace(KeyOf(n), 0);
         },
         false},
        {"a value replaced", [](Plain& index) { index.insert_or_assign(KeyOf(1), 5); }, true},
        {"a new key assigned", [](Plain& index) { index.insert_or_assign(KeyOf(9), 5); }, false},
        {"a reference handed out", [](Plain& index) { index[KeyOf(1)] = 5; }, true},
        {"an erasure by key", [](Plain& index) { index.erase(KeyOf(1)); }, true},
        {"an erasure of a key not there", [](Plain& index) { index.erase(KeyOf(9)); }, false},
        {"an erasure by iterator", [](Plain& index) { index.erase(index.find(KeyOf(1))); }, true},
        {"emptied", [](Plain& index) { index.clear(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Plain index;
        for (uint32_t n = 0; n < 3; ++n) index.try_emplace(KeyOf(n), static_cast<int>(n));
        const uint64_t before = index.stamp();
        c.change(index);
        EXPECT_EQ(index.stamp() != before, c.changes);
        // No other index ever shows the stamp.
        Plain other;
        EXPECT_NE(other.stamp(), index.stamp());
        EXPECT_NE(other.stamp(), before);
    }
}

}  // namespace
