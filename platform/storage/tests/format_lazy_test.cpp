// A file read lazily: a lookup by name reads the way to its element and
// no more, the rest is read when asked for, and the changes committed in
// place read back whole.
#include "format/in_place_commit.h"
#include "format_test_support.h"

#include <fcntl.h>

namespace formattest {
namespace {

constexpr int kStorages = 64;
constexpr int kStreams = 8;

std::u16string Numbered(const char16_t* prefix, int number) {
    std::u16string name(prefix);
    for (char c : std::to_string(number)) name += static_cast<char16_t>(c);
    return name;
}

class FormatLazyTest : public FormatFileTest {
protected:
    void SetUp() override {
        Tree tree;
        for (int s = 0; s < kStorages; ++s) {
            Element* storage = AddStorage(tree.Root(), Numbered(u"S", s));
            for (int i = 0; i < kStreams; ++i) {
                AddStream(*storage, Numbered(u"x", i), Pattern(100 + i, static_cast<uint32_t>(s * kStreams + i)));
            }
        }
        ASSERT_EQ(S_OK, WriteFile(Path("many.cfb"), tree, 4));
    }
};

TEST_F(FormatLazyTest, ALookupByNameReadsItsWayAndTheRestWhenAskedFor) {
    std::unique_ptr<Tree> tree;
    ASSERT_EQ(S_OK, LoadFile(Path("many.cfb"), &tree, storage::format::ReadDepth::kLazy));
    Element* storage = nullptr;
    ASSERT_EQ(S_OK, tree->Root().FindChild(u"s40", &storage));
    ASSERT_NE(nullptr, storage);
    Element* stream = nullptr;
    ASSERT_EQ(S_OK, storage->FindChild(u"X5", &stream));
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(Pattern(105, 40 * kStreams + 5), ReadAll(*stream));
    // One child of each, and not every directory sector.
    EXPECT_EQ(1u, tree->Root().AttachedChildren().size());
    EXPECT_EQ(1u, storage->AttachedChildren().size());
    EXPECT_FALSE(tree->Layout()->entries.AllRead());

    Element* absent = nullptr;
    EXPECT_EQ(S_OK, storage->FindChild(u"x99", &absent));
    EXPECT_EQ(nullptr, absent);
    EXPECT_EQ(static_cast<size_t>(kStreams), storage->AttachedChildren().size());  // a miss reads every sibling

    ASSERT_EQ(S_OK, tree->LoadAll());
    EXPECT_EQ(static_cast<size_t>(kStorages), tree->Root().ChildCount());
    ReadEverything(*tree);
}

TEST_F(FormatLazyTest, ChangesCommittedInPlaceReadBackWhole) {
    const int fd = ::open(Path("many.cfb").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::unique_ptr<Tree> tree;
    ASSERT_EQ(S_OK, storage::format::ReadCompoundFile(std::make_shared<File>(::dup(fd)), &tree,
                                                      storage::format::ReadDepth::kLazy));
    // A stream rewritten, one destroyed, one added: the first needs no new
    // entry, the last does (the whole directory is walked for it).
    Element* storage = tree->Root().FindChild(u"S7");
    ASSERT_NE(nullptr, storage);
    Element* stream = storage->FindChild(u"x2");
    ASSERT_NE(nullptr, stream);
    const std::vector<uint8_t> bytes = Pattern(300, 999);
    ASSERT_EQ(S_OK, stream->MutableContent().Write(0, bytes.data(), bytes.size()));
    ASSERT_EQ(S_OK, tree->Root().FindChild(u"S50")->DestroyChild(u"x0"));
    AddStream(*tree->Root().FindChild(u"S63"), u"added", Pattern(5000, 7));
    ASSERT_EQ(S_OK, storage::format::CommitInPlace(fd, *tree));
    ::close(fd);

    std::unique_ptr<Tree> whole;
    ASSERT_EQ(S_OK, LoadFile(Path("many.cfb"), &whole));
    EXPECT_EQ(static_cast<size_t>(kStorages), whole->Root().ChildCount());
    EXPECT_EQ(bytes, ReadAll(*whole->Root().FindChild(u"S7")->FindChild(u"x2")));
    EXPECT_EQ(nullptr, whole->Root().FindChild(u"S50")->FindChild(u"x0"));
    EXPECT_EQ(Pattern(5000, 7), ReadAll(*whole->Root().FindChild(u"S63")->FindChild(u"added")));
    EXPECT_EQ(Pattern(101, 1 * kStreams + 1), ReadAll(*whole->Root().FindChild(u"S1")->FindChild(u"x1")));
    ReadEverything(*whole);
}

// A storage whose children fill most of the directory: the commit that
// destroys one of them walks the storage's whole old sibling tree for the
// children gone, and frees the destroyed one's entry and mini sectors
// wherever in the tree it stood.
TEST_F(FormatFileTest, DestroyingOneOfManySiblingsFreesItsEntryAndItsSpace) {
    Tree written;
    for (int i = 0; i < 400; ++i) {
        AddStream(written.Root(), Numbered(u"s", i), Pattern(200, static_cast<uint32_t>(i)));
    }
    ASSERT_EQ(S_OK, WriteFile(Path("siblings.cfb"), written, 3));
    const FileImage before = FileImage::Load(Path("siblings.cfb"));
    for (const char* name : {"s20", "s399", "s250"}) {
        SCOPED_TRACE(name);
        const uint32_t id = before.FindEntry(name);
        ASSERT_NE(kNone, id);
        const uint32_t start = before.Entry32(id, kEntryStart);

        const int fd = ::open(Path("siblings.cfb").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        std::unique_ptr<Tree> tree;
        ASSERT_EQ(S_OK, storage::format::ReadCompoundFile(std::make_shared<File>(::dup(fd)), &tree,
                                                          storage::format::ReadDepth::kLazy));
        ASSERT_EQ(S_OK, tree->Root().DestroyChild(winapi::ToUtf16(name)));
        ASSERT_EQ(S_OK, storage::format::CommitInPlace(fd, *tree));
        ::close(fd);

        const FileImage after = FileImage::Load(Path("siblings.cfb"));
        EXPECT_EQ(0, after.EntryByte(id, kEntryType));
        for (uint32_t mini = start, i = 0; i < 4; ++i, mini = before.MiniFat(mini)) {
            EXPECT_EQ(kFree, after.MiniFat(mini)) << mini;
        }
    }
    std::unique_ptr<Tree> whole;
    ASSERT_EQ(S_OK, LoadFile(Path("siblings.cfb"), &whole));
    EXPECT_EQ(397u, whole->Root().ChildCount());
    ReadEverything(*whole);
}

}  // namespace
}  // namespace formattest
