// Many streams of one storage read by name in one call: each name answers
// what OpenStream and Read answer for it.
#include "storage/child_stream_reads.h"

#include "storage_test_support.h"
#include "testsupport/fresh_machine.h"
#include "winapi/errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace storage_test {
namespace {

class ChildStreamReadsTest : public testsupport::FreshMachineTest {
protected:
    // What ReadChildStreams tells for each name.
    struct Answer {
        HRESULT found;
        std::string bytes;
    };
    std::vector<Answer> ReadAll(IStorage* storage, const std::vector<std::u16string>& names, HRESULT* result) {
        std::vector<std::u16string_view> views(names.begin(), names.end());
        std::vector<Answer> answers;
        *result =
            storage::ReadChildStreams(storage, views, [&](size_t index, HRESULT found, std::span<const uint8_t> bytes) {
                EXPECT_EQ(answers.size(), index);
                answers.push_back({found, std::string(bytes.begin(), bytes.end())});
                return S_OK;
            });
        return answers;
    }

    fs::path file_ = machine_.root() / "cache.Items";
};

TEST_F(ChildStreamReadsTest, EachNameReadsWhatOpenStreamAndReadRead) {
    // More children than a storage keeps without its index, committed and
    // read back lazily, then changed in the open file without a commit.
    {
        ComPtr<IStorage> root;
        ASSERT_EQ(S_OK, CreateFile(file_, kCreateDirect, &root));
        for (int i = 0; i < 150; ++i) ASSERT_EQ(S_OK, PutStream(root, ItemName(i), ItemRecord(i, 1)));
        ASSERT_EQ(S_OK, PutStream(root, "Large", std::string(9000, 'L')));  // beyond the mini stream
        ASSERT_EQ(S_OK, PutStream(root, "Empty", ""));
        ComPtr<IStorage> sub;
        ASSERT_EQ(S_OK, root->CreateStorage(u"Sub", kNewStorage, 0, 0, &sub));
        ASSERT_EQ(S_OK, root->Commit(STGC_DEFAULT));
    }
    ComPtr<IStorage> root;
    ASSERT_EQ(S_OK, OpenFile(file_, kOpenDirect, &root));
    ASSERT_EQ(S_OK, PutStream(root, "Unsaved", "written, not committed"));
    ASSERT_EQ(S_OK, PutStream(root, ItemName(7), "rewritten"));
    ComPtr<IStream> held;
    ASSERT_EQ(S_OK, root->OpenStream(U16(ItemName(8)).c_str(), nullptr, kReadStream, 0, &held));

    const std::vector<std::u16string> names = {U16(ItemName(0)),
                                               u"i149",
                                               U16(ItemName(7)),
                                               U16(ItemName(8)),
                                               u"Missing",
                                               u"Sub",
                                               u"Large",
                                               u"Empty",
                                               u"Unsaved",
                                               u"a/b",
                                               std::u16string(32, u'n'),
                                               U16(ItemName(0)),
                                               U16(ItemName(3))};
    HRESULT result = E_FAIL;
    const std::vector<Answer> answers = ReadAll(root, names, &result);
    EXPECT_EQ(S_OK, result);
    ASSERT_EQ(names.size(), answers.size());
    held = nullptr;  // OpenStream below must not meet it; the answer for it was taken while it was open
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(winapi::ToUtf8(names[i]));
        if (i == 3) {
            EXPECT_EQ(STG_E_ACCESSDENIED, answers[i].found);
            continue;
        }
        HRESULT opened = E_FAIL;
        const std::string bytes = GetStream(root, winapi::ToUtf8(names[i]), &opened);
        EXPECT_EQ(opened, answers[i].found);
        EXPECT_EQ(bytes, answers[i].bytes);
    }
    EXPECT_EQ("rewritten", answers[2].bytes);
    EXPECT_EQ(STG_E_FILENOTFOUND, answers[5].found);  // a storage is no stream
    EXPECT_EQ(STG_E_INVALIDNAME, answers[9].found);
}

TEST_F(ChildStreamReadsTest, TheCallbackPassesNamesOrEndsTheCallAndAnInvalidStorageReadsNothing) {
    ComPtr<IStorage> root;
    ASSERT_EQ(S_OK, CreateFile(file_, kCreateTransacted, &root));
    for (int i = 0; i < 4; ++i) ASSERT_EQ(S_OK, PutStream(root, ItemName(i), ItemRecord(i, 1)));
    const std::u16string_view names[] = {u"I0", u"I1", u"I2", u"I3"};
    // S_FALSE passes the next name (I1), which is not even looked up.
    std::vector<size_t> told;
    EXPECT_EQ(S_OK, storage::ReadChildStreams(root, names, [&](size_t index, HRESULT, std::span<const uint8_t>) {
                  told.push_back(index);
                  return index == 0 ? S_FALSE : S_OK;
              }));
    EXPECT_EQ((std::vector<size_t>{0, 2, 3}), told);

    size_t calls = 0;
    EXPECT_EQ(E_ABORT, storage::ReadChildStreams(root, names, [&](size_t index, HRESULT, std::span<const uint8_t>) {
                  ++calls;
                  return index == 1 ? E_ABORT : S_OK;
              }));
    EXPECT_EQ(2u, calls);

    ComPtr<IStorage> sub;
    ASSERT_EQ(S_OK, root->CreateStorage(u"Sub", kNewStorage, 0, 0, &sub));
    ASSERT_EQ(S_OK, root->Revert());
    calls = 0;
    EXPECT_EQ(STG_E_REVERTED, storage::ReadChildStreams(sub, names, [&](size_t, HRESULT, std::span<const uint8_t>) {
                  ++calls;
                  return S_OK;
              }));
    EXPECT_EQ(0u, calls);
}

}  // namespace
}  // namespace storage_test
