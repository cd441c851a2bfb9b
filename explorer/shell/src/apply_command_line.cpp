#include "apply_command_line.h"

#include "command_line.h"
#include "command_line_options.h"
#include "navigation.h"

#include "winapi/guid_text.h"

#include <string>

namespace {

// The vault text as a GUID: every "{" stripped from its left and every "}"
// from its right, then the 36-character form.
bool ParseVaultGuid(const std::u16string& text, GUID& guid) {
    const size_t first = text.find_first_not_of(u'{');
    if (first == std::u16string::npos) return false;
    const size_t last = text.find_last_not_of(u'}');
    if (last < first) return false;
    std::u16string bare = text.substr(first, last + 1 - first);
    return UuidFromStringW(bare.data(), &guid) == RPC_S_OK;
}

}  // namespace

void gvApplyCommandLine(const WCHAR* text, FrameNavigation& frame) {
    CommandLineOwn line(text ? text : u"");
    const CommandLineOptions options = goParseCommandLine(line);
    if (!options.moVault.empty()) {
        GUID viewId{};
        if (!ParseVaultGuid(options.moVault, viewId)) return;
        bool found = false;
        gvNavigateToVaultFolder(frame, viewId, found, options.mlFolderID, options.moItemIDs);
    } else if (!options.moItemPath.empty()) {
        gvNavigateToPath(frame, options.moItemPath);
    } else {
        frame.mvFocus(FrameNavigation::kFocusFolderView);
    }
}
