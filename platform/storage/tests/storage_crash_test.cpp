// Crash safety of commits: whatever write fails and wherever a committing
// process dies, the file holds exactly the content before or after one
// commit, opens cleanly, and no temporary file is left to confuse anyone.
#include "format/file.h"
#include "storage_on_disk.h"
#include "storage_test_support.h"
#include "testsupport/child_process.h"
#include "testsupport/fresh_machine.h"
#include "winapi/errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

namespace storage_test {
namespace {

// Large enough that the writer needs several writes for one commit.
constexpr size_t kLargeSize = 3 << 20;

class StorageCrashTest : public testsupport::FreshMachineTest {
protected:
    void TearDown() override { storage::format::SetWriteHook({}); }

    // The generation on disk, checked byte for byte, read past any holder.
    uint32_t GenerationOnDisk() {
        HRESULT hr = S_OK;
        auto tree = ReadOnDisk(file_, &hr);
        if (tree == nullptr) {
            ADD_FAILURE() << "the file does not read: 0x" << std::hex << hr;
            return 0;
        }
        uint32_t generation = static_cast<uint32_t>(std::stoul("0" + StreamOnDisk(*tree, "gen")));
        EXPECT_EQ(Pattern(generation, 100, kLargeSize), StreamOnDisk(*tree, "data/large"));
        EXPECT_EQ(Pattern(generation, 200, 5000), StreamOnDisk(*tree, "data/nested/leaf"));
        EXPECT_EQ(Pattern(generation, 0, 100), StreamOnDisk(*tree, "data/small0"));
        return generation;
    }

    // Opening the file as a storage finds exactly that generation.
    void ExpectOpensWith(uint32_t generation) {
        ComPtr<IStorage> root;
        ASSERT_EQ(S_OK, OpenFile(file_, kOpenTransacted, &root));
        std::string problem;
        EXPECT_EQ(generation, ReadGeneration(root, kLargeSize, &problem));
        EXPECT_EQ("", problem);
    }

    void CreateWithFirstGeneration(ULONG sectorSize) {
        ComPtr<IStorage> root;
        ASSERT_EQ(S_OK, CreateFile(file_, kCreateTransacted, &root, sectorSize));
        ASSERT_EQ(S_OK, WriteGeneration(root, 1, kLargeSize));
        ASSERT_EQ(S_OK, root->Commit(STGC_DEFAULT));
    }

    fs::path file_ = machine_.root() / "cache.Items";
};

TEST_F(StorageCrashTest, AFailedWriteAtAnyPointOfACommitLeavesTheOldFileAndCanBeRetried) {
    for (ULONG sectorSize : {4096u, 512u}) {
        SCOPED_TRACE(sectorSize);
        CreateWithFirstGeneration(sectorSize);
        ComPtr<IStorage> root;
        ASSERT_EQ(S_OK, OpenFile(file_, kOpenTransacted, &root));
        ASSERT_EQ(S_OK, WriteGeneration(root, 2, kLargeSize));

        int failing = 1;
        for (;; ++failing) {
            SCOPED_TRACE(failing);
            const int error = failing % 2 ? ENOSPC : EIO;
            int writes = 0;
            storage::format::SetWriteHook([&](uint64_t, size_t) { return ++writes == failing ? error : 0; });
            HRESULT hr = root->Commit(STGC_DEFAULT);
            storage::format::SetWriteHook({});
            if (writes < failing) {
                // Every write point has failed once: this is the retry
                // that goes through, with the changes all still there.
                ASSERT_EQ(S_OK, hr);
                break;
            }
            EXPECT_EQ(error == ENOSPC ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT, hr);
            EXPECT_EQ(1u, GenerationOnDisk());
            EXPECT_TRUE(TemporaryFilesBeside(file_).empty());
        }
        EXPECT_GT(failing, 3);  // the commit really took several writes
        EXPECT_EQ(2u, GenerationOnDisk());
        root = nullptr;

        ASSERT_EQ(S_OK, OpenFile(file_, kOpenTransacted, &root));
        std::string problem;
        EXPECT_EQ(2u, ReadGeneration(root, kLargeSize, &problem));
        EXPECT_EQ("", problem);
    }
}

TEST_F(StorageCrashTest, AFailedCommitInDirectModeKeepsTheChangesPendingForTheNextCommit) {
    ComPtr<IStorage> root;
    ASSERT_EQ(S_OK, CreateFile(file_, kCreateDirect, &root));
    ASSERT_EQ(S_OK, WriteGeneration(root, 1, kLargeSize));
    storage::format::SetWriteHook([](uint64_t, size_t) { return ENOSPC; });
    EXPECT_EQ(STG_E_MEDIUMFULL, root->Commit(STGC_DEFAULT));
    storage::format::SetWriteHook({});
    HRESULT hr = S_OK;
    auto empty = ReadOnDisk(file_, &hr);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0u, empty->Root().ChildCount());
    // Nothing more to do: the last release writes what is pending.
    root = nullptr;
    EXPECT_EQ(1u, GenerationOnDisk());
}

TEST_F(StorageCrashTest, ACommitterDyingAtAnyWriteOfItsCommitLeavesTheOldGeneration) {
    CreateWithFirstGeneration(4096);
    uint32_t expected = 1;
    for (int fatalWrite = 1;; ++fatalWrite) {
        SCOPED_TRACE(fatalWrite);
        testsupport::ChildProcess committer(
            testsupport::SiblingProgram("storage_child"),
            {"die-at-write", file_.string(), std::to_string(kLargeSize), std::to_string(fatalWrite)});
        int exitCode = committer.Wait();
        if (exitCode == 0) {
            ++expected;
            EXPECT_EQ(expected, GenerationOnDisk());
            EXPECT_TRUE(TemporaryFilesBeside(file_).empty());
            EXPECT_GT(fatalWrite, 3);  // the commit really took several writes
            break;
        }
        ASSERT_EQ(128 + SIGKILL, exitCode);
        EXPECT_EQ(expected, GenerationOnDisk());
        // A commit writes into the file's free space: nothing is left beside it.
        EXPECT_TRUE(TemporaryFilesBeside(file_).empty());
        ExpectOpensWith(expected);
    }
}

// A committer holds its file throughout, commit after commit: no opener
// ever gets in between two commits or in the middle of one.
TEST_F(StorageCrashTest, OpenersNeverGetInWhileAnotherProcessCommitsAgainAndAgain) {
    CreateWithFirstGeneration(4096);
    testsupport::ChildProcess committer(testsupport::SiblingProgram("storage_child"),
                                        {"commit-loop", file_.string(), std::to_string(kLargeSize)});
    ASSERT_TRUE(committer.WaitForLine("ready"));
    int refused = 0;
    for (int attempt = 0; attempt < 20000; ++attempt) {
        ComPtr<IStorage> root;
        HRESULT hr = OpenFile(file_, STGM_SHARE_DENY_WRITE | STGM_READ, &root);
        if (hr != STG_E_SHAREVIOLATION) {
            ADD_FAILURE() << "attempt " << attempt << ": 0x" << std::hex << hr;
            break;
        }
        ++refused;
    }
    EXPECT_TRUE(committer.WaitForLine("committed 3"));
    committer.Kill();
    EXPECT_EQ(20000, refused);
}

// A fresh process opens a file of many items lazily (reading the path to
// the item it changes, not the directory), replaces the item's record and
// commits, then adds an item - a commit that needs a new entry, so it reads
// the whole directory first - and commits again. Killed before each write of
// the two commits in turn, starting from the same file each time, it leaves
// the file as it was, as after the first commit or as after the second,
// in that order, every other item untouched: a full read of the file checks
// every chain and entry, and a lazy open finds the same.
TEST_F(StorageCrashTest, AFreshProcessKilledAtAnyWriteOfItsLazyChangesLeavesAWholeFile) {
    constexpr int kItems = 120;
    constexpr int kChanged = kItems / 2;
    const fs::path pristine = machine_.root() / "pristine.Items";
    {
        ComPtr<IStorage> root;
        ASSERT_EQ(S_OK, CreateFile(pristine, kCreateDirect, &root));
        ASSERT_EQ(S_OK, WriteItems(root, kItems));
        ASSERT_EQ(S_OK, root->Commit(STGC_DEFAULT));
    }
    int reached = 0;  // 0: as it was; 1: the record changed; 2: the item added too.
    int fatalWrite = 1;
    for (;; ++fatalWrite) {
        SCOPED_TRACE(fatalWrite);
        fs::copy_file(pristine, file_, fs::copy_options::overwrite_existing);
        testsupport::ChildProcess changer(
            testsupport::SiblingProgram("storage_child"),
            {"change-items-at-write", file_.string(), std::to_string(kItems), std::to_string(fatalWrite)});
        const int exitCode = changer.Wait();
        ASSERT_TRUE(exitCode == 0 || exitCode == 128 + SIGKILL) << exitCode;

        HRESULT hr = S_OK;
        auto tree = ReadOnDisk(file_, &hr);
        ASSERT_NE(nullptr, tree) << std::hex << hr;
        for (int item = 0; item < kItems; ++item) {
            const std::string at = ItemFolderName(item) + "/" + ItemName(item) + "/";
            EXPECT_EQ(ItemList(item), StreamOnDisk(*tree, at + "list")) << item;
            if (item != kChanged) {
                EXPECT_EQ(ItemRecord(item, 1), StreamOnDisk(*tree, at + "record")) << item;
            }
        }
        const std::string changed = ItemFolderName(kChanged) + "/" + ItemName(kChanged) + "/record";
        const bool recordChanged = StreamOnDisk(*tree, changed) == ItemRecord(kChanged, 2);
        if (!recordChanged) {
            EXPECT_EQ(ItemRecord(kChanged, 1), StreamOnDisk(*tree, changed));
        }
        const std::string added = StreamOnDisk(*tree, ItemFolderName(0) + "/added/record");
        const bool itemAdded = added == ItemRecord(kItems, 2);
        if (!itemAdded) {
            EXPECT_EQ("<missing>", added);
        }
        EXPECT_TRUE(recordChanged || !itemAdded) << "the second commit without the first";
        const int state = itemAdded ? 2 : recordChanged ? 1 : 0;
        EXPECT_GE(state, reached) << "a later kill left an earlier state";
        reached = state;
        EXPECT_TRUE(TemporaryFilesBeside(file_).empty());

        ComPtr<IStorage> root;
        ASSERT_EQ(S_OK, OpenFile(file_, kOpenTransacted, &root));
        ComPtr<IStorage> item;
        ASSERT_EQ(S_OK, OpenItem(root, kChanged, STGM_SHARE_EXCLUSIVE | STGM_READ, &item));
        EXPECT_EQ(ItemRecord(kChanged, recordChanged ? 2 : 1), GetStream(item, "record"));
        if (exitCode == 0) {
            EXPECT_EQ(2, state);
            break;
        }
    }
    EXPECT_GT(fatalWrite, 6);  // the two commits really took several writes
    EXPECT_EQ(2, reached);
}

// The seed of the kill times, from STORAGE_CRASH_SEED when set so that a
// failed run can be replayed, else a fresh one. Printed on every run.
unsigned KillTimesSeed() {
    const char* given = std::getenv("STORAGE_CRASH_SEED");
    const unsigned seed = given != nullptr ? static_cast<unsigned>(std::stoul(given)) : std::random_device{}();
    std::printf("kill times from STORAGE_CRASH_SEED=%u\n", seed);
    std::fflush(stdout);
    return seed;
}

TEST_F(StorageCrashTest, ACommitterKilledAtRandomPointsLeavesAWholeGeneration) {
    CreateWithFirstGeneration(4096);
    const unsigned seed = KillTimesSeed();
    SCOPED_TRACE("replay with STORAGE_CRASH_SEED=" + std::to_string(seed));
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 random(seed);
    uint32_t last = 1;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        testsupport::ChildProcess committer(testsupport::SiblingProgram("storage_child"),
                                            {"commit-loop", file_.string(), std::to_string(kLargeSize)});
        ASSERT_TRUE(committer.WaitForLine("ready"));
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 100));
        committer.Kill();
        ASSERT_EQ(128 + SIGKILL, committer.Wait());

        EXPECT_TRUE(TemporaryFilesBeside(file_).empty());
        uint32_t generation = GenerationOnDisk();
        EXPECT_GE(generation, last);
        last = generation;
        // The next opener finds a whole generation.
        ExpectOpensWith(generation);
    }
    RecordProperty("generations", static_cast<int>(last));
}

}  // namespace
}  // namespace storage_test
