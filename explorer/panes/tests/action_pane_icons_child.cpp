// Makes an action pane in a frame of its own, on the screen the platform
// gives this process (the test sets its resolution through QT_QPA_PLATFORM),
// and announces the size codes the pane asked its four row icons at, in
// order: "size codes 3 3 3 3". Exit code 0 when the pane was made.
#include "explorer/panes/action_pane_host_link.h"
#include "explorer/panes/action_pane_view.h"

#include "explorer/support/icons_manager.h"

#include "testsupport/child_process.h"
#include "ui/framework/frame_wnd.h"
#include "ui/framework/win_app.h"
#include "ui/icons.h"
#include "ui/window_functions.h"
#include "ui/window_styles.h"
#include "ui_testing/ui_test.h"

#include <QBuffer>
#include <QImage>

#include <string>

namespace {

std::string sizeCodes;

// A picture for every icon asked, the size code noted.
HICON Picture(const WCHAR*, int sizeCode) {
    sizeCodes += " " + std::to_string(sizeCode);
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return CreateIconFromResourceEx(reinterpret_cast<PBYTE>(bytes.data()), static_cast<DWORD>(bytes.size()), TRUE,
                                    0x30000, 16, 16, 0);
}

class Host : public CFrameWnd, public ActionPaneHostLink {
public:
    void mvUpdatePaneCommandBars(CView*, int, bool) override {}
    IconsManager* mpoGetIconsManager() override { return icons.get(); }

    RefPtr<IconsManager> icons{new IconsManager(&Picture)};
};

}  // namespace

int main() {
    ui_testing::EnsureApplication();
    CWinApp application(u"action pane icons");
    auto* host = new Host;  // deletes itself with its window
    if (!host->Create(nullptr, u"pane")) return 1;
    auto* pane = new CActionPaneView;  // deleted with its window
    if (!pane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 600, 300}, host, AFX_IDW_PANE_FIRST, nullptr))
        return 1;
    testsupport::Announce("size codes" + sizeCodes);
    host->DestroyWindow();
    return 0;
}
