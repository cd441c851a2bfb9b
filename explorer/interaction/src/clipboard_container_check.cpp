#include "explorer/interaction/clipboard_container_check.h"

#include "explorer/interaction/application_payload.h"

#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"

#include "common/error_codes.h"

#include "com/safearray.h"

HRESULT ghCheckClipboardContainer(CCommandManager& command, bool& /*refreshMark*/) {
    RefPtr<CDragDropContainer> payload = GetClipboardContainer();
    if (!payload) return E_OXN_NULL_VALUE;
    CommandViewLink* view = command.mpoGetViewLink();
    if (!view || !view->GetViewVault()) return E_POINTER;
    // The export leaves the array alone when the payload holds no object.
    SAFEARRAY* array = nullptr;
    bool holdsNodes = false;
    const HRESULT hr = payload->mhToSafeArray(&array, &holdsNodes);
    if (array) SafeArrayDestroy(array);
    return hr;
}

void gvInstallClipboardContainerCheck() {
    gvSetItemCommandHandler(CommandHandler::kCheckClipboardContainer, &ghCheckClipboardContainer);
}
