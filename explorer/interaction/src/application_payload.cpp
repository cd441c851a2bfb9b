#include "explorer/interaction/application_payload.h"

#include "ui/framework/win_app.h"

#include <utility>

ApplicationPayload* GetApplicationPayload() { return dynamic_cast<ApplicationPayload*>(AfxGetApp()); }

RefPtr<CDragDropContainer> GetClipboardContainer() {
    ApplicationPayload* application = GetApplicationPayload();
    return application ? application->mpoGetDragDropContainer() : RefPtr<CDragDropContainer>();
}

void gvSetClipboardContainer(RefPtr<CDragDropContainer> payload) {
    if (ApplicationPayload* application = GetApplicationPayload())
        application->mvSetDragDropContainer(std::move(payload));
}
