#include "explorer/panes/items_and_preview_frame.h"

#include "explorer/panes/action_pane_frame_link.h"
#include "explorer/panes/preview_frame.h"

#include "explorer/document/bom_view_callback_impl.h"

#include "ui/framework/view.h"
#include "ui/window_messages.h"
#include "ui/window_styles.h"

namespace {

constexpr int kActionPaneHeight = 200;
constexpr UINT kFirstSwallowedCommand = 2000;
constexpr UINT kLastSwallowedCommand = 40000;

CRuntimeClass*& ActionPaneClass() {
    static CRuntimeClass* actionPaneClass = nullptr;
    return actionPaneClass;
}

}  // namespace

IMPLEMENT_DYNCREATE(CItemsAndPreviewFrame, CFrameWnd)

CItemsAndPreviewFrame::CItemsAndPreviewFrame() = default;

CItemsAndPreviewFrame::~CItemsAndPreviewFrame() = default;

CRuntimeClass* CItemsAndPreviewFrame::SetActionPaneClass(CRuntimeClass* actionPaneClass) {
    CRuntimeClass* previous = ActionPaneClass();
    ActionPaneClass() = actionPaneClass;
    return previous;
}

BOOL CItemsAndPreviewFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (id >= kFirstSwallowedCommand && id <= kLastSwallowedCommand) return TRUE;
    return CFrameWnd::OnCommand(wParam, lParam);
}

BOOL CItemsAndPreviewFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    if (!ActionPaneClass()) return FALSE;
    if (!moSplitter.CreateStatic(this, 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return FALSE;
    if (!moSplitter.CreateView(0, 0, ActionPaneClass(), SIZE{0, 0}, pContext) ||
        !moSplitter.CreateView(1, 0, RUNTIME_CLASS(PreviewFrame), SIZE{0, 0}, pContext))
        return FALSE;
    CWnd* pane = moSplitter.GetPane(0, 0);
    auto* actionPane = DYNAMIC_DOWNCAST(CView, pane);
    auto* link = dynamic_cast<ActionPaneFrameLink*>(pane);
    mpoPreviewFrame = DYNAMIC_DOWNCAST(PreviewFrame, moSplitter.GetPane(1, 0));
    if (!actionPane || !link || !mpoPreviewFrame) return FALSE;

    link->mvSetPreviewFrame(mpoPreviewFrame);
    // Made without a reference: the action pane holds it, and the preview
    // its own.
    auto* callback = new BomViewCallbackImpl(actionPane);
    link->mvSetBomViewCallback(callback);
    mpoPreviewFrame->SetBomViewCallback(callback, 0);
    mpoPreviewFrame->SetViewMode(SkellanLib::kViewModeFull);

    moSplitter.SetRowInfo(0, kActionPaneHeight, 0);
    moSplitter.SetColumnInfo(0, 0, 0);
    // A frame made at its size already gets no later resize to lay it out by.
    moSplitter.RecalcLayout();
    SetActiveView(actionPane);
    return TRUE;
}
