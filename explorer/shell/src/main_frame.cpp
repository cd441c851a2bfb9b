#include "main_frame.h"

#include "apply_command_line.h"
#include "forwarded_line_message.h"

#include "explorer/document/halvaran_doc.h"

#include "ui/framework/win_app.h"
#include "ui/message_queue.h"
#include "ui/window_functions.h"

#include <memory>

namespace {

// The application's frame list, when the application is the explorer's.
ApplicationRefresh* goApplicationFrames() { return dynamic_cast<ApplicationRefresh*>(AfxGetApp()); }

}  // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_MESSAGE(kForwardedLineMessage, &CMainFrame::OnForwardedLine)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() {
    // A frame whose window never got as far as OnDestroy still leaves the list.
    if (mbListed) {
        if (ApplicationRefresh* app = goApplicationFrames()) app->mvRemoveFrame(this);
    }
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs) {
    if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
    if (ApplicationRefresh* app = goApplicationFrames()) {
        app->mvAddFrame(this);
        mbListed = true;
    }
    return 0;
}

void CMainFrame::OnDestroy() {
    if (mbListed) {
        if (ApplicationRefresh* app = goApplicationFrames()) app->mvRemoveFrame(this);
        mbListed = false;
    }
}

HWND CMainFrame::mhGetFrameWindow() const { return IsWindow(m_hWnd) ? m_hWnd : nullptr; }

void CMainFrame::mvSetCurrentVault(const GUID& viewId) {
    if (auto* document = dynamic_cast<CHalvaranDoc*>(GetActiveDocument())) document->mvSetCurrentVault(viewId);
}

HRESULT CMainFrame::mhAttachVault(const GUID& viewId) {
    auto* document = dynamic_cast<CHalvaranDoc*>(GetActiveDocument());
    return document ? document->attachVault(viewId) : E_POINTER;
}

LRESULT CMainFrame::OnForwardedLine(WPARAM /*wParam*/, LPARAM lParam) {
    std::unique_ptr<ForwardedLineRecord> record = ui::TakePostedRecord<ForwardedLineRecord>(lParam);
    if (record) gvApplyCommandLine(record->moText.c_str(), *this);
    return 0;
}
