#include "halvaran_same_proc_wnd.h"

#include "ui/window_class.h"
#include "winapi/errors.h"
#include "winapi/modules.h"

#include <cstring>
#include <utility>

BEGIN_MESSAGE_MAP(CHalvaranSameProcWnd, CWnd)
ON_WM_COPYDATA()
END_MESSAGE_MAP()

CHalvaranSameProcWnd::CHalvaranSameProcWnd(LineSink sink) : sink_(std::move(sink)) {}

BOOL CHalvaranSameProcWnd::mbCreate() {
    WNDCLASSW windowClass{};
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kSameProcClassName;
    // A process that ended its first instance and starts another one finds
    // the class registered already.
    if (!RegisterClassW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return FALSE;
    if (!CreateEx(0, kSameProcClassName, kSameProcWindowTitle, 0, RECT{0, 0, 20, 20}, nullptr, 0)) return FALSE;
    if (!PublishToOtherProcesses()) {
        // Unreachable by later starts, the window would mark nothing.
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

BOOL CHalvaranSameProcWnd::OnCopyData(CWnd*, COPYDATASTRUCT* pCopyDataStruct) {
    std::optional<std::u16string> text = goForwardedLineText(pCopyDataStruct);
    if (!text) return FALSE;
    sink_(static_cast<DWORD>(pCopyDataStruct->dwData), *text);
    return TRUE;
}

std::optional<std::u16string> goForwardedLineText(const COPYDATASTRUCT* data) {
    if (!data || !data->lpData || data->cbData < sizeof(char16_t)) return std::nullopt;
    const auto* bytes = static_cast<const unsigned char*>(data->lpData);
    const size_t units = data->cbData / sizeof(char16_t);
    std::u16string text;
    for (size_t i = 0; i < units; ++i) {
        char16_t unit;
        std::memcpy(&unit, bytes + i * sizeof unit, sizeof unit);  // the sender's buffer need not be aligned
        if (unit == u'\0') break;
        text.push_back(unit);
    }
    return text;
}
