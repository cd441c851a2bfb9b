// UserPermissions: whether each command may run on one selection snapshot,
// from the rights the item server gives for the selection (one menu query
// per snapshot) and the explorer's own rules over them. Built for each menu,
// command-state update and command; never refreshed in place.
#pragma once

#include "explorer/document/selection_helper.h"

#include "common/lst.h"
#include "common/ref_ptr.h"

#include "winapi/types.h"

class CHalvaranDoc;

// The rights of a selection as the item server's menu query gives them.
struct MenuRights {
    ULONG enableFlags = 0;  // per selection: what the documents' states allow
    ULONG userRights = 0;   // the user's rights on the selection's folder
    Lst<unsigned int> systemRights;
    ULONG transitionCount = 0;  // workflow transitions offered for the selection
};

// The item server's menu query for the snapshot's nodes in the document's
// current vault, into `rights` (emptied first): S_FALSE with no rights for an
// empty snapshot or no current vault; a failing query's HRESULT.
HRESULT ghQueryMenuRights(CHalvaranDoc* document, const RefPtr<SelectionHelper>& selection, MenuRights& rights);

class UserPermissions {
public:
    // Asks the item server for the rights of the snapshot's nodes in the
    // document's current vault; an empty snapshot, no current vault or a
    // failing query leave no rights (every rule that needs one refuses).
    UserPermissions(CHalvaranDoc* document, RefPtr<SelectionHelper> selection);
    // Takes the rights of `rights` (its list is emptied); no server call.
    UserPermissions(CHalvaranDoc* document, RefPtr<SelectionHelper> selection, MenuRights&& rights);
    virtual ~UserPermissions() = default;
    UserPermissions(const UserPermissions&) = delete;
    UserPermissions& operator=(const UserPermissions&) = delete;

    // Whether command `id` may run: never while the document marks its
    // current vault as refused; for one node (or none) the command's rule;
    // for several, refused for the commands that take one object only, else
    // allowed when one node alone passes. Ids without a rule are refused.
    bool HasPermission(UINT id) const;

    // Whether the user holds system right `right` (the menu query's list).
    bool mbHasSystemRight(unsigned int right) const;

    const MenuRights& Rights() const noexcept { return moRights; }

private:
    bool mbOneNodeRule(UINT id) const;

    MenuRights moRights;
    RefPtr<SelectionHelper> moSelection;
    CHalvaranDoc* mpoDocument;  // Not owned; may be null.
};
