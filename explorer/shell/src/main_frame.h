// CMainFrame: one main window of the explorer with its own document.
//
// Only the frame's skeleton for now, which the later frame work fills in
// (bars, panes, the item views, the frame's commands): it is a real frame
// of the document template, it takes part in the application's frame list
// and refresh broadcast, and it applies a forwarded command line posted to
// it. It holds no item-folder view yet (its one view is the bare
// CItemFolderView), so the navigation of a command line finds no vault list
// here and stops at once, showing nothing, and a refresh finds nothing of
// it to refresh.
#pragma once

#include "application_refresh.h"
#include "frame_navigation.h"

#include "explorer/data/refresh.h"

#include "ui/framework/frame_wnd.h"

class CMainFrame : public CFrameWnd, public BroadcastFrame, public FrameNavigation {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    // BroadcastFrame.
    HWND mhGetFrameWindow() const override;
    RefreshNs::RefreshIF& moGetFrameRefresh() override { return moRefresh; }

    // FrameNavigation: without an item-folder view the frame has no vault
    // list to navigate in (null), so the navigation gives up before any of
    // the row, selection and focus calls below; they do nothing until the
    // views exist.
    RefPtr<CVaultManager> mpoGetVaultManager() override { return nullptr; }
    void mvSetCurrentVault(const GUID& viewId) override;
    HRESULT mhAttachVault(const GUID& viewId) override;
    bool mbHasVaultRow(CVaultNode& /*vault*/) override { return false; }
    bool mbVaultRowChildrenLoaded(CVaultNode& /*vault*/) override { return false; }
    // No row, so none to load: the navigation never gets here (see above).
    HRESULT mhLoadVaultRowChildren(CVaultNode& /*vault*/) override { return E_FAIL; }
    void mvFocusVaultRow(CVaultNode& /*vault*/) override {}
    void mvSelectItems(const std::u16string& /*path*/, const std::set<LONG>& /*ids*/) override {}
    void mvSelectPathAndFocusRow(const std::u16string& /*path*/) override {}
    void mvFocus(int /*mode*/) override {}
    void mvFocusActionPaneFirstRow() override {}

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    // A forwarded command line (kForwardedLineMessage): applied to this
    // frame; the record is freed here.
    afx_msg LRESULT OnForwardedLine(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // The frame's part in a refresh: no view of it shows a vault yet, so it
    // never takes part (0).
    class NoViewsRefresh : public RefreshNs::RefreshIF {
    public:
        int Refresh(UINT_PTR /*sender*/, CCache* /*cache*/, RefreshNs::RefreshItemI** out) override {
            if (out) *out = nullptr;
            return 0;
        }
    };

    NoViewsRefresh moRefresh;
    bool mbListed = false;  // in the application's frame list
};
