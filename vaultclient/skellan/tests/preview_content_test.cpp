// The card preview's choice of renderer and its sizes.
#include "preview_content.h"
#include "preview_widget.h"
#include "render_waits.h"

#include "ui_testing/ui_test.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace skellan {
namespace {

class PreviewContentTest : public ui_testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }

    QString WritePng(const QString& name, QSize size) const {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(QColor(30, 90, 160));
        EXPECT_TRUE(image.save(Path(name), "PNG"));
        return Path(name);
    }

    // A one-page A4 landscape PDF with a frame drawn on it.
    QString WritePdf(const QString& name) const {
        QPdfWriter writer(Path(name));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        QPainter painter(&writer);
        painter.drawRect(QRect(QPoint(0, 0), painter.viewport().size() / 2));
        painter.end();
        return Path(name);
    }

    QString WriteText(const QString& name, const QByteArray& bytes) const {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return Path(name);
    }

    QTemporaryDir dir_;
};

TEST_F(PreviewContentTest, TheFilesContentsChooseTheRenderer) {
    const QString png = WritePng("sketch.png", {40, 20});
    const QString pdf = WritePdf("sheet.pdf");
    struct Case {
        const char* what;
        QString path;
        bool pdfRenderable;
        PreviewKind expected;
    } cases[] = {
        {"a PNG", png, true, PreviewKind::Image},
        {"a PNG under another name", QFile::copy(png, Path("sketch.dwg")) ? Path("sketch.dwg") : QString(), true,
         PreviewKind::Image},
        {"a PDF", pdf, true, PreviewKind::Pdf},
        {"a PDF without the PDF module", pdf, false, PreviewKind::UnknownType},
        {"a PDF under another name", QFile::copy(pdf, Path("sheet.bin")) ? Path("sheet.bin") : QString(), true,
         PreviewKind::Pdf},
        {"a part file", WriteText("GB-1100 Housing.zvkprt", "demo file GB-1100 Housing.zvkprt version 1\n"), true,
         PreviewKind::UnknownType},
        {"text named like a picture", WriteText("fake.png", "not a picture\n"), true, PreviewKind::UnknownType},
        {"an empty file", WriteText("empty.pdf", ""), true, PreviewKind::UnknownType},
        {"a missing file", Path("gone.png"), true, PreviewKind::MissingFile},
        {"a folder", dir_.path(), true, PreviewKind::MissingFile},
        {"no path", QString(), true, PreviewKind::MissingFile},
    };
    for (const Case& c : cases) EXPECT_EQ(ChoosePreviewKind(c.path, c.pdfRenderable), c.expected) << c.what;
}

TEST(PreviewSizes, FitKeepsTheProportionsAndEnlargesOnlyPages) {
    struct Case {
        QSize content, box;
        bool mayEnlarge;
        QSize expected;
    } cases[] = {
        {{200, 100}, {100, 100}, false, {100, 50}},  // too wide: the width decides
        {{100, 200}, {100, 100}, false, {50, 100}},  // too tall: the height decides
        {{40, 20}, {400, 400}, false, {40, 20}},     // a small picture keeps its own size
        {{40, 20}, {400, 400}, true, {400, 200}},    // a page fills the area
        {{842, 595}, {300, 300}, true, {300, 211}},  // A4 landscape in points
        {{5000, 1}, {100, 100}, false, {100, 1}},    // a hairline still shows
        {{0, 10}, {100, 100}, true, {}},
        {{10, 10}, {0, 100}, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitInside(c.content, c.box, c.mayEnlarge), c.expected)
            << c.content.width() << "x" << c.content.height() << " in " << c.box.width() << "x" << c.box.height();
}

TEST_F(PreviewContentTest, TheWidgetDrawsPicturesAndPagesCentredAndNamesWhatItCannotShow) {
    PreviewWidget widget;
    widget.resize(316, 216);  // 300 x 200 inside the margins

    EXPECT_EQ(widget.ShowFile(WritePng("wide.png", {600, 100}), "wide.png", true), PreviewKind::Image);
    ASSERT_TRUE(WaitForRender(widget));
    EXPECT_TRUE(widget.ShowsRendering());
    EXPECT_EQ(widget.RenderedRect(), QRect(8, 83, 300, 50));

    ASSERT_TRUE(PdfRenderingAvailable()) << "this build renders PDF pages (qt6-pdf-dev)";
    EXPECT_EQ(widget.ShowFile(WritePdf("sheet.pdf"), "sheet.pdf", true), PreviewKind::Pdf);
    ASSERT_TRUE(WaitForRender(widget));
    EXPECT_TRUE(widget.ShowsRendering());
    // A4 landscape (842 x 595 points) in 300 x 200: the height decides, and
    // the page is centred across.
    const QRect page = widget.RenderedRect();
    EXPECT_EQ(page.size(), QSize(283, 200));
    EXPECT_EQ(page.top(), 8);
    EXPECT_LE(std::abs(page.left() - (316 - page.right() - 1)), 1);
    const QImage shown = widget.grab().toImage();
    const QPoint middle = widget.RenderedRect().center();
    EXPECT_EQ(shown.pixelColor(middle + QPoint(40, 40)), QColor(Qt::white)) << "the page is laid on paper";

    EXPECT_EQ(widget.ShowFile(WriteText("GB-1100 Housing.zvkprt", "part\n"), "GB-1100 Housing.zvkprt", true),
              PreviewKind::UnknownType);
    EXPECT_FALSE(widget.ShowsRendering());
    EXPECT_TRUE(widget.RenderedRect().isEmpty());
    EXPECT_EQ(widget.Text(), "GB-1100 Housing.zvkprt\nNo preview for this type of file.");

    EXPECT_EQ(widget.ShowFile(Path("gone.pdf"), "gone.pdf", true), PreviewKind::MissingFile);
    EXPECT_EQ(widget.Text(), "gone.pdf\nThe file is not there.");

    // A picture or PDF that does not decode is named, not drawn: its
    // renderer says so.
    QByteArray cutShort;
    {
        QFile png(WritePng("whole.png", {64, 64}));
        ASSERT_TRUE(png.open(QIODevice::ReadOnly));
        cutShort = png.read(40);
    }
    const struct {
        QString name;
        QByteArray bytes;
        PreviewKind kind;
    } damaged[] = {
        {"broken.png", cutShort, PreviewKind::Image},
        {"broken.pdf", "%PDF-1.4\n1 0 obj\n<< /Type /Catalog\n", PreviewKind::Pdf},
    };
    for (const auto& file : damaged) {
        EXPECT_EQ(widget.ShowFile(WriteText(file.name, file.bytes), file.name, true), file.kind)
            << file.name.toStdString();
        ASSERT_TRUE(WaitForRender(widget));
        EXPECT_EQ(widget.Kind(), PreviewKind::Unreadable);
        EXPECT_FALSE(widget.ShowsRendering());
        EXPECT_EQ(widget.Text(), file.name + "\nThe file is damaged or cannot be read.");
    }

    widget.ShowText("Several rows are selected.");
    EXPECT_EQ(widget.Text(), "Several rows are selected.");
    widget.ShowText("");
    EXPECT_TRUE(widget.Text().isEmpty());
}

}  // namespace
}  // namespace skellan
