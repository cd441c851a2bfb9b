#include "frame_client.h"

#include <utility>

namespace {

MainFrameViewClasses& ViewClasses() {
    static MainFrameViewClasses classes;
    return classes;
}

PermissionsSource& Source() {
    static PermissionsSource source;
    return source;
}

// No rights check installed: nothing is permitted.
class NoPermissions : public CommandPermissions {
public:
    bool HasPermission(UINT) const override { return false; }
    bool mbHasSystemRight(ULONG) const override { return false; }
};

}  // namespace

void gvSetMainFrameViewClasses(const MainFrameViewClasses& classes) { ViewClasses() = classes; }

const MainFrameViewClasses& goMainFrameViewClasses() { return ViewClasses(); }

void gvSetPermissionsSource(PermissionsSource source) { Source() = std::move(source); }

std::unique_ptr<CommandPermissions> goPermissionsOf(CDocument* document, CView* view) {
    std::unique_ptr<CommandPermissions> permissions;
    if (Source()) permissions = Source()(document, view);
    if (!permissions) permissions = std::make_unique<NoPermissions>();
    return permissions;
}
