// CAboutDlg: the explorer's About box (dialog 100) - a drawn header with the
// product's picture and names, the installed vault client's version and
// the explorer's own build. Opened modally by the application's About
// command.
#pragma once

#include "about_background.h"

#include "tesspur/str_wnd.h"

#include "common/ref_ptr.h"
#include "ui/framework/dialog.h"
#include "ui/gdiplus.h"

#include <memory>
#include <string>

// The dialog's template and controls.
inline constexpr UINT kAboutDlgTemplate = 100;
inline constexpr int kAboutEvrText = 1009;        // emptied at start
inline constexpr int kAboutBuild = 1015;          // read-only edit
inline constexpr int kAboutClientVersion = 1016;  // read-only edit
inline constexpr int kAboutClientVersionLabel = 1017;
inline constexpr int kAboutBuildLabel = 1018;

// The text shown for a vault client that is not installed (or whose
// version cannot be read).
inline constexpr WCHAR kNotInstalledText[] = u"<not installed>";

class CAboutDlg : public CDialog, public StrWnd {
public:
    // Registers the dialog's template when the program has none yet.
    CAboutDlg();
    ~CAboutDlg() override;

    // What the dialog drew with, while it is open (for tests).
    QzC::AboutBackground* mpoBackground() const { return moBackground.get(); }

protected:
    BOOL OnInitDialog() override;
    // The background and the bottom picture; the default fill without a
    // background.
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    // White, and transparent where the labels stand.
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    RefPtr<QzC::AboutBackground> moBackground;
    std::unique_ptr<Gdiplus::Bitmap> moBottomPicture;  // Owned; null when the library has none.
};

// The installed vault client's version (the product of its upgrade codes),
// whatever its length; kNotInstalledText when there is none or it cannot
// be read.
std::u16string goVaultClientVersion();

// The explorer's build as the About box shows it: "28.1 (B78)".
std::u16string goExplorerBuildText();

// Help Contents (its command, beside the framework's About, ID_APP_ABOUT):
// the explorer's main help topic in the shared help viewer.
inline constexpr UINT kHelpContentsCommand = 32917;
void gvShowHelpContents();
