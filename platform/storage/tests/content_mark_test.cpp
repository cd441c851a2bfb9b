// Marks of a file's content: equal across opens while nothing is committed
// to the file, different once anything is, by this process or another.
#include "storage/content_mark.h"

#include "storage_test_support.h"
#include "testsupport/child_process.h"
#include "testsupport/fresh_machine.h"

#include <gtest/gtest.h>

namespace storage_test {
namespace {

constexpr size_t kLargeSize = 5000;

class ContentMarkTest : public testsupport::FreshMachineTest {
protected:
    void SetUp() override {
        ComPtr<IStorage> root;
        ASSERT_EQ(S_OK, CreateFile(file_, kCreateTransacted, &root));
        ASSERT_EQ(S_OK, WriteGeneration(root, 1, kLargeSize));
        ASSERT_EQ(S_OK, root->Commit(STGC_DEFAULT));
    }

    // The mark of the file in an open of its own in `mode`.
    storage::ContentMark MarkOfNewOpen(DWORD mode = kOpenDirect) {
        ComPtr<IStorage> root;
        EXPECT_EQ(S_OK, OpenFile(file_, mode, &root));
        storage::ContentMark mark;
        EXPECT_EQ(S_OK, storage::MarkContent(root, &mark));
        return mark;
    }

    fs::path file_ = machine_.root() / "marked.Items";
};

TEST_F(ContentMarkTest, OpensOfAnUnchangedFileShareOneMarkWhateverTheyRead) {
    const storage::ContentMark first = MarkOfNewOpen();
    {
        ComPtr<IStorage> root;
        ASSERT_EQ(S_OK, OpenFile(file_, kOpenTransacted, &root));
        std::string problem;
        EXPECT_EQ(1u, ReadGeneration(root, kLargeSize, &problem));
        storage::ContentMark mark;
        ASSERT_EQ(S_OK, storage::MarkContent(root, &mark));
        EXPECT_EQ(first, mark);
        // Changes dropped before the release leave the file as it was.
        ASSERT_EQ(S_OK, WriteGeneration(root, 2, kLargeSize));
        ASSERT_EQ(S_OK, root->Revert());
    }
    EXPECT_EQ(first, MarkOfNewOpen(kOpenTransacted));
    EXPECT_EQ(first, MarkOfNewOpen(STGM_SHARE_DENY_WRITE | STGM_READ));
}

TEST_F(ContentMarkTest, ChangesNotCommittedGiveNoMarkAndACommitANewOne) {
    const storage::ContentMark first = MarkOfNewOpen();
    ComPtr<IStorage> root;
    ASSERT_EQ(S_OK, OpenFile(file_, kOpenTransacted, &root));
    ASSERT_EQ(S_OK, PutStream(root, "added", "new bytes"));
    storage::ContentMark mark = first;
    EXPECT_EQ(S_FALSE, storage::MarkContent(root, &mark));
    EXPECT_EQ(first, mark);  // not set
    ASSERT_EQ(S_OK, root->Commit(STGC_DEFAULT));
    ASSERT_EQ(S_OK, storage::MarkContent(root, &mark));
    EXPECT_NE(first, mark);
    root = nullptr;
    EXPECT_EQ(mark, MarkOfNewOpen());
}

TEST_F(ContentMarkTest, ACommitByAnotherProcessChangesTheMark) {
    const storage::ContentMark first = MarkOfNewOpen();
    testsupport::ChildProcess committer(testsupport::SiblingProgram("storage_child"),
                                        {"die-at-write", file_.string(), std::to_string(kLargeSize), "1000000"});
    ASSERT_EQ(0, committer.Wait());
    const storage::ContentMark next = MarkOfNewOpen();
    EXPECT_NE(first, next);
    ComPtr<IStorage> root;
    ASSERT_EQ(S_OK, OpenFile(file_, kOpenDirect, &root));
    std::string problem;
    EXPECT_EQ(2u, ReadGeneration(root, kLargeSize, &problem));
}

TEST_F(ContentMarkTest, OnlyARootStorageOfThisLibraryIsMarked) {
    ComPtr<IStorage> root;
    ASSERT_EQ(S_OK, OpenFile(file_, kOpenDirect, &root));
    ComPtr<IStorage> data;
    ASSERT_EQ(S_OK, root->OpenStorage(u"data", nullptr, kOpenStorage, nullptr, 0, &data));
    storage::ContentMark mark;
    EXPECT_EQ(E_NOINTERFACE, storage::MarkContent(data, &mark));
    EXPECT_EQ(E_NOINTERFACE, storage::MarkContent(nullptr, &mark));
    EXPECT_EQ(E_POINTER, storage::MarkContent(root, nullptr));
}

}  // namespace
}  // namespace storage_test
