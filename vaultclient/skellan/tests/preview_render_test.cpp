// The card preview's renders in the renderer process: a PDF that never
// ends rendering leaves the window answering and ends as "could not be
// made", good files still arrive, and renderers that are ended are reaped.
#include "preview_object.h"
#include "preview_widget.h"
#include "render_protocol.h"
#include "render_waits.h"

#include "skellan/preview_library.h"

#include "ui/window.h"
#include "ui/window_functions.h"
#include "ui/window_styles.h"
#include "ui_testing/ui_test.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace skellan {
namespace {

// A PDF whose page tree holds itself: the pages object is its own only kid.
QByteArray CyclicPageTreePdf() {
    const QByteArray objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [2 0 R] /Count 1 >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < 2; ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 3\n0000000000 65535 f \n";
    for (qsizetype offset : offsets) pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Ends the test program when the GUI thread has not come back from a call
// in time: a preview that renders on that thread never comes back.
class GuiThreadWatchdog {
public:
    explicit GuiThreadWatchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock lock(mutex_);
              if (!released_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr, "the GUI thread did not come back from the preview in %llds\n",
                               static_cast<long long>(limit.count()));
                  std::_Exit(EXIT_FAILURE);
              }
          }) {}
    ~GuiThreadWatchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        released_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool done_ = false;
    std::thread thread_;
};

class PreviewRenderTest : public ui_testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        for (const char* name : {kTimeLimit, kMemoryLimit}) saved_.emplace_back(name, qgetenv(name));
        ASSERT_NE(host_.Create(nullptr, u"PreviewRenderHost", RECT{0, 0, 400, 300}, WS_OVERLAPPEDWINDOW | WS_VISIBLE),
                  nullptr);
        SkellanLib::IPreviewFrame* made = nullptr;
        gvCreateIPreviewFrame(nullptr, &made);
        ASSERT_NE(made, nullptr);
        preview_ = static_cast<PreviewObject*>(made);
        ASSERT_TRUE(preview_->CreatePreviewWindow(nullptr, host_.Handle()));
        preview_->SetViewMode(SkellanLib::kViewModeFull);
        ASSERT_NE(preview_->Widget(), nullptr);
        // The first paint loads the fonts: done before anything is timed.
        preview_->ShowText(u"Fonts\nloaded", 1, 0);
        Widget().grab();
        QCoreApplication::processEvents();
    }

    void TearDown() override {
        if (preview_) gvDestroyIPreviewFrame(preview_);
        for (const auto& [name, value] : saved_) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
        UiTest::TearDown();
    }

    PreviewWidget& Widget() const { return *preview_->Widget(); }

    QString Write(const QString& name, const QByteArray& bytes) const {
        QFile file(dir_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // A one-page A4 PDF, portrait, with a black band across its middle.
    QString WritePdf(const QString& name) const {
        QPdfWriter writer(dir_.filePath(name));
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        const QSize page = painter.viewport().size();
        painter.fillRect(QRect(0, page.height() * 2 / 5, page.width(), page.height() / 5), Qt::black);
        painter.end();
        return dir_.filePath(name);
    }

    BOOL Show(const QString& path) { return preview_->ShowFile(path.toStdU16String().c_str()); }

    static constexpr const char* kTimeLimit = "SKELLAN_RENDER_TIME_LIMIT_MS";
    static constexpr const char* kMemoryLimit = "SKELLAN_RENDER_MEMORY_LIMIT_MB";
    QTemporaryDir dir_;
    std::vector<std::pair<const char*, QByteArray>> saved_;  // the limits as the test found them
    ui::Window host_;
    PreviewObject* preview_ = nullptr;
};

TEST_F(PreviewRenderTest, APageTreeWithoutEndLeavesTheWindowAnsweringAndEndsAsNoPreview) {
    qputenv(kTimeLimit, "2000");
    const QString cyclic = Write("cyclic.pdf", CyclicPageTreePdf());

    // The event loop's pulse while the render is out: the longest gap
    // between two ticks of a 10 ms timer.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    int ticks = 0;
    QTimer pulse;
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
        ++ticks;
    });

    qint64 renderer = 0;
    {
        GuiThreadWatchdog watchdog(std::chrono::seconds(20));
        QElapsedTimer call;
        call.start();
        EXPECT_TRUE(Show(cyclic)) << "the render is under way";
        EXPECT_LT(call.elapsed(), 100) << "ShowFile returns at once";
        renderer = Widget().RendererProcessId();
        EXPECT_GT(renderer, 0);
        EXPECT_EQ(Widget().Kind(), PreviewKind::Pdf);
        EXPECT_EQ(Widget().Text(), "cyclic.pdf\nThe preview is being made.");
        sinceTick.start();
        pulse.start(10);
        ASSERT_TRUE(WaitForRender(Widget()));
        pulse.stop();
    }
    EXPECT_GT(ticks, 20) << "the loop turned through the two seconds of the render";
    RecordProperty("longestGapMs", static_cast<int>(longestGap));
    EXPECT_LT(longestGap, 100) << "the window answered all along";
    EXPECT_EQ(Widget().Kind(), PreviewKind::NoPreview);
    EXPECT_FALSE(Widget().ShowsRendering());
    EXPECT_EQ(Widget().Text(), "cyclic.pdf\nThe preview could not be made.");
    EXPECT_TRUE(WaitUntilReaped(renderer)) << "the ended renderer is no zombie";
}

TEST_F(PreviewRenderTest, ARendererOverItsMemoryLimitIsEndedAsNoPreview) {
    // A renderer that would run for a minute, held to one megabyte: it is
    // ended by its memory limit long before its time.
    qputenv(kTimeLimit, "60000");
    qputenv(kMemoryLimit, "1");
    EXPECT_TRUE(Show(Write("cyclic.pdf", CyclicPageTreePdf())));
    QElapsedTimer waited;
    waited.start();
    ASSERT_TRUE(WaitForRender(Widget()));
    EXPECT_LT(waited.elapsed(), 30000);
    EXPECT_EQ(Widget().Kind(), PreviewKind::NoPreview);
    EXPECT_EQ(Widget().Text(), "cyclic.pdf\nThe preview could not be made.");
}

TEST_F(PreviewRenderTest, AGoodPdfArrivesAndANewSizeIsRenderedAnew) {
    EXPECT_TRUE(Show(WritePdf("sheet.pdf")));
    EXPECT_TRUE(Widget().RenderPending());
    EXPECT_FALSE(Widget().ShowsRendering());
    EXPECT_EQ(Widget().Text(), "sheet.pdf\nThe preview is being made.");
    ASSERT_TRUE(WaitForRender(Widget()));
    ASSERT_EQ(Widget().Kind(), PreviewKind::Pdf);
    ASSERT_TRUE(Widget().ShowsRendering());
    const QRect page = Widget().RenderedRect();
    EXPECT_EQ(page.height(), Widget().height() - 16) << "A4 portrait: the height decides";
    QImage shown = Widget().grab().toImage();
    EXPECT_EQ(shown.pixelColor(page.center()), QColor(Qt::black)) << "the band across the page's middle";
    EXPECT_EQ(shown.pixelColor(page.center().x(), page.top() + page.height() / 5), QColor(Qt::white)) << "paper";

    // Taller: the page is drawn larger, rendered anew at its new size.
    MoveWindow(host_.Handle(), 0, 0, 500, 460, TRUE);
    preview_->Resize(0, 500, 460);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Widget().RenderPending());
    ASSERT_TRUE(WaitForRender(Widget()));
    const QRect larger = Widget().RenderedRect();
    EXPECT_GT(larger.height(), page.height());
    EXPECT_EQ(larger.height(), Widget().height() - 16);
    shown = Widget().grab().toImage();
    EXPECT_EQ(shown.pixelColor(larger.center()), QColor(Qt::black));
}

TEST_F(PreviewRenderTest, ARenderOutIsEndedByTheNextFileAndByTheEndOfThePreviewAndReaped) {
    const QString cyclic = Write("cyclic.pdf", CyclicPageTreePdf());
    QImage picture(60, 30, QImage::Format_ARGB32);
    picture.fill(QColor(200, 130, 1));
    const QString png = dir_.filePath("sketch.png");
    ASSERT_TRUE(picture.save(png, "PNG"));

    // A new selection ends the render of the one before.
    ASSERT_TRUE(Show(cyclic));
    const qint64 first = Widget().RendererProcessId();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(Show(png));
    EXPECT_TRUE(WaitUntilReaped(first)) << "the first renderer is killed and reaped, long before its time is up";
    ASSERT_TRUE(WaitForRender(Widget()));
    EXPECT_EQ(Widget().Kind(), PreviewKind::Image);
    EXPECT_EQ(Widget().RenderedRect().size(), QSize(60, 30)) << "a small picture keeps its size";
    const QImage shown = Widget().grab().toImage();
    EXPECT_EQ(shown.pixelColor(Widget().RenderedRect().center()), QColor(200, 130, 1));

    // So do a text and the preview's end.
    ASSERT_TRUE(Show(cyclic));
    const qint64 second = Widget().RendererProcessId();
    preview_->ShowText(u"Two rows are selected.", 1, 0);
    EXPECT_TRUE(WaitUntilReaped(second));
    ASSERT_TRUE(Show(cyclic));
    const qint64 third = Widget().RendererProcessId();
    ASSERT_GT(third, 0);
    gvDestroyIPreviewFrame(preview_);
    preview_ = nullptr;
    EXPECT_TRUE(WaitUntilReaped(third));
    // Nothing of the ended renders stays behind.
    EXPECT_TRUE(QCoreApplication::instance()->findChildren<QProcess*>().isEmpty());
}

TEST(RenderedPictureAnswer, OnlyAWholeAnswerThatFitsTheBoxIsTaken) {
    QImage image(30, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(10, 120, 200));
    const QByteArray answer = EncodeRenderedPicture(QSize(300, 200), image);
    const std::optional<RenderedPicture> taken = DecodeRenderedPicture(answer, QSize(30, 40));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->contentSize, QSize(300, 200));
    EXPECT_EQ(taken->image, image);
    EXPECT_LE(answer.size(), MaxRenderedBytes(QSize(30, 20)));

    QByteArray otherMark = answer;
    otherMark[0] = 'X';
    const struct {
        const char* what;
        QByteArray bytes;
        QSize box;
    } refused[] = {
        {"cut short", answer.left(answer.size() - 1), QSize(30, 40)},
        {"longer than its header says", answer + "x", QSize(30, 40)},
        {"wider than the box", answer, QSize(29, 40)},
        {"taller than the box", answer, QSize(30, 19)},
        {"another mark", otherMark, QSize(30, 40)},
        {"nothing", QByteArray(), QSize(30, 40)},
    };
    for (const auto& c : refused) EXPECT_FALSE(DecodeRenderedPicture(c.bytes, c.box)) << c.what;
}

}  // namespace
}  // namespace skellan
