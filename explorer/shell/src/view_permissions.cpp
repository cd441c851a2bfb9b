#include "view_permissions.h"

#include "explorer/views/master_view_helper.h"

#include "explorer/interaction/master_view_link.h"
#include "explorer/interaction/user_permissions.h"

#include "explorer/document/halvaran_doc.h"

#include "explorer/data/command_in_progress.h"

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

namespace {

// The view whose selection the vault is asked about. While a command (or an
// attach) runs, its modal windows let the command bars update, and the
// vault may be inside a transaction of that command (a check-out holds its
// write lock while it shows its progress), on which the query would wait:
// the bars then permit only what needs no selection, until the command ends.
MasterViewLink* AskedView(CView* view) {
    return gbMustDeferVaultWork() ? nullptr : dynamic_cast<MasterViewLink*>(view);
}

}  // namespace

std::unique_ptr<CommandPermissions> goViewPermissions(CDocument* document, CView* view) {
    return std::make_unique<ViewPermissions>(dynamic_cast<CHalvaranDoc*>(document), AskedView(view), false);
}

std::unique_ptr<CommandPermissions> goViewOrFolderPermissions(CDocument* document, CView* view) {
    return std::make_unique<ViewPermissions>(dynamic_cast<CHalvaranDoc*>(document), AskedView(view), true);
}
