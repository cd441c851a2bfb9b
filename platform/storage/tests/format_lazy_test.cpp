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

}  // namespace
}  // namespace formattest
