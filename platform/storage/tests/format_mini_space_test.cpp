// Where the commits to a file opened lazily find free mini sectors, with
// nothing but the mini FAT sectors they read: each round here is another
// process's commit (a fresh lazy open, one change, a commit in place), and
// the space one round frees is taken again by a later one, so that the mini
// stream grows only while the parts of the mini FAT looked at are full. What
// every round leaves reads back whole, through our reader and olefile.
#include "format/in_place_commit.h"
#include "format_test_support.h"
#include "olefile_listing.h"

#include <fcntl.h>

#include <functional>
#include <map>

namespace formattest {
namespace {

constexpr size_t kRecordSize = 200;  // Four mini sectors.
constexpr uint32_t kRecordMiniSectors = 4;

using Streams = std::map<std::string, std::vector<uint8_t>>;

std::string StreamName(int number) { return "s" + std::to_string(number); }

struct MiniSpaceCase {
    const char* name;
    uint16_t version;
    int streams;  // "s0", "s1", ... of kRecordSize bytes, written whole (no free mini sector).
    int rounds;
    // Round `round`'s change, made to the root of the file and to the model.
    std::function<void(Element& root, int round, Streams& model)> change;
    // The mini sectors the mini stream may have grown by after the last round.
    uint32_t growthAllowed;
    // Where "box/<added>" begins after the last round, as `gone` began in
    // the file written whole (both empty: not checked).
    std::string added;
    std::string gone;
};

void Rewrite(Element& root, const std::string& name, std::vector<uint8_t> bytes, Streams& model) {
    Element* stream = root.FindChild(winapi::ToUtf16(name));
    ASSERT_NE(nullptr, stream) << name;
    ASSERT_EQ(S_OK, stream->MutableContent().Write(0, bytes.data(), bytes.size()));
    model[name] = std::move(bytes);
}

void Destroy(Element& root, const std::string& name, Streams& model) {
    ASSERT_EQ(S_OK, root.DestroyChild(winapi::ToUtf16(name)));
    model.erase(name);
}

// Into the storage "box", which the file is written with, empty: a name
// added to a storage is first looked for among all its children, and
// reading the chains of the root's many streams would read every mini FAT
// sector (the search would know all).
void Add(Element& root, const std::string& name, std::vector<uint8_t> bytes, Streams& model) {
    Element* box = root.FindChild(u"box");
    ASSERT_NE(nullptr, box);
    AddStream(*box, winapi::ToUtf16(name), bytes);
    model["box/" + name] = std::move(bytes);
}

const MiniSpaceCase kCases[] = {
    {"AFreedMiniSectorIsReusedAfterReopening", 4, 20, 2,
     [](Element& root, int round, Streams& model) {
         if (round == 0) {
             Destroy(root, "s7", model);
         } else {
             Add(root, "added", Pattern(kRecordSize, 1), model);
         }
     },
     0, "added", "s7"},
    // Its own chain's mini FAT sector is read with the record, and holds
    // what the commit before freed: two chains take turns at most.
    {"OneRecordRewrittenAThousandTimesDoesNotGrowTheMiniStream", 3, 400, 1000,
     [](Element& root, int round, Streams& model) {
         Rewrite(root, "s123", Pattern(kRecordSize, 1000 + static_cast<uint32_t>(round)), model);
     },
     2 * kRecordMiniSectors, "", ""},
    // Version 3: 19 mini FAT sectors, full but for the last, which the
    // second commit's window (sectors 8 to 15) does not cover.
    {"FreeSlotsOnlyInTheLastMiniFatSectorAreFound", 3, 600, 2,
     [](Element& root, int round, Streams& model) {
         if (round == 0) {
             Destroy(root, "s599", model);
         } else {
             Add(root, "added", Pattern(kRecordSize, 2), model);
         }
     },
     0, "added", "s599"},
    // Space freed in the first mini FAT sector: the window of the next
    // commit (sectors 16 to 19) misses it, and that commit grows the mini
    // stream, which moves the window for the one after (sectors 0 to 7). (The destroyed
    // stream is one of the root's 640 children, whose sibling tree fills
    // the directory: all of them are walked to free its space.)
    {"SpaceFreedOutsideTheWindowIsFoundWhenTheWindowMovesThere", 3, 640, 3,
     [](Element& root, int round, Streams& model) {
         if (round == 0) {
             Destroy(root, "s20", model);
         } else {
             Add(root, "added" + std::to_string(round), Pattern(kRecordSize, 10 + static_cast<uint32_t>(round)), model);
         }
     },
     kRecordMiniSectors, "added2", "s20"},
    // 5,000 new streams: their mini sectors (1.3 MB) and entries (0.6 MB)
    // are more than the commit queues before it writes the queue out and
    // fills its blocks again; every stream must read back as written.
    {"ACommitLargerThanItsWriteQueueReadsBack", 4, 0, 1,
     [](Element& root, int, Streams& model) {
         for (int i = 0; i < 5000; ++i) Add(root, StreamName(i), Pattern(kRecordSize, static_cast<uint32_t>(i)), model);
     },
     5000 * kRecordMiniSectors + 64, "", ""},
};

class FormatMiniSpaceTest : public FormatFileTest, public ::testing::WithParamInterface<MiniSpaceCase> {
protected:
    void CommitRound(const std::function<void(Element& root)>& change) {
        const int fd = ::open(Path("file.cfb").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        std::unique_ptr<Tree> tree;
        ASSERT_EQ(S_OK, storage::format::ReadCompoundFile(std::make_shared<File>(::dup(fd)), &tree,
                                                          storage::format::ReadDepth::kLazy));
        change(tree->Root());
        EXPECT_EQ(S_OK, storage::format::CommitInPlace(fd, *tree));
        ::close(fd);
    }

    // Our reader, of the whole file (every chain checked), finds the model.
    void ExpectReadsBack(const Streams& model) {
        std::unique_ptr<Tree> whole;
        ASSERT_EQ(S_OK, LoadFile(Path("file.cfb"), &whole));
        const Element* box = whole->Root().FindChild(u"box");
        ASSERT_NE(nullptr, box);
        ASSERT_EQ(model.size(), whole->Root().ChildCount() - 1 + box->ChildCount());
        for (const auto& [path, bytes] : model) {
            const bool boxed = path.starts_with("box/");
            const Element* stream =
                (boxed ? box : &whole->Root())->FindChild(winapi::ToUtf16(boxed ? path.substr(4) : path));
            ASSERT_NE(nullptr, stream) << path;
            EXPECT_EQ(bytes, ReadAll(*stream)) << path;
        }
    }

    static uint32_t MiniStreamSize(const FileImage& image) { return image.Entry32(0, kEntrySize); }
};

TEST_P(FormatMiniSpaceTest, CommitsOfFreshProcessesFindTheFreeMiniSectors) {
    const MiniSpaceCase& c = GetParam();
    Streams model;
    Tree tree;
    for (int i = 0; i < c.streams; ++i) {
        model[StreamName(i)] = Pattern(kRecordSize, static_cast<uint32_t>(i));
        AddStream(tree.Root(), winapi::ToUtf16(StreamName(i)), model[StreamName(i)]);
    }
    AddStorage(tree.Root(), u"box");
    ASSERT_EQ(S_OK, WriteFile(Path("file.cfb"), tree, c.version));
    const FileImage written = FileImage::Load(Path("file.cfb"));

    for (int round = 0; round < c.rounds; ++round) {
        SCOPED_TRACE(round);
        CommitRound([&](Element& root) { c.change(root, round, model); });
        if (HasFailure()) return;
        if (round % 100 == 99 || round == c.rounds - 1) ExpectReadsBack(model);
    }

    const FileImage committed = FileImage::Load(Path("file.cfb"));
    EXPECT_LE(MiniStreamSize(committed), MiniStreamSize(written) + c.growthAllowed * 64);
    if (!c.added.empty()) {
        EXPECT_EQ(written.Entry32(written.FindEntry(c.gone), kEntryStart),
                  committed.Entry32(committed.FindEntry(c.added), kEntryStart));
    }
    std::map<std::string, std::string> expected{{"box", "storage:"}};
    for (const auto& [name, bytes] : model) expected[name] = "stream:" + Hex(bytes);
    EXPECT_EQ(expected, ListWithOlefile(Path("file.cfb")));
}

// One tree kept open through many commits, as a scope of the item cache
// keeps it: every read before a commit takes the mini stream's bytes from the
// file in blocks, and what a commit writes (into sectors the one before
// freed, inside a block already read) must read back as written, not as the
// block held it.
TEST_F(FormatFileTest, StreamsReadBackAsCommittedWhenOneTreeCommitsAgainAndAgain) {
    Streams model;
    Tree written;
    for (int i = 0; i < 40; ++i) {
        model[StreamName(i)] = Pattern(kRecordSize, static_cast<uint32_t>(i));
        AddStream(written.Root(), winapi::ToUtf16(StreamName(i)), model[StreamName(i)]);
    }
    ASSERT_EQ(S_OK, WriteFile(Path("file.cfb"), written, 3));

    const int fd = ::open(Path("file.cfb").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::unique_ptr<Tree> tree;
    ASSERT_EQ(S_OK, storage::format::ReadCompoundFile(std::make_shared<File>(::dup(fd)), &tree,
                                                      storage::format::ReadDepth::kLazy));
    for (int round = 0; round < 6 && !HasFailure(); ++round) {
        SCOPED_TRACE(round);
        for (const auto& [name, bytes] : model) {
            const Element* stream = tree->Root().FindChild(winapi::ToUtf16(name));
            ASSERT_NE(nullptr, stream) << name;
            EXPECT_EQ(bytes, ReadAll(*stream)) << name;
        }
        // Each round frees a record's mini sectors and rewrites another, which
        // the next commit places where the freed ones were.
        Destroy(tree->Root(), StreamName(2 * round), model);
        Rewrite(tree->Root(), StreamName(2 * round + 1), Pattern(kRecordSize, 100 + static_cast<uint32_t>(round)),
                model);
        ASSERT_EQ(S_OK, storage::format::CommitInPlace(fd, *tree));
    }
    for (const auto& [name, bytes] : model) {
        const Element* stream = tree->Root().FindChild(winapi::ToUtf16(name));
        ASSERT_NE(nullptr, stream) << name;
        EXPECT_EQ(bytes, ReadAll(*stream)) << name;
    }
    ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatMiniSpaceTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace formattest
