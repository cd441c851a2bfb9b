#include "view_permissions.h"

#include "explorer/views/master_view_helper.h"

#include "explorer/interaction/master_view_link.h"
#include "explorer/interaction/user_permissions.h"

#include "explorer/document/halvaran_doc.h"

#include "ui/framework/view.h"

namespace {

// The rules over a snapshot; the helper the snapshot asks lives as long.
class ViewPermissions final : public CommandPermissions {
public:
    ViewPermissions(CHalvaranDoc* document, MasterViewLink* view, bool fallBack)
        : helper_(view),
          permissions_(document,
                       RefPtr<SelectionHelper>(new SelectionHelper(view ? &helper_ : nullptr, fallBack))) {}

    bool HasPermission(UINT id) const override { return permissions_.HasPermission(id); }
    bool mbHasSystemRight(ULONG right) const override { return permissions_.mbHasSystemRight(right); }

private:
    CMasterViewHelper helper_;
    UserPermissions permissions_;
};

}  // namespace

std::unique_ptr<CommandPermissions> goViewPermissions(CDocument* document, CView* view) {
    return std::make_unique<ViewPermissions>(dynamic_cast<CHalvaranDoc*>(document),
                                             dynamic_cast<MasterViewLink*>(view), false);
}

std::unique_ptr<CommandPermissions> goViewOrFolderPermissions(CDocument* document, CView* view) {
    return std::make_unique<ViewPermissions>(dynamic_cast<CHalvaranDoc*>(document),
                                             dynamic_cast<MasterViewLink*>(view), true);
}
