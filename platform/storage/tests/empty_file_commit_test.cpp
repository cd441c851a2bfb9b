// Streams committed into a file that holds next to nothing, in one pass:
// the file holds what the ordinary creates, writes and commit would leave
// (our reader and python3-olefile), can be changed afterwards, is used only
// when the file is such a file, asks for each stream's bytes once as the
// file reaches them, and a failed write or a failure to give a stream's
// bytes leaves the committed content and the open tree as they were.
#include "storage/empty_file_commit.h"

#include "format/file.h"
#include "interop_support.h"
#include "storage_on_disk.h"
#include "testsupport/fresh_machine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using interop::Tree;

const std::string kHeaderBytes = "header of the file";
const std::u16string_view kKept[] = {u"header"};

// The streams to add, as the storage takes them and as a tree of paths:
// names in mixed case (the format's order is that of their upper case),
// sizes on both sides of the mini stream's cut-off, and streams in
// storages shared by several paths.
class Streams {
public:
    explicit Streams(int count, size_t largeSize = 9000) {
        const size_t sizes[] = {0, 1, 63, 64, 65, 300, 4095, 4096, 4097, largeSize};
        for (int i = 0; i < count; ++i) {
            const int depth = i % 7 == 0 ? 2 : i % 5 == 0 ? 1 : 0;
            std::vector<std::u16string> path(storageNames_.begin(), storageNames_.begin() + depth);
            std::u16string name = (i % 2 ? u"Item " : u"iTEM-") + interop::Utf16(std::to_string(i * 7919 % 1000));
            Add(path, name, interop::PatternBytes(sizes[i % std::size(sizes)], static_cast<uint32_t>(i + 1)));
        }
    }

    void Add(const std::vector<std::u16string>& path, const std::u16string& name, std::string bytes) {
        std::string key;
        for (const std::u16string& storage : path) {
            key += interop::Utf8(storage);
            tree_[key].storage = true;
            key += "/";
        }
        tree_[key + interop::Utf8(name)].bytes = bytes;
        entries_.push_back({path, name, std::move(bytes)});
    }

    // Views of this object's own texts, with the sizes of its bytes.
    std::vector<storage::NewStream> Describe() {
        views_.clear();
        for (const Entry& entry : entries_) views_.emplace_back(entry.path.begin(), entry.path.end());
        std::vector<storage::NewStream> streams;
        for (size_t i = 0; i < entries_.size(); ++i) {
            const Entry& entry = entries_[i];
            streams.push_back({views_[i], entry.name, entry.bytes.size()});
        }
        return streams;
    }

    // The bytes of the streams Describe gives, each stream asked for noted
    // in `asked` when given.
    storage::NewStreamBytes Writer(std::vector<size_t>* asked = nullptr) const {
        return [this, asked](size_t index, std::vector<uint8_t>& bytes) -> HRESULT {
            if (asked != nullptr) asked->push_back(index);
            const std::string& from = entries_.at(index).bytes;
            bytes.insert(bytes.end(), from.begin(), from.end());
            return S_OK;
        };
    }

    // The streams' indexes in the order the file holds their bytes: those
    // of the mini stream in the order given, then the larger ones; the
    // empty ones nowhere.
    std::vector<size_t> FileOrder() const {
        std::vector<size_t> mini, large;
        for (size_t i = 0; i < entries_.size(); ++i) {
            const size_t size = entries_[i].bytes.size();
            if (size > 0) (size < 4096 ? mini : large).push_back(i);
        }
        mini.insert(mini.end(), large.begin(), large.end());
        return mini;
    }

    // The tree these streams make beside `held`.
    Tree With(Tree held) const {
        held.insert(tree_.begin(), tree_.end());
        return held;
    }

private:
    struct Entry {
        std::vector<std::u16string> path;
        std::u16string name;
        std::string bytes;
    };
    const std::vector<std::u16string> storageNames_ = {u"Pieces", u"more pieces"};
    std::vector<Entry> entries_;
    std::vector<std::vector<std::u16string_view>> views_;
    Tree tree_;
};

Tree HeaderOnly() {
    Tree tree;
    tree["header"].bytes = kHeaderBytes;
    return tree;
}

class EmptyFileCommitTest : public testsupport::FreshMachineTest {
protected:
    void TearDown() override { storage::format::SetWriteHook({}); }

    // A new file holding the kept header stream, committed or not.
    com::ComPtr<IStorage> NewFile(const fs::path& file, ULONG sectorSize, bool transacted, bool commitHeader) {
        auto root = interop::CreateCompoundFile(file, sectorSize, transacted);
        if (root == nullptr) return root;
        interop::WriteTree(root, HeaderOnly());
        if (commitHeader) EXPECT_EQ(S_OK, root->Commit(STGC_DEFAULT));
        return root;
    }

    // The elements of the file on disk, read past the open holder.
    std::vector<std::string> NamesOnDisk(const fs::path& file) {
        HRESULT hr = S_OK;
        auto tree = storage_test::ReadOnDisk(file, &hr);
        EXPECT_EQ(S_OK, hr);
        std::vector<std::string> names;
        if (tree == nullptr) return names;
        for (const auto& [key, child] : tree->Root().Children()) names.push_back(interop::Utf8(child->Name()));
        return names;
    }

    // A new file whose kept header is committed, then changed: the change
    // goes with the next commit. `pending` is what the open root holds.
    com::ComPtr<IStorage> FileWithHeaderChangePending(const fs::path& file, Tree& pending) {
        auto root = NewFile(file, 4096, true, true);
        if (root == nullptr) return root;
        EXPECT_EQ(S_OK, storage_test::PutStream(root, "header", kHeaderBytes + " changed"));
        pending = HeaderOnly();
        pending["header"].bytes = kHeaderBytes + " changed";
        return root;
    }

    // After a failed commit into such a file: it holds its committed header
    // alone, whole, and the open root still holds the change not committed.
    void ExpectHeaderAloneOnDiskAndChangePending(const fs::path& file, IStorage* root, const Tree& pending) {
        EXPECT_EQ(std::vector<std::string>{"header"}, NamesOnDisk(file));
        HRESULT read = S_OK;
        auto onDisk = storage_test::ReadOnDisk(file, &read);
        ASSERT_TRUE(onDisk != nullptr);
        EXPECT_EQ(kHeaderBytes, storage_test::StreamOnDisk(*onDisk, "header"));
        interop::ExpectSameTree(pending, interop::ReadTree(root));
    }
};

struct Layout {
    ULONG sectorSize;
    bool transacted;
};

class EmptyFileCommitLayoutTest : public EmptyFileCommitTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(EmptyFileCommitLayoutTest, TheOnePassWritesWhatTheOrdinaryWritesWriteAndTheFileChangesAfterwards) {
    const auto [sectorSize, transacted] = GetParam();
    Streams streams(300);
    const Tree expected = streams.With(HeaderOnly());
    const fs::path ordinary = machine_.root() / "ordinary.cfb";
    const fs::path onePass = machine_.root() / "one-pass.cfb";
    {
        auto root = NewFile(ordinary, sectorSize, transacted, false);
        ASSERT_TRUE(root != nullptr);
        interop::WriteTree(root, streams.With({}));
        ASSERT_EQ(S_OK, root->Commit(STGC_DEFAULT));
    }

    auto root = NewFile(onePass, sectorSize, transacted, false);
    ASSERT_TRUE(root != nullptr);
    std::vector<size_t> asked;
    ASSERT_EQ(S_OK, storage::CommitStreamsIntoEmptyRoot(root, streams.Describe(), streams.Writer(&asked), kKept));
    EXPECT_EQ(streams.FileOrder(), asked);
    interop::ExpectSameTree(expected, interop::ReadTree(root));
    // Committed: on disk while the file is still open.
    const fs::path copy = machine_.root() / "one-pass copy.cfb";
    fs::copy_file(onePass, copy);
    if (interop::OlefileAvailable()) {
        const auto theirs = interop::ReadWithOracle("olefile_extract.py", ordinary, machine_.root() / "ordinary-out");
        const auto ours = interop::ReadWithOracle("olefile_extract.py", copy, machine_.root() / "one-pass-out");
        interop::ExpectSameTree(expected, theirs.tree);
        interop::ExpectSameTree(expected, ours.tree);
        EXPECT_EQ(theirs.sectorSize, ours.sectorSize);
    }

    // The open file changes as any other: a stream replaced, one in a
    // storage grown, one added, one destroyed.
    Tree changed = expected;
    ASSERT_EQ(S_OK, storage_test::PutStream(root, "Item 919", "seven"));
    changed["Item 919"].bytes = "seven";
    {
        auto pieces = interop::OpenParent(root, "Pieces/x", STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
        ASSERT_TRUE(pieces != nullptr);
        ASSERT_EQ(S_OK, storage_test::PutStream(pieces, "iTEM-190", std::string(5000, 'x')));
    }
    changed["Pieces/iTEM-190"].bytes = std::string(5000, 'x');
    ASSERT_EQ(S_OK, storage_test::PutStream(root, "added later", "new"));
    changed["added later"].bytes = "new";
    ASSERT_EQ(S_OK, root->DestroyElement(u"iTEM-838"));
    ASSERT_EQ(1u, changed.erase("iTEM-838"));
    ASSERT_EQ(S_OK, root->Commit(STGC_DEFAULT));
    root = nullptr;

    root = interop::OpenCompoundFile(onePass, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
    ASSERT_TRUE(root != nullptr);
    interop::ExpectSameTree(changed, interop::ReadTree(root));
}

INSTANTIATE_TEST_SUITE_P(Layouts, EmptyFileCommitLayoutTest,
                         ::testing::Values(Layout{4096, true}, Layout{4096, false}, Layout{512, true}),
                         [](const auto& info) {
                             return "sectors" + std::to_string(info.param.sectorSize) +
                                    (info.param.transacted ? "_transacted" : "_direct");
                         });

TEST_F(EmptyFileCommitTest, OnlyAFileHoldingNextToNothingIsWrittenInOnePass) {
    struct Case {
        const char* what;
        std::function<void(IStorage*)> prepare;
        std::vector<std::u16string> extraNames;  // streams added to the given ones
        HRESULT expected;
    };
    com::ComPtr<IStream> held;
    const Case cases[] = {
        {"the header not yet committed", [](IStorage*) {}, {}, S_OK},
        {"the header committed", [](IStorage* root) { EXPECT_EQ(S_OK, root->Commit(STGC_DEFAULT)); }, {}, S_OK},
        {"another stream committed",
         [](IStorage* root) {
             EXPECT_EQ(S_OK, storage_test::PutStream(root, "other", "x"));
             EXPECT_EQ(S_OK, root->Commit(STGC_DEFAULT));
         },
         {},
         S_FALSE},
        {"another stream not committed",
         [](IStorage* root) { EXPECT_EQ(S_OK, storage_test::PutStream(root, "other", "x")); },
         {},
         S_FALSE},
        {"a storage beside the header",
         [](IStorage* root) {
             com::ComPtr<IStorage> storage;
             EXPECT_EQ(S_OK, root->CreateStorage(u"Pieces", storage_test::kNewStorage, 0, 0, &storage));
         },
         {},
         S_FALSE},
        {"an element below the root open",
         [&held](IStorage* root) {
             EXPECT_EQ(S_OK, root->OpenStream(u"header", nullptr, storage_test::kReadStream, 0, &held));
         },
         {},
         S_FALSE},
        {"two streams of one name but for case", [](IStorage*) {}, {u"ITEM 919"}, STG_E_FILEALREADYEXISTS},
        {"a stream named as the kept one", [](IStorage*) {}, {u"HEADER"}, STG_E_FILEALREADYEXISTS},
        {"a name no element may have", [](IStorage*) {}, {u"a/b"}, STG_E_INVALIDNAME},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = machine_.root() / ("case" + std::to_string(++round) + ".cfb");
        auto root = NewFile(file, 4096, true, false);
        ASSERT_TRUE(root != nullptr);
        c.prepare(root);
        // (A stream held open cannot be read meanwhile: the header alone.)
        const Tree before = held == nullptr ? interop::ReadTree(root) : HeaderOnly();
        Streams streams(20);
        for (const std::u16string& name : c.extraNames) streams.Add({}, name, "extra");

        // The question looks at the file, not at the streams.
        EXPECT_EQ(c.expected == S_FALSE ? S_FALSE : S_OK, storage::CanCommitStreamsIntoEmptyRoot(root, kKept));
        EXPECT_EQ(c.expected, storage::CommitStreamsIntoEmptyRoot(root, streams.Describe(), streams.Writer(), kKept));
        held = nullptr;
        if (c.expected == S_OK) {
            interop::ExpectSameTree(streams.With(before), interop::ReadTree(root));
        } else {
            // Nothing done: the root holds what it held, and commits it.
            interop::ExpectSameTree(before, interop::ReadTree(root));
            EXPECT_EQ(S_OK, root->Commit(STGC_DEFAULT));
            root = nullptr;
            root = interop::OpenCompoundFile(file, STGM_READ | STGM_SHARE_EXCLUSIVE);
            ASSERT_TRUE(root != nullptr);
            interop::ExpectSameTree(before, interop::ReadTree(root));
        }
    }
}

TEST_F(EmptyFileCommitTest, AFailedWriteAtAnyPointLeavesTheCommittedFileAndTheOpenTreeAndCanBeRetried) {
    // Large enough that the one pass takes several writes before the header's.
    Streams streams(60, 400000);
    const fs::path file = machine_.root() / "file.cfb";
    Tree pending;
    auto root = FileWithHeaderChangePending(file, pending);
    ASSERT_TRUE(root != nullptr);

    int failing = 1;
    for (;; ++failing) {
        SCOPED_TRACE(failing);
        const int error = failing % 2 ? ENOSPC : EIO;
        int writes = 0;
        storage::format::SetWriteHook([&](uint64_t, size_t) { return ++writes == failing ? error : 0; });
        const HRESULT hr = storage::CommitStreamsIntoEmptyRoot(root, streams.Describe(), streams.Writer(), kKept);
        storage::format::SetWriteHook({});
        if (writes < failing) {
            // Every write has failed once: this is the retry that goes through.
            ASSERT_EQ(S_OK, hr);
            break;
        }
        EXPECT_EQ(error == ENOSPC ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT, hr);
        ExpectHeaderAloneOnDiskAndChangePending(file, root, pending);
    }
    EXPECT_GT(failing, 3);  // the pass really took several writes
    root = nullptr;
    root = interop::OpenCompoundFile(file, STGM_READ | STGM_SHARE_EXCLUSIVE);
    ASSERT_TRUE(root != nullptr);
    interop::ExpectSameTree(streams.With(pending), interop::ReadTree(root));
}

TEST_F(EmptyFileCommitTest, AFailureToGiveAStreamsBytesEndsTheCommitWithItAndLeavesTheFileAsItWas) {
    // Large streams, so that the failures late in the pass come after
    // several writes to the file.
    Streams streams(60, 400000);
    const size_t streamsAsked = streams.FileOrder().size();
    struct Case {
        const char* what;
        size_t failingCall;  // 1 for the first stream asked for
        int sizeError;       // bytes appended beyond (or, below 0, short of) the stream's size
        HRESULT expected;
    };
    const Case cases[] = {
        {"the first stream fails", 1, 0, STG_E_READFAULT},
        {"the last stream fails", streamsAsked, 0, STG_E_READFAULT},
        {"a stream one byte short", streamsAsked / 2, -1, E_UNEXPECTED},
        {"a stream one byte long", 2, 1, E_UNEXPECTED},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = machine_.root() / ("case" + std::to_string(++round) + ".cfb");
        Tree pending;
        auto root = FileWithHeaderChangePending(file, pending);
        ASSERT_TRUE(root != nullptr);

        size_t calls = 0;
        int writes = 0;
        storage::format::SetWriteHook([&](uint64_t, size_t) {
            ++writes;
            return 0;
        });
        const storage::NewStreamBytes give = streams.Writer();
        const auto failing = [&](size_t index, std::vector<uint8_t>& bytes) -> HRESULT {
            if (++calls != c.failingCall) return give(index, bytes);
            if (c.sizeError == 0) return STG_E_READFAULT;
            EXPECT_EQ(S_OK, give(index, bytes));
            bytes.resize(bytes.size() + c.sizeError);
            return S_OK;
        };
        EXPECT_EQ(c.expected, storage::CommitStreamsIntoEmptyRoot(root, streams.Describe(), failing, kKept));
        storage::format::SetWriteHook({});
        EXPECT_EQ(c.failingCall, calls);  // no stream asked for after the failure
        if (c.failingCall == streamsAsked) {
            EXPECT_GE(writes, 2);  // the failure came after writes
        }

        // The open tree commits its change in one pass then.
        ExpectHeaderAloneOnDiskAndChangePending(file, root, pending);
        ASSERT_EQ(S_OK, storage::CommitStreamsIntoEmptyRoot(root, streams.Describe(), streams.Writer(), kKept));
        root = nullptr;
        root = interop::OpenCompoundFile(file, STGM_READ | STGM_SHARE_EXCLUSIVE);
        ASSERT_TRUE(root != nullptr);
        interop::ExpectSameTree(streams.With(pending), interop::ReadTree(root));
    }
}

}  // namespace
