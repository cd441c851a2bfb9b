// halvaran_snapshot: pictures of the explorer's windows for its documentation,
// drawn as the program draws them (offscreen with QT_QPA_PLATFORM=offscreen).
//
//   halvaran_snapshot about <out.png>
//       the About box on the machine of PLATFORM_STATE_ROOT
//   halvaran_snapshot preview <file> <out.png> [<width> <height>]
//       the preview frame showing a file, 480 x 360 unless given
//
// Exit code: 0 when the picture was written, 1 when not, 2 for a wrong
// command line.
#include "about_dlg.h"

#include "explorer/panes/preview_frame.h"

#include "ui/application.h"
#include "ui/window.h"
#include "ui/window_functions.h"
#include "ui/window_styles.h"
#include "winapi/path_mapping.h"
#include "winapi/text.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Lets Qt lay out and paint what waits.
void Settle() {
    for (int pass = 0; pass < 5; ++pass) QApplication::processEvents();
}

bool Save(QWidget* widget, const char* path) {
    if (!widget) {
        std::fprintf(stderr, "halvaran_snapshot: no window to take\n");
        return false;
    }
    Settle();
    if (widget->grab().save(QString::fromLocal8Bit(path), "PNG")) return true;
    std::fprintf(stderr, "halvaran_snapshot: cannot write %s\n", path);
    return false;
}

int SnapshotAbout(const char* out) {
    CAboutDlg about;
    if (!about.Create(kAboutDlgTemplate)) {
        std::fprintf(stderr, "halvaran_snapshot: the About box was not made\n");
        return 1;
    }
    about.ShowWindow(SW_SHOW);
    // The dialog's window is its host's (ui/framework/dialog.h).
    ui::Window* window = ui::WindowFromHandle(about.m_hWnd);
    const bool saved = Save(window ? window->Widget() : nullptr, out);
    about.DestroyWindow();
    return saved ? 0 : 1;
}

int SnapshotPreview(const char* file, const char* out, int width, int height) {
    auto* host = new CFrameWnd;  // deletes itself with its window
    if (!host->Create(nullptr, u"Preview", WS_OVERLAPPEDWINDOW, RECT{0, 0, width, height})) return 1;
    host->ShowWindow(SW_SHOW);
    Settle();
    RECT client{};
    host->GetClientRect(&client);
    auto* frame = new PreviewFrame;
    if (!frame->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, client, host) || !frame->mbHasPreview()) {
        std::fprintf(stderr, "halvaran_snapshot: no preview\n");
        return 1;
    }
    frame->SetViewMode(SkellanLib::kViewModeFull);
    const std::u16string path = winapi::FromPosixPath(file);
    if (!frame->ShowFile(path.c_str())) std::fprintf(stderr, "halvaran_snapshot: %s is not rendered\n", file);
    // The picture comes from the preview's renderer process, within its
    // time limit.
    while (frame->mbRendering()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const bool saved = Save(frame->Widget(), out);
    host->DestroyWindow();
    return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (!((command == "about" && argc == 3) || (command == "preview" && (argc == 4 || argc == 6)))) {
        std::fprintf(stderr,
                     "usage: halvaran_snapshot about <out.png>\n"
                     "       halvaran_snapshot preview <file> <out.png> [<width> <height>]\n");
        return 2;
    }
    ui::Application application(argc, argv);
    if (command == "about") return SnapshotAbout(argv[2]);
    const int width = argc == 6 ? std::atoi(argv[4]) : 480;
    const int height = argc == 6 ? std::atoi(argv[5]) : 360;
    if (width < 1 || height < 1) return 2;
    return SnapshotPreview(argv[2], argv[3], width, height);
}
