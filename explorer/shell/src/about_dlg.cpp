#include "about_dlg.h"

#include "about_pictures.h"
#include "halvaran_app.h"

#include "explorer/support/localised_text.h"
#include "explorer/support/related_product_code.h"
#include "pelliwick/exports.h"

#include "ui/dialog.h"
#include "ui/dialog_resource.h"
#include "ui/framework/dc.h"
#include "ui/framework/message_map.h"
#include "ui/icons.h"
#include "ui/message_queue.h"
#include "ui/window_messages.h"
#include "ui/window_styles.h"
#include "winapi/installer.h"

#include <cstdio>
#include <vector>

namespace {

// The explorer's version and build.
constexpr int kMajorVersion = 28;
constexpr int kMinorVersion = 1;
constexpr int kBuildNumber = 78;

// The window icons, through the application's icon cache.
constexpr DWORD kSmallIconKey = 460;
constexpr DWORD kLargeIconKey = 906;
constexpr WCHAR kProgramIconName[] = u"PNG_HALVARAN";

// The version's first read: as much as the installer gives most versions.
constexpr DWORD kVersionBufferLength = 20;

const ui::DialogTemplate& AboutTemplate() {
    static const ui::DialogTemplate about{
        static_cast<int>(kAboutDlgTemplate),
        "About",
        u"About Halvaran",
        333,
        201,
        u"MS Shell Dlg",
        8,
        {
            {IDOK, ui::ControlKind::Button, u"OK", 276, 178, 50, 16, BS_DEFPUSHBUTTON},
            {kAboutEvrText, ui::ControlKind::Static, u"EVR", 189, 111, 137, 8},
            {kAboutBuild, ui::ControlKind::Edit, u"", 189, 92, 137, 14, ES_READONLY | WS_BORDER},
            {kAboutClientVersion, ui::ControlKind::Edit, u"", 189, 76, 137, 14, ES_READONLY | WS_BORDER},
            {kAboutClientVersionLabel, ui::ControlKind::Static, u"Client version:", 0, 79, 187, 8, SS_RIGHT},
            {kAboutBuildLabel, ui::ControlKind::Static, u"Build:", 0, 97, 187, 8, SS_RIGHT},
        }};
    return about;
}

}  // namespace

std::u16string goVaultClientVersion() {
    const CString product = GetRelatedProductCode();
    if (product.IsEmpty()) return kNotInstalledText;
    std::vector<WCHAR> version(kVersionBufferLength);
    DWORD length = kVersionBufferLength;
    UINT result = MsiGetProductInfoW(product, INSTALLPROPERTY_VERSIONSTRING, version.data(), &length);
    if (result == ERROR_MORE_DATA) {
        // A longer version is still the installed client's: ask again with
        // the room it needs.
        version.resize(static_cast<size_t>(length) + 1);
        length = static_cast<DWORD>(version.size());
        result = MsiGetProductInfoW(product, INSTALLPROPERTY_VERSIONSTRING, version.data(), &length);
    }
    if (result != ERROR_SUCCESS) return kNotInstalledText;
    return std::u16string(version.data(), length);
}

std::u16string goExplorerBuildText() {
    char text[32];
    std::snprintf(text, sizeof(text), "%d.%d (B%d)", kMajorVersion, kMinorVersion, kBuildNumber);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

void gvShowHelpContents() { StrWnd::mzbShowHelp(nullptr, u"ItemMainTopic", u"Halvaran", 0); }

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialog(kAboutDlgTemplate) {
    if (!ui::FindDialogTemplate(kAboutDlgTemplate)) ui::RegisterDialogTemplate(AboutTemplate());
}

CAboutDlg::~CAboutDlg() = default;

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    mbInitStrWnd(m_hWnd, nullptr, false);

    RECT client{};
    GetClientRect(&client);
    RefPtr<QzC::AboutHeader> header(
        new QzC::AboutHeader(client.right - client.left, goLocalisedText(0, u"Halvaran", u"Halvaran")));
    moBackground = new QzC::AboutBackground(client, header);
    if (!moBottomPicture) moBottomPicture = goLoadWorkflowPicture(pelliwick::kPictureAboutBottom);

    SetDlgItemTextW(m_hWnd, kAboutClientVersion, goVaultClientVersion().c_str());
    SetDlgItemTextW(m_hWnd, kAboutClientVersionLabel, goLocalisedText(122, u"Mirelund", u"Client version:").c_str());
    SetDlgItemTextW(m_hWnd, kAboutBuildLabel, goLocalisedText(146, u"Mirelund", u"Build number:").c_str());
    SetDlgItemTextW(m_hWnd, kAboutBuild, goExplorerBuildText().c_str());
    SetDlgItemTextW(m_hWnd, IDOK, goLocalisedText(1, u"StrWnd", u"OK", u"StrWnd").c_str());

    // The program's icon from the application's icon cache, which owns the
    // icons; none outside the explorer's application (or without the icon).
    if (auto* app = dynamic_cast<CHalvaranApp*>(AfxGetApp())) {
        IconsManager& icons = app->moGetIconsManager();
        if (HICON small = icons.GetIcon(kSmallIconKey, kProgramIconName, pelliwick::kSizeCodeSmall))
            SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
        if (HICON large = icons.GetIcon(kLargeIconKey, kProgramIconName, pelliwick::kSizeCodeLarge))
            SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
    }

    SetDlgItemTextW(m_hWnd, kAboutEvrText, u"");
    return TRUE;
}

BOOL CAboutDlg::OnEraseBkgnd(CDC* pDC) {
    if (!moBackground || !pDC) return CDialog::OnEraseBkgnd(pDC);
    Gdiplus::Graphics graphics(pDC->GetSafeHdc());
    moBackground->Draw(&graphics, 0, 0, 0, 0);
    if (moBottomPicture) {
        RECT area{};
        moBackground->GetBounds(&area);
        const INT height = static_cast<INT>(moBottomPicture->GetHeight());
        graphics.DrawImage(moBottomPicture.get(), static_cast<INT>(area.left), static_cast<INT>(area.bottom) - height,
                           static_cast<INT>(moBottomPicture->GetWidth()), height);
    }
    return TRUE;
}

HBRUSH CAboutDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetBkColor(RGB(255, 255, 255));
    pDC->SetBkMode(TRANSPARENT);
    const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
    const bool label = id == kAboutClientVersionLabel || id == kAboutBuildLabel;
    return static_cast<HBRUSH>(GetStockObject(label ? HOLLOW_BRUSH : WHITE_BRUSH));
}
