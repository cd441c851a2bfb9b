#include "itemstore/item_cache_lock.h"

#include "cache_file_probe.h"

#include "common/error_codes.h"
#include "itemstore/element_names.h"

#include "testsupport/fresh_machine.h"
#include "testsupport/log_capture.h"
#include "testsupport/scoped_environment.h"
#include "winapi/errors.h"
#include "winapi/handles.h"
#include "winapi/soft_assert.h"
#include "winapi/sync.h"
#include "winapi/unique_fd.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kHeaderBytes = [] {
    std::u16string text = u"ZENTRAVIKO Morvantile Item Cache1";
    return std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * 2);
}();

class ItemCacheLockTest : public testsupport::FreshMachineTest {
protected:
    std::u16string PathOf(const std::string& name) {
        std::string path = (machine_.root() / name).string();
        return std::u16string(path.begin(), path.end());
    }
    RefPtr<CItemCacheFile> NewFile(const std::string& name = "cache.Items") {
        return RefPtr<CItemCacheFile>(new CItemCacheFile(PathOf(name)));
    }
    // Writes a root stream `name` + "S" in the lock's scope.
    static HRESULT Write(CItemCacheLock& lock, const std::u16string& name) {
        if (!lock.mpoChain()) return E_FAIL;
        return WriteThroughChain(*lock.mpoChain(), name);
    }
    static std::string FileBytes(const std::u16string& path) {
        std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(ItemCacheLockTest, TheFirstScopeCreatesTheFileWithOnlyTheHeaderStream) {
    for (int mode : {kCacheLockDirect, kCacheLockTransacted}) {
        SCOPED_TRACE(mode);
        std::string name = "new" + std::to_string(mode) + ".Items";
        RefPtr<CItemCacheFile> file = NewFile(name);
        {
            CItemCacheLock lock(file, mode);
            EXPECT_TRUE(lock.mbHoldsMutex());
            ASSERT_NE(nullptr, lock.mpoChain());
            EXPECT_TRUE(file->mbOpenIn(lock));
        }
        EXPECT_FALSE(file->mbOpenIn(CItemCacheLock()));
        EXPECT_EQ(ElementTree(PathOf(name)), std::vector<std::string>{"headerstreamS"});
        EXPECT_EQ(kHeaderBytes, RootStreamBytes(PathOf(name), u"headerstreamS"));
    }
}

TEST_F(ItemCacheLockTest, AVaultsCacheFileIsCreatedAtItsPlaceByTheFirstScope) {
    const GUID vault = {0x12345678, 0x9abc, 0xdef0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}};
    RefPtr<CItemCacheFile> file(new CItemCacheFile(vault));
    const std::u16string suffix = u"12345678-9abc-def0-0123-456789abcdef_vrsn_1.Items";
    ASSERT_GT(file->mPath().size(), suffix.size());
    EXPECT_EQ(suffix, file->mPath().substr(file->mPath().size() - suffix.size()));
    {
        CItemCacheLock lock(file, kCacheLockDirect);
        EXPECT_NE(nullptr, lock.mpoChain());
    }
    EXPECT_EQ(ElementTree(file->mPath()), std::vector<std::string>{"headerstreamS"});
}

TEST_F(ItemCacheLockTest, AnExistingCacheIsOpenedNeverReplaced) {
    RefPtr<CItemCacheFile> file = NewFile();
    {
        CItemCacheLock lock(file, kCacheLockDirect);
        ASSERT_EQ(S_OK, Write(lock, u"kept"));
    }
    for (int mode : {kCacheLockDirect, kCacheLockTransacted}) {
        CItemCacheLock lock(file, mode);
        ASSERT_NE(nullptr, lock.mpoChain());
    }
    EXPECT_EQ(ElementTree(file->mPath()), (std::vector<std::string>{"headerstreamS", "keptS"}));
}

TEST_F(ItemCacheLockTest, AFileThatCannotBeOpenedLeavesAScopeWithoutChainAndTheFileUntouched) {
    // Neither is damaged: a folder where the file should be, a missing
    // folder, and a file that another opener holds (a damaged one even, whose
    // bytes nobody may read meanwhile). None is set aside.
    struct Case {
        const char* what;
        std::string name;
        std::string content;  // written first unless empty
        bool folder;          // a folder at the file's place
        bool heldElsewhere;   // another opener holds the file's lock
    };
    const Case cases[] = {
        {"a folder at its place", "folder.Items", "", true, false},
        {"folder missing", "missing/cache.Items", "", false, false},
        {"held by another opener", "held.Items", "this is not a compound file\n", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path at = machine_.root() / c.name;
        if (c.folder) std::filesystem::create_directory(at);
        if (!c.content.empty()) std::ofstream(at, std::ios::binary) << c.content;
        winapi::UniqueFd holder;
        if (c.heldElsewhere) {
            holder.Reset(::open(at.c_str(), O_RDWR | O_CLOEXEC));
            ASSERT_EQ(0, ::flock(holder.Get(), LOCK_EX | LOCK_NB));
        }
        RefPtr<CItemCacheFile> file = NewFile(c.name);
        {
            CItemCacheLock lock(file, kCacheLockTransacted);
            EXPECT_EQ(nullptr, lock.mpoChain());
            EXPECT_FALSE(file->mbOpenIn(lock));
            EXPECT_EQ(E_FAIL, file->mhCommit(lock));
            EXPECT_EQ(E_FAIL, file->mhRevert(lock));
            EXPECT_EQ(E_OXN_IO_ERROR, file->mhOpen(lock, kCacheLockDirect));
        }
        EXPECT_EQ(c.folder, std::filesystem::is_directory(at));
        if (!c.folder) EXPECT_EQ(c.content, FileBytes(file->mPath()));
        EXPECT_FALSE(std::filesystem::exists(at.string() + ".damaged"));
        EXPECT_EQ(u"", file->moTakeSetAsideNotice());
        if (!c.heldElsewhere) continue;
        // Once let go, the damaged file is found so and set aside.
        holder.Reset();
        CItemCacheLock lock(file, kCacheLockDirect);
        EXPECT_NE(nullptr, lock.mpoChain());
        EXPECT_EQ(c.content, FileBytes(file->mPath() + u".damaged"));
    }
}

TEST_F(ItemCacheLockTest, ADamagedFileIsSetAsideWithItsBytesAndANewCacheTakesItsPlace) {
    // A real cache cut short, for the truncated cases.
    std::string whole;
    {
        RefPtr<CItemCacheFile> file = NewFile("whole.Items");
        CItemCacheLock lock(file, kCacheLockDirect);
        for (int i = 0; i < 40; ++i) ASSERT_EQ(S_OK, Write(lock, u"item" + std::u16string(1, u'A' + i % 26)));
    }
    whole = FileBytes(PathOf("whole.Items"));
    ASSERT_GT(whole.size(), 8192u);
    std::string scrambled = whole;
    std::fill(scrambled.begin() + 8, scrambled.begin() + 512, '\xEE');  // the signature, then nonsense

    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"garbage", std::string(3000, '\x5A')},
        {"empty", ""},
        {"cut inside its header", whole.substr(0, 100)},
        {"cut after its header", whole.substr(0, 4096 + 100)},
        {"header scrambled", scrambled},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "damaged" + std::to_string(index++) + ".Items";
        const std::filesystem::path at = machine_.root() / name;
        std::ofstream(at, std::ios::binary) << c.bytes;
        std::filesystem::permissions(at, std::filesystem::perms(0644));
        RefPtr<CItemCacheFile> file = NewFile(name);
        testsupport::LogCapture log;
        for (int mode : {kCacheLockTransacted, kCacheLockDirect}) {
            CItemCacheLock lock(file, mode);
            ASSERT_NE(nullptr, lock.mpoChain());
            EXPECT_EQ(S_OK, Write(lock, u"fresh"));
        }
        EXPECT_EQ(ElementTree(PathOf(name)), (std::vector<std::string>{"freshS", "headerstreamS"}));
        const std::u16string aside = file->mPath() + u".damaged";
        EXPECT_EQ(c.bytes, FileBytes(aside));
        // The copy of the user's items is the user's alone, like the new cache.
        EXPECT_EQ(std::filesystem::perms(0600), std::filesystem::status(at.string() + ".damaged").permissions());
        EXPECT_EQ(std::filesystem::perms(0600), std::filesystem::status(at).permissions());
        // Told once, whoever asks later.
        EXPECT_EQ(aside, file->moTakeSetAsideNotice());
        EXPECT_EQ(u"", file->moTakeSetAsideNotice());
        ASSERT_EQ(1u, log.Messages().size());
        EXPECT_NE(std::string::npos, log.Messages()[0].find("set aside as " + at.string() + ".damaged"));
    }

    // A second damage keeps the first one's bytes.
    const std::filesystem::path at = machine_.root() / "damaged0.Items";
    std::ofstream(at, std::ios::binary) << "damaged again";
    RefPtr<CItemCacheFile> file = NewFile("damaged0.Items");
    {
        CItemCacheLock lock(file, kCacheLockDirect);
        EXPECT_NE(nullptr, lock.mpoChain());
    }
    EXPECT_EQ(std::string(3000, '\x5A'), FileBytes(file->mPath() + u".damaged"));
    EXPECT_EQ("damaged again", FileBytes(file->mPath() + u".damaged-2"));
    EXPECT_EQ(file->mPath() + u".damaged-2", file->moTakeSetAsideNotice());
}

TEST_F(ItemCacheLockTest, TheCacheIsItsUsersAloneNewOrMadeReadableByAnEarlierVersion) {
    const mode_t before = ::umask(0);  // a umask would hide a create that asked for more
    RefPtr<CItemCacheFile> file = NewFile();
    {
        CItemCacheLock lock(file, kCacheLockDirect);
        ASSERT_NE(nullptr, lock.mpoChain());
    }
    ::umask(before);
    const std::filesystem::path at = machine_.root() / "cache.Items";
    EXPECT_EQ(std::filesystem::perms(0600), std::filesystem::status(at).permissions());

    std::filesystem::permissions(at, std::filesystem::perms(0644));
    {
        CItemCacheLock lock(file, kCacheLockTransacted);
        ASSERT_NE(nullptr, lock.mpoChain());
    }
    EXPECT_EQ(std::filesystem::perms(0600), std::filesystem::status(at).permissions());
}

TEST_F(ItemCacheLockTest, ALockWithoutFileTakesNothing) {
    {
        CItemCacheLock lock(nullptr, kCacheLockTransacted);
        EXPECT_FALSE(lock.mbHoldsMutex());
        EXPECT_EQ(nullptr, lock.mpoChain());
        EXPECT_EQ(nullptr, lock.mpoFile());
    }
    // No scope ever ran, so the mutex was never made.
    EXPECT_EQ(nullptr, OpenMutexW(SYNCHRONIZE, FALSE, kItemCacheMutexName));

    RefPtr<CItemCacheFile> file = NewFile();
    CItemCacheLock later;
    later.mvLock(file, kCacheLockDirect);
    EXPECT_TRUE(later.mbHoldsMutex());
    EXPECT_TRUE(file->mbOpenIn(later));
}

// Broken scopes are the caller's programming errors: reported (fatal in
// tests); a shipped program recovers as the comments say.
class BrokenScopeTest : public ItemCacheLockTest {
protected:
    testsupport::ScopedEnvironment nonFatal_{winapi::kFatalAssertsVariable, "0"};
    testsupport::LogCapture log_;
};

TEST_F(BrokenScopeTest, AFileIsOpenedOnlyThroughALockOnIt) {
    RefPtr<CItemCacheFile> file = NewFile("a.Items");
    CItemCacheLock other(NewFile("b.Items"), kCacheLockDirect);
    // The open fails and leaves both files as they were.
    EXPECT_EQ(E_FAIL, file->mhOpen(other, kCacheLockDirect));
    EXPECT_FALSE(file->mbOpenIn(other));
    EXPECT_FALSE(std::filesystem::exists(machine_.root() / "a.Items"));
    ASSERT_EQ(log_.Messages().size(), 1u);
    EXPECT_NE(log_.Messages()[0].find("SOFT_ASSERT failed: lock.mpoFile() == this"), std::string::npos);
}

TEST_F(BrokenScopeTest, AScopeEndedOnAnotherThreadIsReported) {
    RefPtr<CItemCacheFile> file = NewFile();
    auto lock = std::make_unique<CItemCacheLock>(file, kCacheLockDirect);
    std::thread([&] { lock.reset(); }).join();
    ASSERT_EQ(log_.Messages().size(), 1u);
    EXPECT_NE(log_.Messages()[0].find("SOFT_ASSERT failed: released"), std::string::npos);
    // The file was closed all the same: a scope of the owning thread opens it.
    CItemCacheLock next(file, kCacheLockDirect);
    EXPECT_TRUE(file->mbOpenIn(next));
}

TEST_F(ItemCacheLockTest, TheFileKeepsOneMutexHandleFromItsFirstScopeToItsEndAndScopesOnlyReleaseIt) {
    RefPtr<CItemCacheFile> file = NewFile();
    HANDLE first = nullptr;
    for (int mode : {kCacheLockDirect, kCacheLockTransacted, kCacheLockDirect}) {
        { CItemCacheLock lock(file, mode); }
        // Between scopes the name lives on (the file's handle) and is free.
        HANDLE probe = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kItemCacheMutexName);
        ASSERT_NE(nullptr, probe) << mode;
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(probe, 0)) << mode;
        ReleaseMutex(probe);
        CloseHandle(probe);
        if (!first) first = file->mpoCacheMutex();
        EXPECT_EQ(first, file->mpoCacheMutex()) << mode;
    }
    // The last handle went with the file: the name is free again.
    file = nullptr;
    EXPECT_EQ(nullptr, OpenMutexW(SYNCHRONIZE, FALSE, kItemCacheMutexName));
}

TEST_F(ItemCacheLockTest, CommitAndRevertWorkOncePerTransactedScope) {
    RefPtr<CItemCacheFile> file = NewFile();
    {
        CItemCacheLock direct(file, kCacheLockDirect);
        EXPECT_EQ(E_FAIL, file->mhCommit(direct));
        EXPECT_EQ(E_FAIL, file->mhRevert(direct));
        ASSERT_EQ(S_OK, Write(direct, u"direct"));
    }
    {
        CItemCacheLock lock(file, kCacheLockTransacted);
        ASSERT_EQ(S_OK, Write(lock, u"reverted"));
        EXPECT_EQ(S_OK, file->mhRevert(lock));
        EXPECT_EQ(E_FAIL, file->mhRevert(lock));
        EXPECT_EQ(E_FAIL, file->mhCommit(lock));
    }
    {
        CItemCacheLock lock(file, kCacheLockTransacted);
        ASSERT_EQ(S_OK, Write(lock, u"committed"));
        EXPECT_EQ(S_OK, file->mhCommit(lock));
        EXPECT_EQ(E_FAIL, file->mhCommit(lock));
        EXPECT_EQ(E_FAIL, file->mhRevert(lock));
        // After the commit the scope's transaction is over: this is discarded.
        ASSERT_EQ(S_OK, Write(lock, u"late"));
    }
    EXPECT_EQ(ElementTree(file->mPath()), (std::vector<std::string>{"committedS", "directS", "headerstreamS"}));
}

TEST_F(ItemCacheLockTest, StoragesEmptiedInAScopeAreGoneFromTheFileWhenItEnds) {
    for (int mode : {kCacheLockDirect, kCacheLockTransacted}) {
        SCOPED_TRACE(mode);
        std::string name = "pruned" + std::to_string(mode) + ".Items";
        RefPtr<CItemCacheFile> file = NewFile(name);
        const std::u16string record = std::u16string(30, u'a') + std::u16string(30, u'b') + u"c";
        {
            CItemCacheLock lock(file, mode);
            ASSERT_EQ(S_OK, Write(lock, record));
        }
        EXPECT_EQ(4u, ElementTree(PathOf(name)).size());  // the header, two storages, the record
        {
            CItemCacheLock lock(file, mode);
            ASSERT_EQ(S_OK, lock.mpoChain()->mhDestroyElement(record));
        }
        EXPECT_EQ(ElementTree(PathOf(name)), std::vector<std::string>{"headerstreamS"});
    }
}

// A process that dies inside a transacted scope loses its changes instead
// (see the cross-process tests).
TEST_F(ItemCacheLockTest, ATransactedScopeEndingWithoutCommitOrRevertCommits) {
    RefPtr<CItemCacheFile> file = NewFile();
    { CItemCacheLock create(file, kCacheLockDirect); }
    {
        CItemCacheLock lock(file, kCacheLockTransacted);
        ASSERT_EQ(S_OK, Write(lock, u"pending"));
    }
    EXPECT_EQ(ElementTree(file->mPath()), (std::vector<std::string>{"headerstreamS", "pendingS"}));
}

TEST_F(ItemCacheLockTest, ANestedScopeOnTheSameThreadLeavesTheOuterScopeAndItsPendingChanges) {
    for (int outerMode : {kCacheLockDirect, kCacheLockTransacted}) {
        for (int innerMode : {kCacheLockDirect, kCacheLockTransacted}) {
            SCOPED_TRACE(testing::Message() << "outer " << outerMode << " inner " << innerMode);
            std::string name = "nested" + std::to_string(outerMode) + std::to_string(innerMode) + ".Items";
            RefPtr<CItemCacheFile> file = NewFile(name);
            {
                CItemCacheLock outer(file, outerMode);
                ASSERT_EQ(S_OK, Write(outer, std::u16string(40, u'p') + u"before"));
                {
                    CItemCacheLock inner(file, innerMode);  // the mutex lets this thread in again
                    EXPECT_TRUE(inner.mbHoldsMutex());
                    EXPECT_EQ(nullptr, inner.mpoChain());
                    EXPECT_FALSE(file->mbOpenIn(inner));
                    EXPECT_EQ(E_FAIL, file->mhCommit(inner));
                    EXPECT_EQ(E_FAIL, file->mhRevert(inner));
                    EXPECT_TRUE(file->mbOpenIn(outer));
                }
                ASSERT_TRUE(file->mbOpenIn(outer));
                ASSERT_EQ(S_OK, Write(outer, u"after"));
                if (outerMode == kCacheLockTransacted) {
                    EXPECT_EQ(S_OK, file->mhCommit(outer));
                }
            }
            std::vector<std::string> tree = ElementTree(PathOf(name));
            EXPECT_EQ(4u, tree.size());
            EXPECT_EQ("afterS", tree[0]);
            EXPECT_EQ("headerstreamS", tree[1]);
        }
    }
}

}  // namespace
