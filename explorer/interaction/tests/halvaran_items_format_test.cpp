// The explorer's outside data: the private path list "CFHalvaranItems", the
// desktop's file lists (also as a file manager copies files), which one a
// data object offering both is read as, and the private list carried from
// one window to another through the clipboard.
#include "explorer/interaction/halvaran_items_format.h"

#include "ui/clipboard.h"
#include "ui/drag_drop.h"
#include "ui/window.h"
#include "ui_testing/ui_test.h"
#include "winapi/memory.h"
#include "winapi/text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> U8(const std::vector<std::u16string>& paths) {
    std::vector<std::string> out;
    for (const std::u16string& path : paths) out.push_back(winapi::ToUtf8(path));
    return out;
}

// A block holding exactly `text` (no NUL added).
HGLOBAL RawBlock(const std::u16string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() * sizeof(WCHAR));
    std::memcpy(GlobalLock(block), text.data(), text.size() * sizeof(WCHAR));
    GlobalUnlock(block);
    return block;
}

class HalvaranItemsFormatTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui_testing::EnsureApplication(); }
    void TearDown() override { QGuiApplication::clipboard()->clear(); }

    // MIME data of the given blocks, as a drag or the clipboard carries them.
    static std::unique_ptr<QMimeData> Offering(std::vector<std::pair<CLIPFORMAT, HGLOBAL>> blocks) {
        COleDataSource source;
        for (auto [format, block] : blocks) source.CacheGlobalData(format, block);
        return std::unique_ptr<QMimeData>(source.MakeMimeData());
    }
};

TEST_F(HalvaranItemsFormatTest, EntriesAreThePathsBeforeEachLineEnd) {
    struct Case {
        std::u16string text;
        std::vector<std::string> entries;
        bool read;
    };
    const Case cases[] = {
        {std::u16string(u"C:\\View\\<items>\\Parts\\\r\nC:\\View\\a.zvkprt\r\n") + u'\0',
         {"C:\\View\\<items>\\Parts\\", "C:\\View\\a.zvkprt"},
         true},
        {u"one\r\ntwo", {"one"}, true},  // an entry without its line end is lost
        {u"one", {}, true},
        {u"one\r\n\r\ntwo\r\n", {"one", "", "two"}, true},  // an empty entry is kept for the checks to refuse
        {std::u16string(u"one\r\n") + u'\0' + u"two\r\n", {"one"}, true},  // the text ends at its first NUL
    };
    for (const Case& c : cases) {
        auto mime = Offering({{guHalvaranItemsFormat(), RawBlock(c.text)}});
        COleDataObject data;
        data.Attach(mime.get());
        EXPECT_TRUE(IsHalvaranData(&data));
        std::vector<std::u16string> paths{u"left over"};
        EXPECT_EQ(ReadHalvaranItems(&data, paths), c.read);
        EXPECT_EQ(U8(paths), c.entries) << winapi::ToUtf8(c.text);
    }
    COleDataObject nothing;
    std::vector<std::u16string> paths;
    EXPECT_FALSE(IsHalvaranData(&nothing));
    EXPECT_FALSE(ReadHalvaranItems(&nothing, paths));
    EXPECT_FALSE(IsHalvaranData(nullptr));
}

TEST_F(HalvaranItemsFormatTest, TheWriterEndsEveryEntrySoTheReaderGetsThemAll) {
    const std::vector<std::u16string> written{u"C:\\View\\<items>\\Parts\\Bracket.<item>\\", u"C:\\View\\b.txt"};
    auto mime = Offering({{guHalvaranItemsFormat(), ghMakeHalvaranItemsBlock(written)}});
    COleDataObject data;
    data.Attach(mime.get());
    std::vector<std::u16string> read;
    ASSERT_TRUE(ReadHalvaranItems(&data, read));
    EXPECT_EQ(read, written);
    EXPECT_EQ(guHalvaranItemsFormat(), RegisterClipboardFormatW(u"cfhalvaranitems"));  // one id, any case
}

TEST_F(HalvaranItemsFormatTest, DataOfferingBothFormatsIsReadAsTheFileList) {
    auto files = std::make_unique<QMimeData>();
    files->setUrls({QUrl::fromLocalFile(QStringLiteral("/home/ann/drawing.dwg"))});
    COleDataObject fileData;
    fileData.Attach(files.get());
    HGLOBAL list = fileData.GetGlobalData(CF_HDROP);
    ASSERT_TRUE(list);
    auto both = Offering({{CF_HDROP, list}, {guHalvaranItemsFormat(), ghMakeHalvaranItemsBlock({u"C:\\other"})}});
    COleDataObject data;
    data.Attach(both.get());
    std::vector<std::u16string> paths;
    ASSERT_TRUE(ReadOutsidePaths(&data, paths));
    EXPECT_EQ(U8(paths), std::vector<std::string>{"/home/ann/drawing.dwg"});
}

TEST_F(HalvaranItemsFormatTest, FilesAFileManagerCopiedArePastedWholeFromTheClipboard) {
    // A file manager offers its copied files as a "copy" line and one URI a
    // line; this one also as a URI list. A path longer than 260 characters
    // is read whole.
    const std::string longName = "/home/ann/" + std::string(300, 'x') + ".zvkprt";
    for (bool withUriList : {false, true}) {
        auto mime = new QMimeData;
        const QByteArray copied =
            "copy\nfile:///home/ann/plate.zvkprt\nfile://" + QByteArray::fromStdString(longName) + "\n";
        mime->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
        if (withUriList)
            mime->setUrls({QUrl::fromLocalFile(QStringLiteral("/home/ann/plate.zvkprt")),
                           QUrl::fromLocalFile(QString::fromStdString(longName))});
        QGuiApplication::clipboard()->setMimeData(mime);

        COleDataObject data;
        ASSERT_TRUE(data.AttachClipboard());
        EXPECT_TRUE(IsHalvaranData(&data));
        std::vector<std::u16string> paths;
        ASSERT_TRUE(ReadOutsidePaths(&data, paths));
        EXPECT_EQ(U8(paths), (std::vector<std::string>{"/home/ann/plate.zvkprt", longName})) << withUriList;
    }
}

TEST_F(HalvaranItemsFormatTest, PathsCopiedInOneWindowArePastedInAnother) {
    ui::Window first, second;
    ASSERT_TRUE(first.Create(nullptr, u"CopyWindow", RECT{0, 0, 100, 100}, 0));
    ASSERT_TRUE(second.Create(nullptr, u"PasteWindow", RECT{0, 0, 100, 100}, 0));
    const std::vector<std::u16string> copied{u"C:\\View\\<items>\\Parts\\Bracket.<item>\\"};
    ASSERT_TRUE(gbPutHalvaranItemsOnClipboard(copied));

    // The other window reads the clipboard as a paste does.
    ASSERT_TRUE(OpenClipboard(second.Handle()));
    EXPECT_TRUE(IsClipboardFormatAvailable(guHalvaranItemsFormat()));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_HDROP));  // no files offered to file managers
    CloseClipboard();
    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    std::vector<std::u16string> pasted;
    ASSERT_TRUE(ReadOutsidePaths(&data, pasted));
    EXPECT_EQ(pasted, copied);
}

}  // namespace
